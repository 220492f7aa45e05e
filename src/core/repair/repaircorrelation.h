// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The files below a start folder, listed once for a whole search run.
//
// The walk is depth-first: a folder's files first, then each sub-folder in
// turn, names in code-point order within a folder, so the result does not
// depend on the order a file system happens to return. Folders that cannot
// be listed are skipped. A folder reached through a symbolic link is entered
// only when it was not entered before, so a link back up the tree cannot
// make the walk loop.
class MusicListing
{
public:
    struct File
    {
        QString path; // full native path
        QString name; // file name without extension
        QString extension; // lower case, without the dot
        int nameIndex = 0; // index into the distinct names
    };

    // Called now and then during the walk; returning false stops it (the
    // listing then holds what was found so far and is not complete).
    using KeepGoing = std::function<bool()>;

    MusicListing();
    ~MusicListing();
    MusicListing(MusicListing &&) noexcept;
    MusicListing &operator=(MusicListing &&) noexcept;

    static MusicListing listFolder(const QString &start, const KeepGoing &keepGoing = KeepGoing());

    const QList<File> &files() const { return m_files; }
    bool isComplete() const { return m_complete; }
    // Folders (the start included) that could not be listed.
    int unreadableFolders() const { return m_unreadable; }

private:
    friend class RepairCorrelation;
    struct Names;

    QList<File> m_files;
    std::unique_ptr<Names> m_names;
    bool m_complete = true;
    int m_unreadable = 0;
};

// Matching missing playlist entries against files, and writing repaired
// paths back into a playlist's own text. Stateless.
class RepairCorrelation
{
public:
    struct Candidate
    {
        QString path; // relative to the playlist's folder, or full on another volume
        QString fullPath; // native full path
        double similarity = 0.0;
    };

    // The start of a playlist entry in the file's text and its length.
    struct EntrySpan
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    // The candidates of one entry: every listed file whose name (without
    // extension) has a similarity of at least percent / 100 with the
    // entry's name, with the entry's extension only when `lockFormat`,
    // highest similarity first and equal ones in walk order. The
    // similarity is StringCorrelation::getTextSimilarity(entry name, file
    // name); files that cannot reach the threshold are passed over by cheap
    // upper bounds of that ratio without changing the result.
    static QList<Candidate> findMusic(const MusicListing &listing, const QString &entry,
                                      const QString &playlistFolder, int percent, bool lockFormat);
    // findMusic for each of `entries`, on every core; the lists in the order
    // of the entries, each exactly what findMusic gives.
    static QList<QList<Candidate>> findMusics(const MusicListing &listing,
                                              const QStringList &entries,
                                              const QString &playlistFolder, int percent,
                                              bool lockFormat);

    // Name without extension and lower-cased extension of a path's last
    // component, by text alone (either separator; a leading dot makes the
    // whole name an extension).
    static QPair<QString, QString> splitName(const QString &path);

    // Where each entry stands in a playlist's text, by the reader's rules
    // for `extension` (m3u, m3u8, pls, wpl), in file order.
    static QList<EntrySpan> entrySpans(const QString &text, const QString &extension);

    // The text with the entries at the given positions replaced by the
    // given paths (in the separator the file's entries use, escaped as the
    // format writes values) and every other character left as it is. False
    // when a position does not name an entry of the text.
    static bool replaceEntries(QString &text, const QString &extension,
                               const QList<QPair<int, QString>> &pairs);
};
