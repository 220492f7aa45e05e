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
#include <QThread>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

const QColor MISSING_COLOR(Qt::red);
const QColor NOT_EDITABLE_BACKGROUND(250, 250, 250);

} // namespace

bool PlaylistWindow::isMusicFile(const QString &musicPath)
{
    return FolderAnalysis::isMusicFile(musicPath);
}

QStringList PlaylistWindow::getMusicsFromPath(const QString &folder, int sub)
{
    return FolderAnalysis::musicsInFolder(folder, sub == 1);
}

// ---- the add commands ----

void PlaylistWindow::addMusics(int index)
{
    if (mode == 1 || index < 0 || index > 5)
        return;
    toolbarAdd_index = index;
    static const char *icons[] = { "files.png", "folder.png",   "folder2.png",
                                   "paste.png", "playlist.png", "addSenior.png" };
    toolButton_add->setIcon(
        QIcon(QStringLiteral(":/toolbar/images/") + QString::fromLatin1(icons[index])));

    QStringList musics;
    QString message;
    if (index == 0) {
        const QStringList all
            = TagConstant::STRS_MUSIC_EXTENSIONS1 + FolderAnalysis::STRS_MUSIC_EXTENSIONS2;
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
        const PlaylistCorrelation::PlaylistMusics list
            = PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 3);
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

namespace {

// Column 0's cell. Its order is the rank the editor gives it before asking
// the table to sort by column 0, which lets the table carry out any
// permutation of its rows in one pass, cells and selection included. The
// rank is a plain member, not item data: setting it raises no change signal
// (the table's model finds a changed item by a walk over all its cells once
// rows have moved).
class RowItem : public QTableWidgetItem
{
public:
    RowItem()
        : QTableWidgetItem(QString(), UserType)
    {
    }
    // A copy keeps the type (Qt's copy constructor would not).
    QTableWidgetItem *clone() const override
    {
        auto *copy = new RowItem();
        static_cast<QTableWidgetItem &>(*copy) = *this;
        copy->rank = rank;
        return copy;
    }
    bool operator<(const QTableWidgetItem &other) const override
    {
        return rank < static_cast<const RowItem &>(other).rank;
    }
    qint64 rank = 0;
};

} // namespace

QTableWidgetItem *PlaylistWindow::makeItem(int column, const QString &text, bool red) const
{
    // Cells are copies of one set-up cell per column and colour: a copy
    // shares the set-up data until its text is set, which makes the million
    // cells of a large playlist in a fraction of the time.
    if (m_prototypesReadInfo != m_readInfo) {
        m_prototypesReadInfo = m_readInfo;
        for (int c = 0; c < INT_COLUMN_COUNT; ++c) {
            for (int r = 0; r < 2; ++r) {
                auto &proto = m_prototypes[size_t(c * 2 + r)];
                proto.reset(c == 0 ? new RowItem() : new QTableWidgetItem(QString()));
                if (!isColumnEditable(c, m_readInfo)) {
                    proto->setFlags(proto->flags() & ~Qt::ItemIsEditable);
                    proto->setBackground(NOT_EDITABLE_BACKGROUND);
                }
                if (r == 1)
                    proto->setForeground(MISSING_COLOR);
            }
        }
    }
    QTableWidgetItem *item = m_prototypes[size_t(column * 2 + (red ? 1 : 0))]->clone();
    if (!text.isEmpty())
        item->setText(text);
    return item;
}

const EditorRows &PlaylistWindow::rowModel() const
{
    syncRowOrder();
    return m_rows;
}

void PlaylistWindow::syncRowOrder() const
{
    if (!m_orderStale)
        return;
    m_orderStale = false;
    QList<quint32> ids;
    const int n = table_musicList->rowCount();
    ids.reserve(n);
    for (int r = 0; r < n; ++r) {
        const QTableWidgetItem *item = table_musicList->item(r, 0);
        ids << (item ? item->data(INT_ROW_ID_ROLE).toUInt() : 0u);
    }
    m_rows.setOrder(ids);
}

void PlaylistWindow::applyOrder(const QList<int> &order)
{
    syncRowOrder();
    if (order.size() != m_rows.count() || order.size() != table_musicList->rowCount())
        return;
    bool moves = false;
    for (qsizetype i = 0; i < order.size() && !moves; ++i)
        moves = order.at(i) != i;
    if (!moves)
        return;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!dynamic_cast<RowItem *>(table_musicList->item(order.at(i), 0)))
            return; // a row made by hand: leave the order as it is
    }
    const OwnChange own(m_ownChanges);
    for (qsizetype i = 0; i < order.size(); ++i)
        static_cast<RowItem *>(table_musicList->item(order.at(i), 0))->rank = i;
    {
        const QSignalBlocker block(table_musicList);
        table_musicList->sortItems(0, Qt::AscendingOrder);
    }
    m_rows.permute(order);
}

