// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor: adding musics, dropped files and background tags.
#include "playlistwindow.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "folderanalysis.h"
#include "matchaddmusics.h"
#include "othermethods.h"
#include "playlistconstant.h"
#include "playlistcorrelation.h"
#include "progresswindow.h"
#include "stringcorrelation.h"
#include "tagconstant.h"
#include "wrentablewidget.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace {

const QColor MISSING_COLOR(Qt::red);
const QColor NOT_EDITABLE_BACKGROUND(250, 250, 250);

// Seconds since the epoch of a time, 0 when unknown.
double stampOf(const QDateTime &when)
{
    return when.isValid() ? double(when.toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

void scanFolder(const QString &folder, bool sub, QStringList &out, QSet<QString> &visited)
{
    // A folder reached twice through links is listed once, so a link loop
    // cannot make the scan run forever.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    // The file system lists in its own order (hash order on ext4): the
    // musics are added in name order with numbers compared as numbers, as
    // Explorer shows them, the folder's own files before its sub-folders.
    QStringList files;
    QStringList folders;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden
                                | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir())
            folders << info.fileName();
        else
            files << info.fileName();
    }
    std::sort(files.begin(), files.end(), StringCorrelation::naturalLess);
    std::sort(folders.begin(), folders.end(), StringCorrelation::naturalLess);
    const QDir dir(folder);
    for (const QString &name : std::as_const(files)) {
        const QString full = FileCorrelation::nativePath(dir.filePath(name));
        if (PlaylistWindow::isMusicFile(full))
            out << full;
    }
    if (!sub)
        return;
    for (const QString &name : std::as_const(folders))
        scanFolder(FileCorrelation::nativePath(dir.filePath(name)), sub, out, visited);
}

} // namespace

bool PlaylistWindow::isMusicFile(const QString &musicPath)
{
    // The extension exactly as written: "MP3" is no music.
    const int slash = int(std::max(musicPath.lastIndexOf(QLatin1Char('/')),
                                   musicPath.lastIndexOf(QLatin1Char('\\'))));
    const int dot = int(musicPath.lastIndexOf(QLatin1Char('.')));
    if (dot <= slash)
        return false;
    const QString ext = musicPath.mid(dot + 1);
    return TagConstant::STRS_MUSIC_EXTENSIONS1.contains(ext)
        || FolderAnalysis::STRS_MUSIC_EXTENSIONS2.contains(ext);
}

QStringList PlaylistWindow::getMusicsFromPath(const QString &folder, int sub)
{
    QStringList out;
    QSet<QString> visited;
    const QString native = FileCorrelation::nativePath(folder);
    if (!QFileInfo(native).isDir())
        return out;
    scanFolder(native, sub == 1, out, visited);
    return out;
}

// ---- the add commands ----

void PlaylistWindow::addMusics(int index)
{
    if (mode == 1 || index < 0 || index > 5)
        return;
    toolbarAdd_index = index;
    static const char *icons[] = {"files.png", "folder.png", "folder2.png",
                                  "paste.png", "playlist.png", "addSenior.png"};
    toolButton_add->setIcon(QIcon(QStringLiteral(":/toolbar/images/") + QString::fromLatin1(icons[index])));

    QStringList musics;
    QString message;
    if (index == 0) {
        const QStringList all = TagConstant::STRS_MUSIC_EXTENSIONS1 + FolderAnalysis::STRS_MUSIC_EXTENSIONS2;
        musics = Dialogs::getOpenFileNames(this, tr("添加音乐（支持多选）"), path,
                                           Dialogs::fileFilter(tr("支持的音乐格式"), all));
    } else if (index == 1 || index == 2) {
        const QString folder = Dialogs::getExistingDirectory(this, tr("指定音乐存放目录"), path);
        if (folder.isEmpty())
            return;
        musics = getMusicsFromPath(folder, index == 2 ? 1 : 0);
    } else if (index == 3) {
        // The paste command in its add form, which leaves the report here.
        const int count = onPasteMusics(1);
        setSaveTip();
        showMessage(tr("已成功添加%1首音乐！").arg(count));
        return;
    } else if (index == 5) {
        MatchAddMusics filter(this, 0, path);
        if (!filter.formLoaded())
            return;
        Dialogs::exec(&filter);
        if (!filter.isOK)
            return;
        musics = filter.musics;
    } else if (index == 4) {
        const QString file = Dialogs::getOpenFileName(
            this, tr("选择播放列表 "), path,
            Dialogs::fileFilter(tr("支持的播放列表"), PlaylistConstant::STRS_PLAYLIST_EXTENSIONS));
        if (file.isEmpty())
            return;
        const PlaylistCorrelation::PlaylistMusics list =
            PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 3);
        musics = list.entries;
        if (!list.missing.isEmpty())
            message = tr("其中有%1首音乐未找到，已标红").arg(list.missing.size());
    }
    const int count = addMusicToTable(musics);
    // Marked first: the re-render's own notice must not replace this report.
    setSaveTip();
    showMessage(tr("已成功添加%1首音乐%2！").arg(count).arg(message));
}

