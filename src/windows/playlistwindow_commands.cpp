// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor: deleting, searching, sorting, the clipboard, playing
// and the tool windows (tag tool, cover manager, lyrics manager).
#include "playlistwindow.h"

#include "clipboardcorrelation.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "id3modifier.h"
#include "listcorrelation.h"
#include "mainwindow.h"
#include "matchaddmusics.h"
#include "musicimagemanager.h"
#include "musicinfo.h"
#include "musicinfocache.h"
#include "musicplayer.h"
#include "wrentablewidget.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <numeric>

namespace {

// The question word of each delete command; command 4 asks nothing.
const char *deleteWord(int index)
{
    static const char *words[]
        = { "删除选中音乐", "物理删除文件", "删除出错音乐", "删除重复音乐", "", "清空全部音乐" };
    return words[index];
}

} // namespace

int PlaylistWindow::removeTableRows(QList<int> rows)
{
    syncRowOrder();
    const int n = table_musicList->rowCount();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }),
               rows.end());
    if (rows.isEmpty())
        return 0;
    int runs = 1;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (rows.at(i) != rows.at(i - 1) + 1)
            ++runs;
    }
    const int removed = int(rows.size());
    if (runs > INT_MAX_REMOVED_RUNS && m_rows.count() == n) {
        // Many scattered rows: one pass brings them to the bottom, keeping
        // the order of the others, and they go as one block. Removing them
        // run by run would move the rows below each run every time.
        QList<int> order;
        order.reserve(n);
        qsizetype k = 0;
        for (int r = 0; r < n; ++r) {
            if (k < rows.size() && rows.at(k) == r)
                ++k;
            else
                order << r;
        }
        order << rows;
        applyOrder(order);
        const OwnChange own(m_ownChanges);
        const QSignalBlocker block(table_musicList);
        table_musicList->model()->removeRows(n - removed, removed);
        QList<int> tail;
        tail.reserve(removed);
        for (int r = n - removed; r < n; ++r)
            tail << r;
        m_rows.remove(tail);
        return removed;
    }
    const OwnChange own(m_ownChanges);
    const QSignalBlocker block(table_musicList);
    // Contiguous runs are removed at once, from the bottom up, so the row
    // numbers still to remove stay valid.
    qsizetype i = rows.size() - 1;
    while (i >= 0) {
        qsizetype j = i;
        while (j > 0 && rows.at(j - 1) == rows.at(j) - 1)
            --j;
        table_musicList->model()->removeRows(rows.at(j), int(i - j + 1));
        i = j - 1;
    }
    if (m_rows.count() == n)
        m_rows.remove(rows);
    else
        m_orderStale = true;
    return removed;
}

// ---- deleting ----

