// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor: marking changes, rendering, saving and the panels.
#include "playlistwindow.h"

#include "databaseconstant.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "mainwindow.h"
#include "musicinfocache.h"
#include "playlistconstant.h"
#include "playlistcorrelation.h"
#include "wrentablewidget.h"
#include "wrentextbrowser.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStorageInfo>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

MusicFactsReader PlaylistWindow::renderReader()
{
    syncRowOrder();
    return [this](const QString &music) {
        // Tags the rows hold stand for the file until this program changes
        // it (every change here forgets them): no look at the disk per music
        // and render. A music missing when its row was made has none.
        if (const MusicFacts *known = m_rows.factsOf(music))
            return *known;
        const QList<int> rows = m_rows.rowsOf(music);
        if (!rows.isEmpty() && m_rows.at(rows.first()).status == INT_STATUS_MISSING)
            return MusicFacts();
        const MusicFacts f = MusicInfoCache::facts(music);
        // Kept even when the file is no readable music, so that it is not
        // opened again at every render.
        m_rows.setFacts(music, f, false);
        return f;
    };
}

MusicFactsAt PlaylistWindow::renderFactsAt()
{
    syncRowOrder();
    return [this, byPath = renderReader(),
            held = MusicFacts()](qsizetype i) mutable -> const MusicFacts & {
        const EditorRow &row = m_rows.at(int(i));
        if (row.factsRead)
            return row.facts;
        held = byPath(row.path);
        return held;
    };
}

QString PlaylistWindow::playlistName() const
{
    return playlist.size() > 3 ? QFileInfo(playlist).completeBaseName() : tr("新建播放列表");
}

void PlaylistWindow::setSaveTip()
{
    isSaveTip = true;
    toolButton_save->setEnabled(true);
    toolButton_saveAs->setEnabled(true);
    scheduleRender(false);
}

void PlaylistWindow::scheduleRender(bool notice)
{
    if (!isAutoUpdate)
        return;
    m_renderNotice = m_renderNotice || notice;
    // A large playlist whose tags are still arriving is rendered once they
    // are in: each render of it takes long enough to be felt, and one made
    // meanwhile would show tags still missing.
    if (table_musicList->rowCount() >= INT_MIN_ROWS_RENDER_AFTER_READING && isReadingMusicInfos()) {
        m_renderAfterReading = true;
        return;
    }
    m_renderTimer.start();
}

PlaylistWriting PlaylistWindow::playlistWriting()
{
    // A playlist file keeps the separator its entries use; a new one (or
    // one saved under another format) follows the settings. The rules are
    // taken from the file once per file and format.
    const QString key = playlist + QLatin1Char('\n') + format;
    if (key != m_writingKey) {
        m_writingKey = key;
        const bool sameFormat
            = QFileInfo(playlist).suffix().compare(format, Qt::CaseInsensitive) == 0;
        m_writing = playlist.size() > 3 && sameFormat
            ? PlaylistCorrelation::writingOf(playlist)
            : PlaylistCorrelation::writingOf(QStringLiteral("new.") + format);
    }
    return m_writing;
}

void PlaylistWindow::renderInto(const QString &baseFolder)
{
    m_renderTimer.stop();
    m_renderNotice = false;
    m_renderAfterReading = false;
    const PlaylistWriting writing = playlistWriting();
    // A playlist whose entries name no separator follows the settings.
    const QChar separator
        = writing.separator.isNull() ? DataBaseCorrelation::pathSeparator() : writing.separator;
    const QString text = PlaylistCorrelation::createPlaylistContent(
        getMusicsFromTable(), textBrowser->toPlainText(), baseFolder, playlistName(), writing,
        separator, renderFactsAt());
    setCodeText(text);
}

void PlaylistWindow::setCodeText(const QString &text)
{
    if (isCodePanelShown() || table_musicList->rowCount() < INT_MIN_ROWS_FILL_WHEN_SHOWN) {
        m_codeText.clear();
        m_codeFilled = true;
        plainTextEdit->setPlainText(text);
        return;
    }
    if (m_codeFilled && !plainTextEdit->document()->isEmpty())
        plainTextEdit->clear();
    m_codeText = text;
    m_codeFilled = false;
}

void PlaylistWindow::fillCodePanel()
{
    if (m_codeFilled)
        return;
    m_codeFilled = true;
    plainTextEdit->setPlainText(m_codeText);
    m_codeText.clear();
}

QString PlaylistWindow::codeText() const
{
    return m_codeFilled ? plainTextEdit->toPlainText() : panelText(m_codeText);
}

