// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistrename.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "folderanalysis.h"
#include "formloader.h"
#include "mainwindow.h"
#include "playlistorganiser.h"
#include "playlistpaths.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString FORM = QStringLiteral("rename.ui");

// (name without extension, extension without its dot) of a file name.
QPair<QString, QString> splitName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return { fileName, QString() };
    return { fileName.left(dot), fileName.mid(dot + 1) };
}
} // namespace

PlaylistRename::PlaylistRename(MainWindow *mainWindow_, const QString &path_, int mode_)
    : QDialog(mainWindow_)
    , mainWindow(mainWindow_)
    , path(path_)
    , mode(mode_)
{
    if (FormLoader::openForm(this, FORM, &PlaylistRename::find_widgets, m_formLoaded))
        init_widgets();
}

void PlaylistRename::find_widgets()
{
    QStringList missing;
    label_oldName = FormLoader::need<QLabel>(this, "label_oldName", missing);
    lineEdit_newName = FormLoader::need<QLineEdit>(this, "lineEdit_newName", missing);
    comboBox_extension = FormLoader::need<QComboBox>(this, "comboBox_extension", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void PlaylistRename::init_widgets()
{
    setWindowTitle(mode == 0 ? tr("播放列表文件名更改") : tr("播放列表格式转换"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QString fileName = PlaylistPaths::baseName(path);
    const auto [name, extension] = splitName(fileName);
    QStringList formats = STRS_FORMATS;
    comboBox_extension->clear();
    if (mode == 0) {
        comboBox_extension->addItem(extension);
        comboBox_extension->setEnabled(false);
    } else {
        formats.removeAll(extension.toLower());
        comboBox_extension->addItems(formats);
    }
    label_oldName->setText(fileName);
    lineEdit_newName->setText(name);
}

QString PlaylistRename::modeText() const
{
    return mode == 0 ? tr("更名") : tr("转换");
}

void PlaylistRename::onOK()
{
    if (!m_formLoaded)
        return;
    const QString name = lineEdit_newName->text();
    const QString extension = comboBox_extension->currentText();
    const QString title = tr("播放列表") + modeText();
    // A name with a separator would put the file into another folder.
    if (!PlaylistOrganiser::isPlainFileName(name) || extension.isEmpty()) {
        Dialogs::warning(this, title, tr("“%1”不是有效的文件名，请尝试其他文件名！").arg(name));
        return;
    }
    const QString target = FolderAnalysis::joinPath(PlaylistPaths::folderOf(path),
                                                    name + QLatin1Char('.') + extension);
    const QFileInfo targetInfo(FileCorrelation::nativePath(target));
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        Dialogs::warning(this, title, tr("“%1”文件已存在，请尝试其他文件名！").arg(target));
        return;
    }

    if (mode == 0) {
        QFile file(FileCorrelation::nativePath(path));
        const bool renamed = file.rename(FileCorrelation::nativePath(target))
            && QFileInfo::exists(FileCorrelation::nativePath(target));
        if (renamed) {
            m_newPath = target;
            if (mainWindow)
                mainWindow->updatePlaylistInfo_path(path, PlaylistPaths::baseName(target));
        } else {
            Dialogs::warning(this, title, tr("“%1”更名失败：%2").arg(path, file.errorString()));
        }
        finish(renamed);
        return;
    }

    QString error;
    switch (PlaylistOrganiser::convertPlaylist(path, target, extension,
                                               DataBaseCorrelation::pathSeparator(), &error)) {
    case PlaylistOrganiser::ConvertResult::NoTemplate:
        Dialogs::warning(
            this, tr("播放列表转换"),
            tr("“%1”格式模板不存在，请尝试转换其他格式，或到代码管理窗口添加该格式模板！")
                .arg(extension));
        return;
    case PlaylistOrganiser::ConvertResult::TargetExists:
        Dialogs::warning(this, title, tr("“%1”文件已存在，请尝试其他文件名！").arg(target));
        return;
    case PlaylistOrganiser::ConvertResult::WriteFailed:
        Dialogs::warning(this, tr("播放列表转换"), tr("“%1”写入失败：%2").arg(target, error));
        finish(false);
        return;
    case PlaylistOrganiser::ConvertResult::Ok:
        break;
    }
    m_newPath = target;
    if (mainWindow)
        mainWindow->addNewPlaylist(target, 0);
    finish(true);
}

void PlaylistRename::finish(bool success)
{
    m_succeeded = success;
    if (mainWindow)
        mainWindow->showMessage(success ? tr("播放列表%1成功！").arg(modeText())
                                        : tr("播放列表%1失败！").arg(modeText()));
    isOk = true;
    close();
}
