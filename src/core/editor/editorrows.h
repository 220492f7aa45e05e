// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicfacts.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// One row of the playlist editor: the music it stands for, what was found of
// the file on disk when the row was made, and its tags once read.
struct EditorRow
{
    static constexpr int INT_STATUS_OK = 0;
    static constexpr int INT_STATUS_MISSING = 1;

    // Given by EditorRows when the row is inserted; never reused, so a view
    // can name its rows by id whatever their order.
    quint32 id = 0;
    QString path; // the music's full path as the playlist holds it
    QString diskName; // the file name last known on disk
    int status = INT_STATUS_OK;
    qint64 size = 0; // bytes, 0 when missing
    double created = 0.0; // seconds since the epoch, 0 when unknown
    double modified = 0.0; // seconds since the epoch, 0 when unknown
    // The tags: `factsRead` once they were read from the file (they then
    // stand for the file until this program changes it), `factsShown` once
    // the row shows them.
    MusicFacts facts;
    bool factsRead = false;
    bool factsShown = false;

    QString folder() const;
    QString typeText() const; // the extension in upper case
};

// The editor's rows in table order, with an index from a music's path to its
// rows (a music may stand in several rows). Every list command of the editor
// works out here what to do, so that its result does not depend on widgets
// and a change costs in proportion to the rows it touches: finding the rows
// of a path is one look-up, not a walk over the table.
//
// Row numbers are positions in the current order. Orders are given as
// permutations: order[i] is the old row that ends up at position i.
class EditorRows
{
public:
    // Columns of the editor's table that the rows know (sort keys).
    enum Column {
        FileName = 1,
        Folder,
        Type,
        Size,
        Created,
        Modified,
        Title,
        Artist,
        Album,
        Year,
        Genre,
        Length,
        Bitrate
    };

    // The row of a path that exists now, as the editor shows a new entry.
    static EditorRow fromDisk(const QString &path);

    int count() const { return int(m_rows.size()); }
    const EditorRow &at(int row) const { return m_rows.at(size_t(row)); }
    // The row of an id, -1 when no row has it.
    int rowOfId(quint32 id) const;
    // The rows that hold the path, ascending.
    QList<int> rowsOf(const QString &path) const;
    bool holds(const QString &path) const { return m_idsOfPath.contains(path); }

    // Paths of the rows (all rows when `rows` is empty), in the given order;
    // rows of missing files are left out when `skipMissing`.
    QStringList paths(const QList<int> &rows = {}, bool skipMissing = false) const;
    int countMissing(const QList<int> &rows) const;

    // ---- changing the rows ----
    // Inserts before `at` (clamped to the ends); gives the new rows their
    // ids and returns the first one (the others follow one by one).
    quint32 insert(int at, std::vector<EditorRow> rows);
    // Removes the rows (any order, repeats allowed); the number removed.
    int remove(QList<int> rows);
    void clear();
    // Brings the rows into the order a view shows: `ids` in their new order.
    // Rows whose id is not listed are removed; unknown ids are ignored.
    void setOrder(const QList<quint32> &ids);
    // Reorders by a permutation of all rows (see above); false, and nothing
    // changed, when `order` is no permutation.
    bool permute(const QList<int> &order);
    // Makes the row anew from disk (path, name, status, size, times), keeping
    // its id; its tags are forgotten.
    void refreshFromDisk(int row, const EditorRow &disk);

    // ---- the commands' plans ----
    // The permutation that sorts `rows` (all rows when fewer than two) by a
    // column among themselves: the other rows keep their places, the sorted
    // ones take the places the group held. Text columns sort as the table's
    // text sort does (pinyin aware); values (size, times, length) as numbers;
    // ties keep their order.
    QList<int> sortOrder(int column, bool desc, const QList<int> &rows = {}) const;
    // The permutation that reverses `rows` (all rows when fewer than two)
    // among their own places.
    QList<int> reverseOrder(const QList<int> &rows = {}) const;
    // The rows of missing files; the second and later rows of a path.
    QList<int> missingRows() const;
    QList<int> repeatedRows() const;
    QList<int> rowsWithPathIn(const QSet<QString> &paths) const;

    // Gives every row of the path the tags read from the file, shown or not;
    // the rows changed.
    QList<int> setFacts(const QString &path, const MusicFacts &facts, bool shown = true);
    // The tags read from the file of the path, when a row has them.
    const MusicFacts *factsOf(const QString &path) const;
    // The tags of the path are no longer what the file holds.
    void forgetFacts(const QString &path);
    // One tag field (1 title .. 5 genre) of every row of the path, as written
    // into the file; the rows changed.
    QList<int> setField(const QString &path, int field, const QString &text);
    // A music renamed on disk: every row of `oldPath` now holds `newPath`
    // and its file name; the rows changed.
    QList<int> movePath(const QString &oldPath, const QString &newPath);

    // One file rename a numbering asks for.
    struct Rename
    {
        int row;
        QString from;
        QString to;
    };
    // Number prefixes in row order: with `add` the row at position i gets
    // start + i (zero-padded to `width` digits when `fill`; width 0 means
    // the digits of the row count), without it the old prefix goes. Rows of
    // missing files and of a path met before are skipped (a music renamed
    // once cannot be renamed again from its old name); rows whose name is
    // right already ask for nothing.
    QList<Rename> prefixPlan(bool add, int start, bool fill, int width) const;

    // The text a column shows for a row, and the value of a value column.
    static QString text(const EditorRow &row, int column);
    static double value(const EditorRow &row, int column);
    static bool isValueColumn(int column);

private:
    void rebuildPositions();
    QList<int> allRowsUnlessGroup(const QList<int> &rows) const;

    std::vector<EditorRow> m_rows;
    // id -> position; -1 for ids no longer held.
    std::vector<int> m_rowOfId;
    QHash<QString, QList<quint32>> m_idsOfPath;
    quint32 m_nextId = 1;
};