void PlaylistWindow::putRowItems(int row, const EditorRow &record)
{
    const bool present = record.status != INT_STATUS_MISSING;
    const bool red = !present;
    QTableWidgetItem *cells[INT_COLUMN_COUNT] = {};
    cells[0] = makeItem(0, QString(), red);
    cells[0]->setData(Qt::UserRole, record.path);
    cells[0]->setData(INT_ROW_ID_ROLE, record.id);
    cells[1] = makeItem(1, record.diskName, red);
    cells[1]->setData(Qt::UserRole, record.diskName);
    cells[2] = makeItem(2, record.folder(), red);
    cells[3] = makeItem(3, record.typeText(), red);
    cells[3]->setData(Qt::UserRole, record.status);
    for (int c : { 4, 5, 6 }) {
        cells[c] = makeItem(c, EditorRows::text(record, c), red);
        if (c == 4 && present)
            cells[c]->setData(Qt::UserRole, record.size);
        else
            cells[c]->setData(Qt::UserRole, present ? EditorRows::value(record, c) : 0);
    }
    for (int c = 7; c < INT_COLUMN_COUNT; ++c)
        cells[c] = makeItem(c, EditorRows::text(record, c), red);
    cells[12]->setData(Qt::UserRole, 0);
    for (int c = 0; c < INT_COLUMN_COUNT; ++c)
        table_musicList->setItem(row, c, cells[c]);
    if (record.factsShown)
        showRowFacts(row, record, nullptr);
}

void PlaylistWindow::fillMusicRow(int row, const QString &music, bool *exists)
{
    const OwnChange own(m_ownChanges);
    syncRowOrder();
    const EditorRow disk = EditorRows::fromDisk(music);
    if (exists)
        *exists = disk.status == INT_STATUS_OK;
    if (row >= 0 && row < m_rows.count() && m_rows.count() == table_musicList->rowCount()) {
        m_rows.refreshFromDisk(row, disk);
        putRowItems(row, m_rows.at(row));
        return;
    }
    // A row the model does not know (made by hand on the table).
    EditorRow copy = disk;
    putRowItems(row, copy);
    m_orderStale = true;
}

int PlaylistWindow::addMusicToTable(const QStringList &musics)
{
    m_readInfo = DataBaseCorrelation::getSetting(Setting::ReadInfo);
    syncRowOrder();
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

    // The records first (one look at each file, several files at a time on
    // worker threads, a block of them between two looks at the progress
    // window), then all rows are inserted into the table at once (inserting
    // one by one near the top moves every row below each time).
    QList<int> inputIndex; // position in `musics` of each wanted music
    inputIndex.reserve(wanted.size());
    for (int i = 0; i < musics.size(); ++i) {
        if (isMusicFile(musics.at(i)))
            inputIndex << i;
    }
    std::vector<EditorRow> records(size_t(wanted.size()));
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    qsizetype made = 0;
    // Blocks start small, so that a stop is seen early, and grow.
    qsizetype blockSize = 32;
    QElapsedTimer pumpClock;
    while (made < wanted.size()) {
        if (progress && !progress->isRunning)
            break;
        const qsizetype end = std::min<qsizetype>(wanted.size(), made + blockSize);
        blockSize = std::min<qsizetype>(blockSize * 2, INT_ROWS_PER_BLOCK);
        const auto fill = [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i)
                records[size_t(i)] = EditorRows::fromDisk(wanted.at(i));
        };
        if (end - made < 256 || workers == 1) {
            fill(made, end);
        } else {
            // QThreads: the Windows toolchain has no std::thread.
            std::vector<std::unique_ptr<QThread>> threads;
            const qsizetype step = (end - made + workers - 1) / workers;
            for (qsizetype from = made; from < end; from += step) {
                const qsizetype to = std::min(end, from + step);
                threads.emplace_back(QThread::create([&fill, from, to] { fill(from, to); }));
                threads.back()->start();
            }
            for (const auto &t : threads)
                t->wait();
        }
        made = end;
        if (progress) {
            // Pending events (repaint, a click on cancel) run every 20 ms.
            const bool pump = !pumpClock.isValid() || pumpClock.elapsed() >= 20;
            const int done = made < wanted.size() ? inputIndex.at(made) : int(musics.size());
            progress->setValue(done);
            progress->setMessage(wanted.at(made - 1), pump ? 1 : 0);
            if (pump)
                pumpClock.start();
        }
    }
    records.resize(size_t(made));
    QStringList toRead;
    QSet<QString> queued;
    for (const EditorRow &row : records) {
        if (row.status == INT_STATUS_OK && !queued.contains(row.path)) {
            queued.insert(row.path);
            toRead << row.path;
        }
    }
    const int added = int(records.size());
    {
        const OwnChange own(m_ownChanges);
        const QSignalBlocker block(table_musicList);
        const bool sorting = table_musicList->isSortingEnabled();
        table_musicList->setSortingEnabled(false);
        table_musicList->setUpdatesEnabled(false);
        const quint32 firstId = m_rows.insert(first, std::move(records));
        if (added > 0)
            table_musicList->model()->insertRows(first, added);
        {
            // One change signal for the new rows, not one per cell.
            const QSignalBlocker quiet(table_musicList->model());
            for (int i = 0; i < added; ++i) {
                const int row = m_rows.rowOfId(firstId + quint32(i));
                putRowItems(row, m_rows.at(row));
            }
        }
        if (added > 0)
            emit table_musicList->model()->dataChanged(
                table_musicList->model()->index(first, 0),
                table_musicList->model()->index(first + added - 1, INT_COLUMN_COUNT - 1));
        table_musicList->setUpdatesEnabled(true);
        table_musicList->setSortingEnabled(sorting);
    }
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
            // Read again from the file, whatever was known of it.
            m_rows.forgetFacts(p);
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
    m_readInfo = DataBaseCorrelation::getSetting(Setting::ReadInfo);
    applyMusicInfo(record);
}