void PlaylistWindow::deleteMusics(int index, int event)
{
    Q_UNUSED(event)
    if (mode == 1 || index < 0 || index > 5)
        return;
    setDeleteCommand(index); // command 5 never becomes the button's command
    if (index != 4) {
        const QString word = tr(deleteWord(index));
        // Deleting files from disk cannot be undone: Enter must not do it.
        const auto answer = Dialogs::question(this, word, tr("确定要") + word + tr("吗？"),
                                              QMessageBox::Yes | QMessageBox::No,
                                              index == 1 ? QMessageBox::No : QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
    }

    QList<int> rows;
    const int count = table_musicList->rowCount();
    if (index == 0 || index == 1) {
        rows = getSelectedMusicRows();
        if (rows.isEmpty()) {
            Dialogs::warning(this, tr("删除选中的音乐"), tr("未发现有选中的音乐！"));
            return;
        }
    } else if (index == 2) {
        rows = rowModel().missingRows();
    } else if (index == 3) {
        rows = rowModel().repeatedRows();
    } else if (index == 4) {
        MatchAddMusics filter(this, 1, path);
        if (!filter.formLoaded())
            return;
        Dialogs::exec(&filter);
        if (!filter.isOK)
            return;
        rows = rowModel().rowsWithPathIn(
            QSet<QString>(filter.musics.cbegin(), filter.musics.cend()));
    } else {
        for (int r = 0; r < count; ++r)
            rows << r;
    }

    if (index == 1) {
        // The files go first; one that cannot be deleted is passed over and
        // its row removed all the same.
        QSet<QString> deleted;
        QSet<int> removing(rows.cbegin(), rows.cend());
        for (const QString &music : getMusicsFromTable(rows)) {
            if (deleted.contains(music))
                continue;
            deleted.insert(music);
            if (!QFile::remove(FileCorrelation::nativePath(music)))
                qWarning().noquote() << "删除音乐文件失败：" << music;
            MusicInfoCache::invalidate(music);
            m_rows.forgetFacts(music);
        }
        // Rows of the same music that stay now show it as missing.
        m_readInfo = DataBaseCorrelation::getSetting(Setting::ReadInfo);
        const QSignalBlocker block(table_musicList);
        for (const QString &music : std::as_const(deleted)) {
            if (QFileInfo::exists(FileCorrelation::nativePath(music)))
                continue;
            for (int r : getRowsFromMusicPath(music)) {
                if (!removing.contains(r))
                    fillMusicRow(r, music);
            }
        }
    }

    const int removed = removeTableRows(rows);
    // Marked first: with automatic rendering on, the render's own notice
    // would otherwise replace the command's.
    setSaveTip();
    showMessage(tr("成功删除%1首音乐！").arg(removed));
}

// ---- searching ----

void PlaylistWindow::searchMusics()
{
    MatchAddMusics filter(this, 2, path);
    QStringList found;
    if (filter.formLoaded()) {
        Dialogs::exec(&filter);
        if (filter.isOK)
            found = filter.musics;
    }
    const QList<int> rows = rowModel().rowsWithPathIn(QSet<QString>(found.cbegin(), found.cend()));
    table_musicList->clearSelection();
    if (rows.isEmpty()) {
        showMessage(tr("未能匹配到相应的音乐！"));
        return;
    }
    table_musicList->selectRows(rows);
    showMessage(tr("成功查找到%1首音乐，当前已设为选中状态！").arg(rows.size()));
}

// ---- sorting ----

void PlaylistWindow::sortMusicslist(int column, int order, int all_)
{
    if (column < 1 || column >= INT_COLUMN_COUNT)
        return;
    const QList<int> selected = getSelectedMusicRows();
    const QList<int> group = all_ == 1 || selected.size() < 2 ? QList<int>() : selected;
    const bool desc = order == 1;
    // The table carries out the model's order in one pass; the selection and
    // the current row stay with their musics.
    applyOrder(rowModel().sortOrder(column, desc, group));
    const int sorted = group.isEmpty() ? table_musicList->rowCount() : int(group.size());
    setSaveTip();
    showMessage(tr("已成功将%1首音乐项按%2排序！").arg(sorted).arg(desc ? tr("降序") : tr("升序")));
}

void PlaylistWindow::onHeaderClicked(int column)
{
    QHeaderView *h = table_musicList->horizontalHeader();
    if (column == 0) {
        showMessage(tr("图标列不做排序！"));
        if (m_headerSortColumn > 0)
            h->setSortIndicator(m_headerSortColumn,
                                m_headerSortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    m_headerSortOrder = column == m_headerSortColumn ? 1 - m_headerSortOrder : 0;
    m_headerSortColumn = column;
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column, m_headerSortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    sortMusicslist(column, m_headerSortOrder, 1);
}

void PlaylistWindow::onMusicsOtherSort(int mode_)
{
    QList<int> rows = getSelectedMusicRows();
    if (rows.size() < 2) {
        rows.clear();
        for (int r = 0; r < table_musicList->rowCount(); ++r)
            rows << r;
    }
    if (mode_ == 1)
        std::shuffle(rows.begin(), rows.end(), *QRandomGenerator::global());
    // The first and the last of the list change places, then the second
    // and the last but one, and so on: in row order that reverses them, in
    // shuffled order it pairs them at random.
    QList<int> order(table_musicList->rowCount());
    std::iota(order.begin(), order.end(), 0);
    for (qsizetype i = 0, j = rows.size() - 1; i < j; ++i, --j)
        std::swap(order[rows.at(i)], order[rows.at(j)]);
    applyOrder(order);
    setSaveTip();
}

// ---- the clipboard ----

std::optional<bool> PlaylistWindow::onCopyMusics()
{
    const QList<int> rows = getSelectedMusicRows();
    if (rows.isEmpty()) {
        Dialogs::warning(this, tr("复制音乐"), tr("请先选择要复制的音乐！"));
        return std::nullopt;
    }
    const QStringList musics = getMusicsFromTable(rows);
    const int errs = countErrorMusicInRows(rows);
    if (errs > 0) {
        const auto answer = Dialogs::question(
            this, tr("复制音乐"),
            tr("指定的音乐中存有%1首路径错误音乐，继续复制音乐可能导致粘贴失败，是否继续复制！")
                .arg(errs),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    QStringList files;
    files.reserve(musics.size());
    for (const QString &m : musics)
        files << FileCorrelation::nativePath(m);
    if (!ClipboardCorrelation::setClipboardFiles(files)) {
        showMessage(tr("复制失败！"));
        return false;
    }
    showMessage(tr("已成功将%"
                   "1首音乐复制到剪贴板，可以到其他播放列表中粘贴，甚至可以到资源管理中用“粘贴”来实"
                   "现音乐拷贝！")
                    .arg(musics.size()));
    return true;
}

int PlaylistWindow::onPasteMusics(int add)
{
    if (mode == 1)
        return 0;
    const QStringList files = ClipboardCorrelation::getClipboardFiles();
    if (files.isEmpty()) {
        Dialogs::information(
            this, tr("粘贴音乐"),
            tr("当前剪贴板中未发现有文件内容，可在其他播放列表中复制指定音乐后，再进行粘贴操作。也"
               "可以在资源管理器中复制音乐文件后，再回来进行粘贴插入音乐！"));
        return 0;
    }
    const int count = addMusicToTable(files);
    if (add == 1)
        return count;
    if (count > 0) {
        setSaveTip();
        showMessage(tr("已成功添加%1首音乐！").arg(count));
    } else {
        showMessage(tr("在剪贴板内的文件中未发现有音乐文件！"));
    }
    return count;
}

void PlaylistWindow::onCutMusics()
{
    if (mode == 1)
        return;
    const QList<int> rows = getSelectedMusicRows();
    if (rows.isEmpty()) {
        Dialogs::warning(this, tr("剪切音乐"), tr("请先选择要剪切的音乐！"));
        return;
    }
    const std::optional<bool> copied = onCopyMusics();
    if (!copied || !*copied)
        return;
    const int before = table_musicList->rowCount();
    deleteMusics(0);
    // The message belongs to a cut that removed the rows, not to one whose
    // question was answered No.
    if (table_musicList->rowCount() < before)
        showMessage(tr("已成功将%1首音乐剪切到剪贴板中！").arg(rows.size()));
}

// ---- playing ----

void PlaylistWindow::onPlayMusic()
{
    QList<int> rows = getSelectedMusicRows();
    if (rows.isEmpty()) {
        for (int r = 0; r < table_musicList->rowCount(); ++r)
            rows << r;
    }
    const int current = table_musicList->currentRow();
    QStringList musics;
    int index = 0;
    for (int r : std::as_const(rows)) {
        const QTableWidgetItem *item = table_musicList->item(r, 0);
        if (!item)
            continue;
        const QString music = item->data(Qt::UserRole).toString();
        if (r == current)
            index = int(musics.size());
        // Playing looks at the file itself, not at the row's status.
        if (QFileInfo(FileCorrelation::nativePath(music)).isFile())
            musics << music;
    }
    if (index >= musics.size())
        index = 0;
    if (master)
        master->setMusicTask_Player(musics, 1, index);
}

// ---- the double click and the tool windows ----

void PlaylistWindow::onDoubleClicked(int row, int column)
{
    if (row < 0)
        return;
    if (column == 0) {
        openImageManager(row);
        return;
    }
    QTableWidgetItem *item = table_musicList->item(row, column);
    if (isColumnEditable(column) && item && (item->flags() & Qt::ItemIsEditable)) {
        table_musicList->editItem(item);
        return;
    }
    runDbAction(row);
}

void PlaylistWindow::runDbAction(int row)
{
    switch (DataBaseCorrelation::getSetting(Setting::DbAction)) {
    case 0: {
        const QTableWidgetItem *item = table_musicList->item(row, 0);
        if (item && master)
            master->setMusicTask_Player({ item->data(Qt::UserRole).toString() }, 1, 0);
        break;
    }
    case 1:
        openImageManager(row);
        break;
    case 2:
        openLyricsManager(row);
        break;
    default:
        openId3Tool();
        break;
    }
}

void PlaylistWindow::refreshRowIcon(int row)
{
    QTableWidgetItem *item = table_musicList->item(row, 0);
    if (!item)
        return;
    const QString music = item->data(Qt::UserRole).toString();
    const MusicPictureList pictures
        = musicInfo(FileCorrelation::nativePath(music)).getMusic_pictures();
    const std::optional<MusicPicture> picture = musicInfo::getPicture_type(pictures, 1, 0);
    const MusicFacts facts = MusicInfoCache::facts(music);
    const QString fields[] = { facts.title, facts.artist, facts.album, facts.year, facts.genre };
    syncRowOrder();
    const QList<int> rows = m_rows.rowsOf(music);
    const EditorRow disk = EditorRows::fromDisk(music);
    for (int r : rows) {
        // The model follows the file, keeping what the row shows of it.
        const bool shown = m_rows.at(r).factsShown;
        m_rows.refreshFromDisk(r, disk);
        if (shown)
            m_rows.setFacts(music, facts, true);
    }
    const QSignalBlocker block(table_musicList);
    for (int r : rows) {
        QTableWidgetItem *cell = table_musicList->item(r, 0);
        if (!cell)
            continue;
        if (picture)
            updateMusionIcon(r, musicInfo::picture_to_image(*picture));
        else
            cell->setIcon(QIcon());
        // The manager saves the five text fields with the pictures, which
        // change the file's size and time; the play length stays.
        for (int c = 7; c <= 11; ++c) {
            if (QTableWidgetItem *field = table_musicList->item(r, c))
                field->setText(fields[c - 7]);
        }
        const QFileInfo info(FileCorrelation::nativePath(music));
        if (QTableWidgetItem *size = table_musicList->item(r, 4); size && info.isFile()) {
            size->setText(FileCorrelation::autoFileSize(info.size()));
            size->setData(Qt::UserRole, info.size());
        }
        if (QTableWidgetItem *modified = table_musicList->item(r, 6); modified && info.isFile()) {
            modified->setText(info.lastModified().toString(QStringLiteral("yyyy-MM-dd")));
            modified->setData(Qt::UserRole,
                              double(info.lastModified().toMSecsSinceEpoch()) / 1000.0);
        }
    }
}

void PlaylistWindow::openImageManager(int row)
{
    if (row < 0)
        row = table_musicList->currentRow();
    const QTableWidgetItem *item = row >= 0 ? table_musicList->item(row, 0) : nullptr;
    if (!item) {
        Dialogs::warning(this, tr("音乐图片管理"), tr("请先选择音乐！"));
        return;
    }
    const QString music = item->data(Qt::UserRole).toString();
    if (MusicImageManager::openManager(this, FileCorrelation::nativePath(music)))
        refreshRowIcon(row);
}

void PlaylistWindow::openLyricsManager(int row)
{
    if (row < 0)
        row = table_musicList->currentRow();
    const QTableWidgetItem *item = row >= 0 ? table_musicList->item(row, 0) : nullptr;
    if (!item) {
        Dialogs::warning(this, tr("音乐歌词管理"), tr("请先选择音乐！"));
        return;
    }
    // A player window of its own, owned by this editor: not the main
    // window's player, and not playing until the user starts it.
    auto *player = new MusicPlayer(this, { item->data(Qt::UserRole).toString() }, 0, 0, 1);
    if (!player->formLoaded()) {
        player->deleteLater();
        return;
    }
    player->show();
    player->raise();
}

void PlaylistWindow::openId3Tool()
{
    const QList<int> rows = getSelectedMusicRows();
    if (rows.isEmpty()) {
        Dialogs::warning(this, tr("修改音乐信息"), tr("请先选择音乐！"));
        return;
    }
    const int err = countErrorMusicInRows(rows);
    if (err > 0) {
        Dialogs::warning(this, tr("修改音乐信息"),
                         tr("选中的音乐中存在%1首错误音乐，请重新选择！").arg(err));
        return;
    }
    auto *tool = new Id3Modifier(this, Id3Modifier::editorOwner(this));
    if (!tool->formLoaded()) {
        tool->deleteLater();
        return;
    }
    id3Tool = tool;
    Dialogs::exec(tool);
}
