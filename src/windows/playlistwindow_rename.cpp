// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor: renaming music files from their name cell, writing
// tag cells into the files, the two tag commands of the pop-up menu and the
// number prefixes of the sort tool. Every change here is made on disk at
// once; the rows follow what the disk holds.
#include "playlistwindow.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "musicinfo.h"
#include "musicinfocache.h"
#include "wrentablewidget.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

namespace {

// The extension of a file name as written, without its dot.
QString extensionOf(const QString &name)
{
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot >= 0 ? name.mid(dot + 1) : QString();
}

// The name with " 2" put before its extension.
QString proposeName(const QString &name)
{
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot <= 0)
        return name + QStringLiteral(" 2");
    return name.left(dot) + QStringLiteral(" 2") + name.mid(dot);
}

QString joinFolder(const QString &folder, const QString &name)
{
    return FileCorrelation::nativePath(folder + QLatin1Char('/') + name);
}

// Where a path's file name starts.
int nameStart(const QString &path)
{
    return int(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))))
        + 1;
}

// The distinct musics of the rows, in row order.
QStringList distinctMusics(const QStringList &musics)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &m : musics) {
        if (!seen.contains(m)) {
            seen.insert(m);
            out << m;
        }
    }
    return out;
}

const char *fieldWord(int column)
{
    static const char *words[] = { "标题", "艺术家", "专辑", "年代", "流派" };
    return words[column - 7];
}

} // namespace

bool PlaylistWindow::writeMusicField(const QString &music, int field, const QString &text)
{
    musicInfo info(FileCorrelation::nativePath(music));
    const MusicObject m = info.openMusic(1);
    if (!m)
        return false;
    info.writeMusic_info(m, field, text);
    return info.saveMusicInfo(m);
}

void PlaylistWindow::moveRowsToPath(const QString &oldPath, const QString &newPath,
                                    int exceptTextRow)
{
    const QString name = newPath.mid(nameStart(newPath));
    syncRowOrder();
    const QList<int> rows = m_rows.movePath(oldPath, newPath);
    const OwnChange own(m_ownChanges);
    const QSignalBlocker block(table_musicList);
    for (int r : rows) {
        QTableWidgetItem *first = table_musicList->item(r, 0);
        QTableWidgetItem *cell = table_musicList->item(r, 1);
        if (!first || !cell)
            continue;
        if (r == exceptTextRow) {
            // The cell the user typed into keeps its item (and its text).
            first->setData(Qt::UserRole, newPath);
            cell->setData(Qt::UserRole, name);
            continue;
        }
        // New items, set up before they go in (a numbering renames every
        // row; see showRowFacts).
        QTableWidgetItem *firstCopy = first->clone();
        firstCopy->setData(Qt::UserRole, newPath);
        QTableWidgetItem *cellCopy = cell->clone();
        cellCopy->setData(Qt::UserRole, name);
        cellCopy->setText(name);
        table_musicList->setItem(r, 0, firstCopy);
        table_musicList->setItem(r, 1, cellCopy);
    }
}

// ---- cell edits ----

void PlaylistWindow::onCellChanged(int row, int column)
{
    QTableWidgetItem *item = table_musicList->item(row, column);
    if (!item)
        return;
    if (column == 1) {
        if (item->text() == item->data(Qt::UserRole).toString())
            return;
        const std::optional<bool> renamed = renameMusicFilename(row, item->text());
        if (!renamed)
            return;
        if (*renamed) {
            setSaveTip();
            showMessage(tr("音乐文件名修改成功。注意，若不保存播放列表会导致音路径错误！"));
        } else {
            showMessage(tr("音乐文件名修改失败！"));
        }
        return;
    }
    if (column < 7 || column > 11 || !isColumnEditable(column))
        return;
    const QTableWidgetItem *first = table_musicList->item(row, 0);
    if (!first)
        return;
    const QString music = first->data(Qt::UserRole).toString();
    const QString text = item->text();
    const bool saved = writeMusicField(music, column - 6, text);
    const QSignalBlocker block(table_musicList);
    if (saved) {
        // Other rows of the same music show the new text too.
        syncRowOrder();
        m_rows.forgetFacts(music);
        for (int r : m_rows.setField(music, column - 6, text)) {
            if (QTableWidgetItem *cell = table_musicList->item(r, column))
                cell->setText(text);
        }
        showMessage(tr("音乐%1修改成功！").arg(tr(fieldWord(column))));
        return;
    }
    // The cell goes back to what the file holds, so the table never shows
    // a tag that was not written.
    const MusicFacts facts = MusicInfoCache::facts(music);
    const QString values[] = { facts.title, facts.artist, facts.album, facts.year, facts.genre };
    item->setText(values[column - 7]);
    showMessage(tr("音乐信息写入失败！"));
}