QString PlaylistWindow::panelText(const QString &text)
{
    // What a plain-text document makes of a text: "\r\n", "\r" and the
    // Unicode line and paragraph separators end a line, and a no-break
    // space reads back as a space.
    const auto special = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0x00A0 || u == 0xFDD0
            || u == 0xFDD1;
    };
    if (std::none_of(text.cbegin(), text.cend(), special))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) {
            out += QLatin1Char('\n');
        } else if (u == 0x00A0) {
            out += QLatin1Char(' ');
        } else {
            out += text.at(i);
        }
    }
    return out;
}

void PlaylistWindow::updatePlaylistContent()
{
    renderInto(path);
    toolButton_save->setEnabled(true);
    toolButton_saveAs->setEnabled(true);
    showMessage(tr("播放列表内容已被更新！"));
}

void PlaylistWindow::onTextChanged()
{
    if (m_settingTemplate)
        return;
    isTemplateModified = true;
    scheduleRender(true);
}

QString PlaylistWindow::getPlaylistTemplate(const QString &extension)
{
    // The stored template of the format, else its built-in default (the
    // template table starts empty until the template manager fills it).
    const QString templ = PlaylistCorrelation::formatTemplate(extension);
    if (!templ.isEmpty())
        return templ;
    format = QStringLiteral("m3u");
    return QStringLiteral("[!Path2]");
}

void PlaylistWindow::putTemplate(const QString &templ)
{
    m_settingTemplate = true;
    textBrowser->setContent(templ);
    m_settingTemplate = false;
    isTemplateModified = false;
}

void PlaylistWindow::updateTemplateTitle()
{
    groupBox_template->setTitle(tr("播放列表模板【%1】").arg(format));
}