// ---- rows ----

QTableWidgetItem *PlaylistWindow::makeItem(int column, const QString &text, bool red) const
{
    auto *item = new QTableWidgetItem(text);
    if (!isColumnEditable(column, m_readInfo)) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setBackground(NOT_EDITABLE_BACKGROUND);
    }
    if (red)
        item->setForeground(MISSING_COLOR);
    return item;
}

void PlaylistWindow::fillMusicRow(int row, const QString &music, bool *exists)
{
    const QFileInfo info(FileCorrelation::nativePath(music));
    const bool present = info.isFile();
    if (exists)
        *exists = present;
    const bool red = !present;
    const int slash = int(std::max(music.lastIndexOf(QLatin1Char('/')),
                                   music.lastIndexOf(QLatin1Char('\\'))));
    const QString name = music.mid(slash + 1);
    const QString folder = FileCorrelation::nativePath(slash >= 0 ? music.left(slash) : QString());
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString ext = dot >= 0 ? name.mid(dot + 1).toUpper() : QString();

    QTableWidgetItem *cells[INT_COLUMN_COUNT] = {};
    cells[0] = makeItem(0, QString(), red);
    cells[0]->setData(Qt::UserRole, music);
    cells[1] = makeItem(1, name, red);
    cells[1]->setData(Qt::UserRole, name);
    cells[2] = makeItem(2, folder, red);
    cells[3] = makeItem(3, ext, red);
    cells[3]->setData(Qt::UserRole, present ? INT_STATUS_OK : INT_STATUS_MISSING);
    if (present) {
        cells[4] = makeItem(4, FileCorrelation::autoFileSize(info.size()), red);
        cells[4]->setData(Qt::UserRole, info.size());
        // Creation: the birth time where the file system keeps one, else the
        // status change time (as FileCorrelation::getFileTime).
        QDateTime created = info.birthTime();
        if (!created.isValid())
            created = info.metadataChangeTime();
        const QDateTime modified = info.lastModified();
        cells[5] = makeItem(5, created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")), red);
        cells[5]->setData(Qt::UserRole, stampOf(created));
        cells[6] = makeItem(6, modified.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")), red);
        cells[6]->setData(Qt::UserRole, stampOf(modified));
    } else {
        for (int c : {4, 5, 6}) {
            cells[c] = makeItem(c, QString(), red);
            cells[c]->setData(Qt::UserRole, 0);
        }
    }
    for (int c = 7; c < INT_COLUMN_COUNT; ++c)
        cells[c] = makeItem(c, QString(), red);
    cells[12]->setData(Qt::UserRole, 0);
    for (int c = 0; c < INT_COLUMN_COUNT; ++c)
        table_musicList->setItem(row, c, cells[c]);
}

int PlaylistWindow::addMusicToTable(const QStringList &musics)
{
    m_readInfo = DataBaseCorrelation::getSetting(Setting::ReadInfo);
    QStringList wanted;
    wanted.reserve(musics.size());
    for (const QString &m : musics) {
        if (isMusicFile(m))
            wanted << m;
    }
    const int before = table_musicList->rowCount();
    int first = before;
    if (addPosition == 0) {
        first = 0;
    } else if (addPosition == 1) {
        // Before the current row; without one, at the end.
        const int current = table_musicList->currentRow();
        first = current >= 0 && current < before ? current : before;
    }

    std::unique_ptr<ProgressWindow> progress;
    if (musics.size() >= INT_MAX_MUSIC_COUNT_SHOW_PROGRESS) {
        progress = std::make_unique<ProgressWindow>(tr("添加音乐..."), 1, int(musics.size()), this);
        progress->show();
    }

    // All rows are inserted at once (inserting one by one near the top
    // moves every row below each time); rows not filled because the user
    // stopped are taken out again.
    const QSignalBlocker block(table_musicList);
    const bool sorting = table_musicList->isSortingEnabled();
    table_musicList->setSortingEnabled(false);
    table_musicList->setUpdatesEnabled(false);
    if (!wanted.isEmpty())
        table_musicList->model()->insertRows(first, int(wanted.size()));
    int added = 0;
    QStringList toRead;
    QSet<QString> queued;
    int done = 0;
    QElapsedTimer pumpClock;
    for (const QString &m : musics) {
        if (progress && !progress->isRunning)
            break;
        ++done;
        if (isMusicFile(m)) {
            bool exists = false;
            fillMusicRow(first + added, m, &exists);
            ++added;
            if (exists && !queued.contains(m)) {
                queued.insert(m);
                toRead << m;
            }
        }
        if (progress) {
            // Pending events (repaint, a click on cancel) run every 20 ms:
            // the user sees no difference, and running them after every
            // music would cost more than adding the rows.
            const bool pump = !pumpClock.isValid() || pumpClock.elapsed() >= 20;
            progress->setValue(done);
            progress->setMessage(m, pump ? 1 : 0);
            if (pump)
                pumpClock.start();
        }
    }
    if (added < wanted.size())
        table_musicList->model()->removeRows(first + added, int(wanted.size()) - added);
    table_musicList->setUpdatesEnabled(true);
    table_musicList->setSortingEnabled(sorting);
    if (progress)
        progress->closeWindow();

    if (m_readInfo != 0)
        startUpdateMusicInfo_threading(toRead);
    if (added > 0 && before > 0) {
        QList<int> rows;
        rows.reserve(added);
        for (int r = first; r < first + added; ++r)
            rows << r;
        table_musicList->selectRows(rows);
    }
    return added;
}

// ---- dropped files ----

void PlaylistWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PlaylistWindow::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (mode == 1)
        return;
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    const int count = addMusicToTable(files);
    if (count > 0) {
        setSaveTip();
        showMessage(tr("已成功添加%1首音乐！").arg(count));
    } else {
        showMessage(tr("拖拽的文件中未发现音乐！"));
    }
}

// ---- background tags ----

void PlaylistWindow::refreshMusicInfo(int all_)
{
    QList<int> rows;
    if (all_ != 1)
        rows = getSelectedMusicRows();
    QStringList paths;
    QSet<QString> seen;
    for (const QString &p : getMusicsFromTable(rows, 1)) {
        if (!seen.contains(p)) {
            seen.insert(p);
            paths << p;
        }
    }
    startUpdateMusicInfo_threading(paths);
}

void PlaylistWindow::startUpdateMusicInfo_threading(const QStringList &readItems)
{
    if (m_infoReader && !m_closed)
        m_infoReader->request(readItems);
}

bool PlaylistWindow::isReadingMusicInfos() const
{
    return m_infoReader && m_infoReader->isActive();
}

void PlaylistWindow::updateMusicInfos(const MusicInfoRecord &record)
{
    try {
        const QList<int> rows = getRowsFromMusicPath(record.path);
        if (rows.isEmpty())
            return;
        m_readInfo = DataBaseCorrelation::getSetting(Setting::ReadInfo);
        const MusicTagFacts &f = record.facts;
        const QStringList texts = {f.title, f.artist, f.album, f.year, f.genre};
        const QString length = f.readable ? OtherMethods::convertDuration(f.length) : QString();
        const QSignalBlocker block(table_musicList);
        for (int row : rows) {
            updateMusionIcon(row, record.picture);
            const QTableWidgetItem *status = table_musicList->item(row, 3);
            const bool red = status && status->data(Qt::UserRole).toInt() == INT_STATUS_MISSING;
            for (int i = 0; i < texts.size(); ++i)
                table_musicList->setItem(row, 7 + i, makeItem(7 + i, texts.at(i), red));
            QTableWidgetItem *len = makeItem(12, length, red);
            len->setData(Qt::UserRole, f.length);
            table_musicList->setItem(row, 12, len);
            table_musicList->setItem(row, 13, makeItem(13, f.bitrate, red));
        }
    } catch (const std::exception &e) {
        OtherMethods::recordErrorInfo(QString::fromLocal8Bit(e.what()) + QLatin1Char(' ') + record.path,
                                      tr("后台读取音乐信息（更新信息）"));
    }
}

void PlaylistWindow::updateMusionIcon(int row, const QImage &icon)
{
    QTableWidgetItem *item = table_musicList->item(row, 0);
    if (!item || icon.isNull())
        return;
    QImage img = icon;
    if (img.width() > INT_MUSIC_ICON_SIZE || img.height() > INT_MUSIC_ICON_SIZE)
        img = img.scaled(INT_MUSIC_ICON_SIZE, INT_MUSIC_ICON_SIZE, Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
    item->setIcon(QIcon(QPixmap::fromImage(img)));
}

void PlaylistWindow::stopReading()
{
    if (m_infoReader)
        m_infoReader->stop();
}
