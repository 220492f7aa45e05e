// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicimagemanager.h"

#include "clipboardcorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "formloader.h"
#include "musicinfo.h"
#include "programfolder.h"
#include "reducepicture.h"
#include "tagtoolcorrelation.h"
#include "wrenlabel.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {
const QString FORM = QStringLiteral("musicImageManager.ui");
const QString NONE_PICTURE = QStringLiteral("none.png");
const char *const OPS[6] = { "delete", "reduce", "replace", "copy", "paste", "export" };
const char *const OP_ICONS[6] = { "16_del.png",  "16_reduce.png", "16_replace.png",
                                  "16_copy.png", "16_paste.png",  "16_export.png" };
enum { OpDelete, OpReduce, OpReplace, OpCopy, OpPaste, OpExport };
} // namespace

MusicImageManager::MusicImageManager(QWidget *owner, const QString &path_)
    : QDialog(owner)
    , path(path_)
{
    // Owned by its opener, which reads isOK after the modal run.
    if (!FormLoader::openForm(this, FORM, &MusicImageManager::find_widgets, m_formLoaded,
                              FormLoader::OnClose::Keep))
        return;
    init_widgets();
    bindingSignal();
}

bool MusicImageManager::openManager(QWidget *owner, const QString &path)
{
    // Owned here rather than deleted on close, so isOK can be read after the
    // modal run.
    auto manager = std::make_unique<MusicImageManager>(owner, path);
    if (!manager->formLoaded())
        return false;
    Dialogs::exec(manager.get());
    return manager->isOK;
}