std::optional<bool> PlaylistWindow::onSavePlaylist(int saveAs)
{
    if (mode == 1 || !m_usable)
        return std::nullopt;
    if (table_musicList->rowCount() == 0) {
        showMessage(tr("请先添加音乐！！！"));
        return std::nullopt;
    }
    const QString oldFolder = path;
    bool templateSwapped = false;
    if (playlist.size() < 3 || saveAs) {
        const QString proposed = playlist.size() < 3
            ? tr("新建播放列表.") + format
            : QFileInfo(playlist).completeBaseName() + tr(" 副本.") + format;
        QStringList filters;
        filters << Dialogs::fileFilter(tr("支持的歌单格式"),
                                       PlaylistConstant::STRS_PLAYLIST_EXTENSIONS);
        for (const QString &ext : PlaylistConstant::STRS_PLAYLIST_EXTENSIONS)
            filters << Dialogs::fileFilter(tr("%1 格式歌单").arg(ext.toUpper()), { ext });
        QString file = Dialogs::getSaveFileName(
            this, tr("指定播放列表名称"),
            FileCorrelation::nativePath(path + QLatin1Char('/') + proposed),
            filters.join(QStringLiteral(";;")));
        if (file.isEmpty())
            return std::nullopt;
        file = FileCorrelation::nativePath(file);
        QString ext = FileCorrelation::getFileExtension(file, 1).remove(QLatin1Char('.'));
        // A name typed without an extension gets the current format's, so
        // the file can be found and opened as a playlist again.
        if (ext.isEmpty()) {
            file += QLatin1Char('.') + format;
            ext = format;
        }
        if (ext != format) {
            if (isTemplateModified
                && Dialogs::question(this, tr("保存播放列表"),
                                     tr("当前播放列表模板已被修改过，更换播放列表格式将使用不同模板"
                                        "，确定要覆盖新的模板内容吗？"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    != QMessageBox::Yes)
                return std::nullopt;
            putTemplate(getPlaylistTemplate(ext));
            templateSwapped = true;
            format = ext;
            updateTemplateTitle();
        }
        playlist = file;
        path = FileCorrelation::nativePath(QFileInfo(file).absolutePath());
        setTitle();
        if (master)
            master->modifySubWindow(this, playlist);
        saveAs = 1;
    } else if (!m_volume.isEmpty() && volumeOf(path) != m_volume) {
        // A pulled stick leaves its mount point behind as an empty folder
        // of the system disk (or another stick is mounted there): writing
        // would put the playlist there and report success.
        showMessage(tr("播放列表保存失败！！！"));
        Dialogs::information(
            this, tr("保存播放列表"),
            tr("播放列表“%1”保存失败！！！%2")
                .arg(QFileInfo(playlist).fileName(), tr("播放列表所在的磁盘已移除或已更换")));
        return false;
    } else if (!confirmFileUnchanged()) {
        return std::nullopt;
    }
    // A file written again after it was removed is new to the tree.
    const bool recreated = !saveAs && !QFileInfo::exists(playlist);
    setTitle();
    // With automatic update on, the code panel already holds the rendering
    // of the current template; a template swapped in for another format has
    // not been rendered yet, and writing the old text under the new
    // extension would give a file of the wrong format.
    // A render still waiting for its delay runs now.
    if (!isAutoUpdate || path != oldFolder || templateSwapped || m_renderTimer.isActive()
        || m_renderAfterReading)
        renderInto(path);

    const QString name = QFileInfo(playlist).fileName();
    // A new file takes the encoding of the settings; the opened file keeps
    // its own unless the user chose another there.
    const QString chosen = DataBaseCorrelation::getSetting(Setting::TextCode);
    const QString encoding
        = saveAs ? chosen : FileCorrelation::resaveEncoding(m_fileEncoding, chosen);
    QString error;
    if (!FileCorrelation::saveTextFile(playlist, codeText(), encoding, &error)) {
        // The reason tells text the encoding cannot hold apart from a full
        // or read-only drive; the file on disk is unchanged either way.
        showMessage(tr("播放列表保存失败！！！"));
        Dialogs::information(this, tr("保存播放列表"),
                             tr("播放列表“%1”保存失败！！！%2").arg(name, error));
        return false;
    }
    isSaveTip = false;
    m_fileEncoding = FileCorrelation::getFileExtension(playlist, 1) == QLatin1String("m3u8")
        ? QStringLiteral("UTF-8")
        : encoding;
    rememberFile();
    // The tree shows the file as it now is while the notice is on screen.
    if (master) {
        if (saveAs || recreated)
            master->addNewPlaylist(playlist);
        else
            master->updatePlaylistInfo_path(playlist, name, table_musicList->rowCount());
    }
    showMessage(tr("播放列表保存成功！"));
    Dialogs::information(this, tr("保存播放列表"), tr("播放列表“%1”保存成功！").arg(name));
    return true;
}

void PlaylistWindow::rememberFile()
{
    const QFileInfo info(FileCorrelation::nativePath(playlist));
    m_fileSize = info.isFile() ? info.size() : -1;
    m_fileTime = info.lastModified();
    m_volume = volumeOf(path);
}

QString PlaylistWindow::volumeOf(const QString &folder)
{
    const QStorageInfo volume(FileCorrelation::nativePath(folder));
    if (!volume.isValid())
        return QString();
    return volume.rootPath() + QLatin1Char('\n') + QString::fromLocal8Bit(volume.device());
}

bool PlaylistWindow::confirmFileUnchanged()
{
    if (m_fileSize < 0)
        return true;
    const QFileInfo info(FileCorrelation::nativePath(playlist));
    QString question;
    if (!info.isFile())
        question = tr("播放列表“%1”已不存在，可能已被移动、转换或删除。\n"
                      "是否仍要把当前内容保存为此文件？")
                       .arg(info.fileName());
    else if (info.size() != m_fileSize || info.lastModified() != m_fileTime)
        question = tr("播放列表“%1”在打开之后已被改写或替换。\n"
                      "是否要用当前内容覆盖它？")
                       .arg(info.fileName());
    else
        return true;
    if (Dialogs::question(this, tr("保存播放列表"), question, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No)
        == QMessageBox::Yes)
        return true;
    showMessage(tr("播放列表未保存！"));
    return false;
}

// ---- panels ----

bool PlaylistWindow::isCodePanelShown() const
{
    const QList<int> sizes = splitter_main->sizes();
    return sizes.size() > 1 && sizes.at(1) > 0;
}

bool PlaylistWindow::isTemplatePanelShown() const
{
    const QList<int> sizes = splitter_sub->sizes();
    return isCodePanelShown() && sizes.size() > 1 && sizes.at(1) > 0;
}

void PlaylistWindow::show_hiddeCodePanel(std::optional<int> panelMode)
{
    const bool shown = isCodePanelShown();
    const bool show = panelMode.has_value() ? *panelMode == 1 : !shown;
    if (show == shown)
        return;
    if (show) {
        splitter_main->setSizes(main_sizes);
        fillCodePanel();
    } else {
        main_sizes = splitter_main->sizes();
        splitter_main->setSizes({ main_sizes.value(0) + main_sizes.value(1), 0 });
    }
}

void PlaylistWindow::show_hiddeTemplatePanel(std::optional<int> panelMode)
{
    const QList<int> sub = splitter_sub->sizes();
    const bool templateShown = sub.size() > 1 && sub.at(1) > 0;
    const bool bothShown = isCodePanelShown() && templateShown;
    const bool show = panelMode.has_value() ? *panelMode == 1 : !bothShown;
    if (show) {
        show_hiddeCodePanel(1);
        if (!templateShown)
            splitter_sub->setSizes(sub_sizes);
    } else if (templateShown) {
        sub_sizes = sub;
        splitter_sub->setSizes({ sub.value(0) + sub.value(1), 0 });
    }
}