void PlaylistWindow::showRowFacts(int row, const EditorRow &record, const QImage *picture)
{
    const bool red = record.status == INT_STATUS_MISSING;
    const MusicFacts &f = record.facts;
    const QString texts[] = { f.title, f.artist, f.album, f.year, f.genre };
    const QString length = f.readable ? OtherMethods::convertDuration(f.length) : QString();
    // Changed cells are put in as new items, set up before they go in: a
    // change of an item already in the table makes the table's model look
    // for it through every cell once rows have moved.
    if (picture && !picture->isNull()) {
        if (QTableWidgetItem *first = table_musicList->item(row, 0)) {
            QTableWidgetItem *copy = first->clone();
            copy->setIcon(iconFor(*picture));
            table_musicList->setItem(row, 0, copy);
        }
    }
    for (int i = 0; i < 5; ++i)
        table_musicList->setItem(row, 7 + i, makeItem(7 + i, texts[i], red));
    QTableWidgetItem *len = makeItem(12, length, red);
    len->setData(Qt::UserRole, f.length);
    table_musicList->setItem(row, 12, len);
    table_musicList->setItem(row, 13, makeItem(13, f.bitrate, red));
}

void PlaylistWindow::applyMusicInfo(const MusicInfoRecord &record)
{
    try {
        syncRowOrder();
        const QList<int> rows = m_rows.setFacts(record.path, record.facts, true);
        if (rows.isEmpty())
            return;
        const OwnChange own(m_ownChanges);
        const QSignalBlocker block(table_musicList);
        for (int row : rows)
            showRowFacts(row, m_rows.at(row), &record.picture);
    } catch (const std::exception &e) {
        OtherMethods::recordErrorInfo(QString::fromLocal8Bit(e.what()) + QLatin1Char(' ')
                                          + record.path,
                                      tr("后台读取音乐信息（更新信息）"));
    }
}

QIcon PlaylistWindow::iconFor(const QImage &picture)
{
    QImage img = picture;
    if (img.width() > INT_MUSIC_ICON_SIZE || img.height() > INT_MUSIC_ICON_SIZE)
        img = img.scaled(INT_MUSIC_ICON_SIZE, INT_MUSIC_ICON_SIZE, Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
    // Musics of one album carry the same cover: one icon serves them all,
    // which keeps a large playlist's memory in proportion to its covers.
    const QByteArrayView bytes(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes());
    const size_t key = qHashMulti(0, img.width(), img.height(), int(img.format()), qHash(bytes));
    auto it = m_icons.constFind(key);
    if (it == m_icons.constEnd())
        it = m_icons.insert(key, QIcon(QPixmap::fromImage(img)));
    return *it;
}

void PlaylistWindow::updateMusionIcon(int row, const QImage &icon)
{
    QTableWidgetItem *item = table_musicList->item(row, 0);
    if (!item || icon.isNull())
        return;
    item->setIcon(iconFor(icon));
}

void PlaylistWindow::stopReading()
{
    if (m_infoReader)
        m_infoReader->stop();
}