void MusicImageManager::find_widgets()
{
    QStringList missing;
    label_path = FormLoader::need<WrenLabel>(this, "label_path", missing);
    label_filename = FormLoader::need<WrenLabel>(this, "label_filename", missing);
    label_type = FormLoader::need<QLabel>(this, "label_type", missing);
    label_size = FormLoader::need<QLabel>(this, "label_size", missing);
    label_count = FormLoader::need<QLabel>(this, "label_count", missing);
    label_imageSize = FormLoader::need<QLabel>(this, "label_imageSize", missing);
    lineEdit_title = FormLoader::need<QLineEdit>(this, "lineEdit_title", missing);
    lineEdit_artist = FormLoader::need<QLineEdit>(this, "lineEdit_artist", missing);
    lineEdit_album = FormLoader::need<QLineEdit>(this, "lineEdit_album", missing);
    lineEdit_year = FormLoader::need<QLineEdit>(this, "lineEdit_year", missing);
    lineEdit_gener = FormLoader::need<QLineEdit>(this, "lineEdit_gener", missing);
    toolButton_search = FormLoader::need<QToolButton>(this, "toolButton_search", missing);
    pushButton_reload = FormLoader::need<QPushButton>(this, "pushButton_reload", missing);
    pushButton_save = FormLoader::need<QPushButton>(this, "pushButton_save", missing);
    for (int p = 0; p < 5; ++p) {
        const QByteArray suffix = STRS_PICTURE_SUFFIX.at(p).toLatin1();
        Kind &k = kinds[p];
        k.view = FormLoader::need<QGraphicsView>(this, "graphicsView_" + suffix, missing);
        k.labelSize = FormLoader::need<QLabel>(this, "labelSize_" + suffix, missing);
        if (p > 0)
            k.labelImageSize = FormLoader::need<QLabel>(this, "labelImageSize_" + suffix, missing);
        for (int op = 0; op < 6; ++op) {
            // The icon kind has no copy and no export.
            if (p == 0 && (op == OpCopy || op == OpExport))
                continue;
            const QByteArray name = "button_" + suffix + '_' + OPS[op];
            k.buttons[op] = FormLoader::need<QToolButton>(this, name.constData(), missing);
        }
    }
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void MusicImageManager::init_widgets()
{
    const auto split = FileCorrelation::correct_OsPathSplitext(path);
    const QString fileName = split.first + split.second;
    setWindowTitle(tr("《%1》——音乐图片管理器").arg(fileName));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    label_path->setText(path);
    label_filename->setText(fileName);
    label_type->setText(FileCorrelation::getFileExtension(path, 2));
    reloadInfo();
    for (int p = 0; p < 5; ++p) {
        Kind &k = kinds[p];
        auto *scene = new QGraphicsScene(k.view);
        k.item = scene->addPixmap(QPixmap());
        k.item->setTransformationMode(Qt::SmoothTransformation);
        k.view->setScene(scene);
        k.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        k.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The viewport's own resize: it carries the size the picture fills.
        k.view->viewport()->installEventFilter(this);
        for (int op = 0; op < 6; ++op) {
            if (k.buttons[op])
                k.buttons[op]->setIcon(
                    QIcon(QStringLiteral(":/icon/images/") + QLatin1String(OP_ICONS[op])));
        }
    }
    showAllPictures();
    m_searchMenu = new QMenu(toolButton_search);
    for (int i = 0; i < TagToolCorrelation::STRS_SEARCH_ENGINES_LINKS.size(); ++i) {
        const SearchEngine &e = TagToolCorrelation::STRS_SEARCH_ENGINES_LINKS.at(i);
        QAction *a
            = m_searchMenu->addAction(QIcon(QStringLiteral(":/icon/images/") + e.icon), e.label);
        connect(a, &QAction::triggered, this, [this, i] { searchPicture(i); });
    }
    toolButton_search->setIcon(QIcon(QStringLiteral(":/toolbar/images/search.png")));
    toolButton_search->setMenu(m_searchMenu);
    toolButton_search->setPopupMode(QToolButton::InstantPopup);
}

void MusicImageManager::bindingSignal()
{
    for (int p = 0; p < 5; ++p) {
        const int type = INTS_PICTURE_TYPE.at(p);
        void (MusicImageManager::*handlers[6])(int)
            = { &MusicImageManager::deletePicture,  &MusicImageManager::reducePicture,
                &MusicImageManager::replacePicture, &MusicImageManager::copyPicture,
                &MusicImageManager::pastePicture,   &MusicImageManager::exportPicture };
        for (int op = 0; op < 6; ++op) {
            if (QToolButton *b = kinds[p].buttons[op])
                connect(b, &QToolButton::clicked, this,
                        [this, type, h = handlers[op]] { (this->*h)(type); });
        }
    }
    connect(pushButton_reload, &QPushButton::clicked, this,
            &MusicImageManager::reloadMusicPictures);
    connect(pushButton_save, &QPushButton::clicked, this, &MusicImageManager::saveMusicPictures);
}

int MusicImageManager::positionOf(int type)
{
    return int(INTS_PICTURE_TYPE.indexOf(type));
}

QString MusicImageManager::kbText(qint64 bytes)
{
    return QString::number(double(bytes) / 1000.0, 'f', 3) + QStringLiteral(" KB");
}

void MusicImageManager::showMessage(const QString &message)
{
    qInfo().noquote() << message;
    messages << message;
}

void MusicImageManager::markModified()
{
    modified = true;
    label_count->setText(QString::number(pictures.size()));
    label_imageSize->setText(kbText(musicInfo::getPictureSize(pictures)));
}

void MusicImageManager::reloadInfo()
{
    musicInfo info(FileCorrelation::nativePath(path));
    const MusicObject music = info.openMusic(0);
    pictures = music ? info.getMusic_pictures(music) : MusicPictureList();
    label_size->setText(FileCorrelation::getSize(path, 0).toString());
    label_count->setText(QString::number(pictures.size()));
    label_imageSize->setText(kbText(musicInfo::getPictureSize(pictures)));
    QLineEdit *edits[5]
        = { lineEdit_title, lineEdit_artist, lineEdit_album, lineEdit_year, lineEdit_gener };
    for (int i = 0; i < 5; ++i)
        edits[i]->setText(music ? info.getMusic_info(i + 1, music) : QString());
}

void MusicImageManager::showAllPictures()
{
    for (int p = 0; p < 5; ++p)
        showPicture(p);
}

void MusicImageManager::showPicture(int position)
{
    Kind &k = kinds[position];
    const auto picture = musicInfo::getPicture_type(pictures, INTS_PICTURE_TYPE.at(position), 1);
    QImage image;
    if (picture)
        image = musicInfo::picture_to_image(*picture);
    if (image.isNull()) {
        // No picture of the kind, or one the image library cannot decode.
        k.item->setPixmap(QPixmap(ProgramFolder::resourFile(NONE_PICTURE)));
        k.labelSize->setText(QStringLiteral("-"));
    } else {
        k.item->setPixmap(QPixmap::fromImage(image.convertToFormat(QImage::Format_RGBA8888)));
        k.labelSize->setText(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    }
    if (k.labelImageSize)
        k.labelImageSize->setText(picture ? kbText(picture->data.size()) : QStringLiteral("-"));
    scalePicture(position);
}

void MusicImageManager::scalePicture(int position)
{
    Kind &k = kinds[position];
    const QSize pic = k.item->pixmap().size();
    const QSize view = k.view->viewport()->size();
    if (pic.isEmpty() || view.isEmpty())
        return;
    // Small pictures are enlarged too, so every kind fills its view.
    const double factor
        = qMin(double(view.width()) / pic.width(), double(view.height()) / pic.height());
    k.item->setScale(factor);
    const double x = -std::floor((view.width() - factor * pic.width()) / 2.0);
    const double y = -std::floor((view.height() - factor * pic.height()) / 2.0);
    k.view->setSceneRect(x, y, view.width(), view.height());
}

QPixmap MusicImageManager::shownPixmap(int position) const
{
    return kinds[position].item ? kinds[position].item->pixmap() : QPixmap();
}

bool MusicImageManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        for (int p = 0; p < 5; ++p) {
            if (kinds[p].view && watched == kinds[p].view->viewport())
                scalePicture(p);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MusicImageManager::deletePicture(int type)
{
    const int p = positionOf(type);
    if (p < 0)
        return;
    const auto answer = Dialogs::question(
        this, tr("删除图片"), tr("确定要删除当前的%1图片吗？").arg(STRS_PICTURE_TYPE_TEXT.at(p)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const qsizetype before = pictures.size();
    musicInfo::deletePicture(pictures, type);
    if (pictures.size() != before)
        markModified();
    showPicture(p);
}

void MusicImageManager::reducePicture(int type)
{
    const int p = positionOf(type);
    const auto picture = musicInfo::getPicture_type(pictures, type, 1);
    if (p < 0 || !picture)
        return;
    const auto reduced = ReducePicture::reduce(this, *picture);
    if (!reduced)
        return;
    musicInfo::replacePicture(pictures, *reduced, type);
    markModified();
    showPicture(p);
}

void MusicImageManager::replacePicture(int type)
{
    const int p = positionOf(type);
    if (p < 0)
        return;
    const QString filter = Dialogs::fileFilter(tr("支持的图片格式"), STRS_PICTURE_EXTENSIONS);
    const QString file = Dialogs::getOpenFileName(
        this, tr("指定%1图片").arg(STRS_PICTURE_TYPE_TEXT.at(p)), QString(), filter);
    if (file.isEmpty())
        return;
    if (!musicInfo::replacePicture_file(pictures, FileCorrelation::nativePath(file), type, 0, 0)) {
        // The file did not read as a picture: nothing is replaced.
        showMessage(tr("读取图片文件出错！"));
        return;
    }
    markModified();
    showPicture(p);
}

void MusicImageManager::copyPicture(int type)
{
    const int p = positionOf(type);
    const auto picture = musicInfo::getPicture_type(pictures, type, 1);
    if (p < 0 || !picture)
        return;
    const QString temp
        = FileCorrelation::getTemporarilyFilepath(musicInfo::getExtension_picture(*picture));
    if (!musicInfo::picture_to_file(*picture, temp)) {
        showMessage(tr("生成临时图片出错！"));
        return;
    }
    ClipboardCorrelation::setClipboardImage_file(temp);
    showMessage(tr("已将%1图片复制到剪贴板中").arg(STRS_PICTURE_TYPE_TEXT.at(p)));
}

void MusicImageManager::pastePicture(int type)
{
    const int p = positionOf(type);
    if (p < 0)
        return;
    const QImage image = ClipboardCorrelation::getClipboardImage();
    if (image.isNull())
        return;
    const QString temp = FileCorrelation::getTemporarilyFilepath(QStringLiteral("png"));
    if (!image.save(temp, "PNG")) {
        showMessage(tr("生成临时图片出错！"));
        return;
    }
    MusicPicture picture = musicInfo::file_to_picture(temp, type);
    if (picture.data.isEmpty()) {
        showMessage(tr("生成临时图片出错！"));
        return;
    }
    picture.mime = QStringLiteral("image/png");
    musicInfo::replacePicture(pictures, picture, type);
    markModified();
    showPicture(p);
}

void MusicImageManager::exportPicture(int type)
{
    const int p = positionOf(type);
    const auto picture = musicInfo::getPicture_type(pictures, type, 1);
    if (p < 0 || !picture)
        return;
    QStringList one;
    for (const QString &ext : STRS_EXPORT_EXTENSIONS)
        one << Dialogs::fileFilter(tr("%1图片").arg(ext.toUpper()), { ext });
    const QString filter = Dialogs::fileFilter(tr("图片格式"), STRS_EXPORT_EXTENSIONS)
        + QStringLiteral(";;") + one.join(QStringLiteral(";;"));
    // The title is tag text: a separator in it would point the proposal
    // into another folder.
    QString title = lineEdit_title->text();
    title.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString proposed
        = tr("《%1》%2图片.%3")
              .arg(title, STRS_PICTURE_TYPE_TEXT.at(p), musicInfo::getExtension_picture(*picture));
    // The dialog opens in the music's folder, not wherever the program runs.
    const QString folder = QFileInfo(FileCorrelation::nativePath(path)).absolutePath();
    const QString target = Dialogs::getSaveFileName(this, tr("指定导出位置及文件名"),
                                                    QDir(folder).filePath(proposed), filter);
    if (target.isEmpty())
        return;
    QString error;
    if (!musicInfo::picture_to_file(*picture, FileCorrelation::nativePath(target), &error)) {
        showMessage(tr("保存图片出错！%1").arg(error));
        return;
    }
    showMessage(tr("已成功导出%1图片！").arg(STRS_PICTURE_TYPE_TEXT.at(p)));
}

void MusicImageManager::searchPicture(int index)
{
    const QUrl url
        = TagToolCorrelation::getSearchUrl(index, lineEdit_title->text(), lineEdit_artist->text());
    if (!url.isValid())
        return;
    QDesktopServices::openUrl(url);
    showMessage(tr("已在浏览器中搜索音乐的相关图片，将合适的图片复制后用粘贴可快速添加。"));
}

void MusicImageManager::reloadMusicPictures()
{
    const auto answer
        = Dialogs::question(this, tr("重新加载图片"), tr("确定要放弃当前修改重新加载音乐信息吗？"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    reloadInfo();
    showAllPictures();
    modified = false;
}

void MusicImageManager::saveMusicPictures()
{
    musicInfo info(FileCorrelation::nativePath(path));
    const MusicObject music = info.openMusic(1);
    bool ok = false;
    if (music) {
        const QString texts[5]
            = { lineEdit_title->text(), lineEdit_artist->text(), lineEdit_album->text(),
                lineEdit_year->text(), lineEdit_gener->text() };
        for (int i = 0; i < 5; ++i)
            info.writeMusic_info(music, i + 1, texts[i]);
        ok = info.writeMusic_pictures(pictures, music);
    }
    if (ok) {
        showMessage(tr("保存成功"));
    } else {
        const QString why = music ? info.saveError() : tr("无法打开音乐文件");
        qWarning().noquote() << "保存音乐图片失败：" << path << why;
        Dialogs::warning(this, tr("保存失败"),
                         tr("音乐的信息和图片未能保存，文件保持原样：\n%1").arg(why));
    }
    // Whatever happened, show what the file really holds now.
    reloadInfo();
    showAllPictures();
    modified = false;
    isOK = true;
}

bool MusicImageManager::confirmClose()
{
    if (m_closeConfirmed)
        return true;
    if (modified
        && Dialogs::question(this, tr("关闭窗口"), tr("是否放弃修改关闭窗口？"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return false;
    m_closeConfirmed = true;
    FileCorrelation::clearTemporarilyFiles();
    return true;
}

void MusicImageManager::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MusicImageManager::reject()
{
    // Escape closes the dialog without a close event; it asks the same.
    if (confirmClose())
        QDialog::reject();
}