std::optional<bool> PlaylistWindow::renameMusicFilename(int row, const QString &newFilename)
{
    QTableWidgetItem *first = table_musicList->item(row, 0);
    QTableWidgetItem *cell = table_musicList->item(row, 1);
    QTableWidgetItem *folderCell = table_musicList->item(row, 2);
    QTableWidgetItem *typeCell = table_musicList->item(row, 3);
    if (!first || !cell || !folderCell || !typeCell)
        return false;
    const QString remembered = cell->data(Qt::UserRole).toString();
    const QString oldPath = first->data(Qt::UserRole).toString();
    const QString folder = folderCell->text();
    auto restore = [this, cell, remembered] {
        const QSignalBlocker block(table_musicList);
        cell->setText(remembered);
    };

    // A separator would move the file into another folder rather than
    // rename it: such a name is refused like one the file system refuses.
    if (newFilename.trimmed().isEmpty() || newFilename.contains(QLatin1Char('/'))
        || newFilename.contains(QLatin1Char('\\'))) {
        qWarning().noquote() << "音乐文件名无效：" << newFilename;
        restore();
        return false;
    }

    // A name typed without the real extension (or with another one) keeps
    // the real one.
    QString name = newFilename;
    const QString realExtension = extensionOf(remembered);
    if (extensionOf(name).toUpper() != typeCell->text() && !realExtension.isEmpty())
        name += QLatin1Char('.') + realExtension;

    for (;;) {
        if (name == remembered)
            return std::nullopt; // the file has that name already
        const QString target = joinFolder(folder, name);
        // The file itself under another letter case (FAT) is no other file.
        const bool sameFile
            = target.compare(FileCorrelation::nativePath(oldPath), Qt::CaseInsensitive) == 0;
        if (!QFileInfo::exists(target) || sameFile)
            break;
        const QString proposed = proposeName(name);
        const auto answer = Dialogs::question(
            this, tr("音乐文件更名"),
            tr("“") + name + tr("”文件已存在，是否要自动更名为“") + proposed + tr("”？")
                + QLatin1Char('\n') + tr("【Yes】 接受自动更名") + QLatin1Char('\n')
                + tr("【No】 重新修改文件名") + QLatin1Char('\n')
                + tr("【Cancel】 放弃更名，恢复原文件名"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            name = proposed;
            const QSignalBlocker block(table_musicList);
            cell->setText(name);
            continue;
        }
        if (answer == QMessageBox::No) {
            // Opened once the current edit has fully closed.
            QTimer::singleShot(0, this, [this, row] {
                if (QTableWidgetItem *c = table_musicList->item(row, 1))
                    table_musicList->editItem(c);
            });
            return std::nullopt;
        }
        restore();
        return std::nullopt;
    }

    const QString target = joinFolder(folder, name);
    const bool renamed = QFile::rename(FileCorrelation::nativePath(oldPath), target);
    if (!renamed || !QFileInfo::exists(target)) {
        qWarning().noquote() << "音乐文件更名失败：" << oldPath << "->" << target;
        restore();
        return false;
    }
    MusicInfoCache::invalidate(oldPath);
    moveRowsToPath(oldPath, oldPath.left(nameStart(oldPath)) + name, row);
    return true;
}

void PlaylistWindow::editMusicFilename()
{
    const int row = table_musicList->currentRow();
    QTableWidgetItem *cell = row >= 0 ? table_musicList->item(row, 1) : nullptr;
    if (!cell)
        return;
    table_musicList->editItem(cell);
    showMessage(tr("进入音乐文件名编辑状态，可无视扩展名，甚至可以删除"));
}

// ---- the tag commands ----

void PlaylistWindow::exchangeMusicInfo()
{
    int success = 0;
    // Each music once, even when it stands in several selected rows:
    // swapping it twice would give it back its old tags.
    for (const QString &music : distinctMusics(getMusicsFromTable(getSelectedMusicRows()))) {
        musicInfo info(FileCorrelation::nativePath(music));
        const MusicObject m = info.openMusic(1);
        if (!m)
            continue;
        const QString title = info.getMusic_title(m);
        const QString artist = info.getMusic_artist(m);
        info.writeMusic_title(m, artist);
        info.writeMusic_artist(m, title);
        if (!info.saveMusicInfo(m))
            continue;
        ++success;
        updateRowsTitleArtist(music, artist, title);
    }
    if (success > 0)
        showMessage(tr("已成功对换%1首音乐的信息并写入 ID3 中！").arg(success));
    else
        showMessage(tr("音乐信息写入失败！"));
}

void PlaylistWindow::updateRowsTitleArtist(const QString &music, const QString &title,
                                           const QString &artist)
{
    syncRowOrder();
    m_rows.forgetFacts(music);
    m_rows.setField(music, 1, title);
    const QSignalBlocker block(table_musicList);
    for (int r : m_rows.setField(music, 2, artist)) {
        if (QTableWidgetItem *c = table_musicList->item(r, 7))
            c->setText(title);
        if (QTableWidgetItem *c = table_musicList->item(r, 8))
            c->setText(artist);
    }
}

void PlaylistWindow::getMusicInfoFromFilename(int mode_)
{
    const QString separators = DataBaseCorrelation::getSetting(Setting::MusicSeparator);
    int success = 0;
    for (const QString &music : distinctMusics(getMusicsFromTable(getSelectedMusicRows()))) {
        const QString name = FileCorrelation::getFileName(music);
        int at = -1;
        for (int i = 0; i < name.size() && at < 0; ++i) {
            if (separators.contains(name.at(i)))
                at = i;
        }
        if (at < 0)
            continue;
        const QString before = name.left(at);
        const QString after = name.mid(at + 1);
        const QString title = mode_ == 0 ? after : before;
        const QString artist = mode_ == 0 ? before : after;
        musicInfo info(FileCorrelation::nativePath(music));
        const MusicObject m = info.openMusic(1);
        if (!m)
            continue;
        info.writeMusic_title(m, title);
        info.writeMusic_artist(m, artist);
        if (!info.saveMusicInfo(m))
            continue;
        ++success;
        updateRowsTitleArtist(music, title, artist);
    }
    if (success > 0)
        showMessage(tr("已成功提取%1首音乐的信息并写入 ID3 中！").arg(success));
    else
        showMessage(
            tr("未能从音乐名中提取有效的信息，请到“软件设置”中确定音乐信息分隔符是否设定正确！"));
}

// ---- number prefixes ----

int PlaylistWindow::renameMusic_index(int mode_)
{
    int start = 1;
    bool fill = true;
    int width = 0;
    if (mode_ == 0) {
        start = DataBaseCorrelation::getSetting(Setting::IndexStart);
        fill = DataBaseCorrelation::getSetting(Setting::IndexFill) != 0;
        width = DataBaseCorrelation::getSetting(Setting::IndexLength);
    }
    syncRowOrder();
    const QList<EditorRows::Rename> plan = m_rows.prefixPlan(mode_ == 0, start, fill, width);
    int count = 0;
    for (const EditorRows::Rename &step : plan) {
        // QFile::rename never replaces an existing file: a taken name
        // leaves this file as it is.
        const QString target = FileCorrelation::nativePath(step.to);
        if (!QFile::rename(FileCorrelation::nativePath(step.from), target)
            || !QFileInfo::exists(target)) {
            qWarning().noquote() << "添加/清除前缀序号失败：" << step.from << "->" << step.to;
            continue;
        }
        ++count;
        MusicInfoCache::invalidate(step.from);
        moveRowsToPath(step.from, step.to);
    }
    return count;
}

void PlaylistWindow::musicAddPrefixIndex()
{
    showMessage(tr("已成功给%1首音乐添加前缀序号！").arg(renameMusic_index(0)));
}

void PlaylistWindow::musicCutPrefixIndex()
{
    showMessage(tr("已成功给%1首音乐清除前缀序号！").arg(renameMusic_index(1)));
}
