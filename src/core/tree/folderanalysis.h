// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainconstant.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The tree the folder analysis writes into. The drive tree's widget and the
// command line's detached tree both implement it, so both run the very same
// analysis. A node is an item of the model; only the model knows its type.
class AnalysisModel
{
public:
    using Node = void *;

    virtual ~AnalysisModel() = default;

    virtual QString path(Node node) const = 0;
    // "-" while the node is not analysed, else the music count as text.
    virtual QString countText(Node node) const = 0;
    virtual void setCountText(Node node, const QString &count) = 0;
    // Null above a drive.
    virtual Node parent(Node node) const = 0;
    virtual QList<Node> children(Node node) const = 0;
    virtual bool isPlaylist(Node node) const = 0;
    // A folder goes after the other children; the model reads a playlist's
    // entry count itself and puts it after the playlists already there.
    virtual Node insertFolder(Node parent, const QString &name, const QString &path) = 0;
    virtual Node insertPlaylist(Node parent, const QString &name, const QString &path) = 0;
    // The number of music files in the folder itself (not below it); called
    // once for every folder the analysis lists.
    virtual void setOwnMusicCount(Node node, int count) = 0;
    // Whether the node itself was listed. A folder above an analysed one (a
    // drive above a favourite path) shows the musics found below it but was
    // not listed, so it can still be analysed. A model that cannot tell
    // takes every counted node as analysed.
    virtual bool isAnalysed(Node node) const { return countText(node) != QLatin1String("-"); }
    virtual void expand(Node) { }

    // Progress of the top level of an analysis; the defaults show nothing.
    virtual void openProgress(int /*maximum*/, const QString & /*message*/) { }
    virtual void setProgress(int /*value*/, const QString & /*message*/) { }
    virtual bool isCancelled() const { return false; }
    virtual void closeProgress() { }
    // Called once per folder read, so a window can stay responsive during a
    // long walk below one top-level entry.
    virtual void keepResponsive() { }
};

// The music-count analysis of folders: each folder is listed once, music
// files are counted by the extension of their name alone, playlists are
// listed as nodes and sub-folders as folder nodes; hidden folders and
// excluded paths are left out. Stateless.
class FolderAnalysis
{
public:
    // Listing-only music formats (the taggable ones are TagConstant's).
    inline static const QStringList &STRS_MUSIC_EXTENSIONS2 = MainConstant::STRS_MUSIC_EXTENSIONS2;
    // A top-level folder of this many entries shows the progress window.
    static constexpr int INT_SHOW_PROGRESS_COUNT = 10;
    inline static const QString STR_NOT_ANALYSED = QStringLiteral("-");

    // Extensions are compared exactly as written: SONG.MP3 is no music
    // file and LIST.M3U no playlist. `name` may also be a whole path (with
    // slashes or backslashes).
    static bool isMusicFile(const QString &name);
    // Whether `extension` (without the dot, as written) is a music format
    // the program lists.
    static bool isMusicExtension(QStringView extension);
    // The music files of `folder` (and of its sub-folders when `sub`), in
    // the file system's form: each folder's files in natural name order
    // before its sub-folders, hidden ones included. A folder reached twice
    // through links is listed once; a missing folder gives none.
    static QStringList musicsInFolder(const QString &folder, bool sub);
    static bool isPlaylistFile(const QString &name);
    // The same on a name's UTF-8 bytes (the extensions are ASCII).
    static bool isMusicFileName(QByteArrayView name);
    static bool isPlaylistFileName(QByteArrayView name);

    // The form in which excluded paths are compared: slash form, lower
    // case, no trailing separator (except for a root alone).
    static QString comparablePath(const QString &path);
    // `excluded` holds entries as stored (any form); empty entries never match.
    static bool isExcluded(const QString &path, const QStringList &excluded);
    // The folder joined with a name by the separator of the folder's form.
    static QString joinPath(const QString &folder, const QString &name);

    // Analyses the folder of `node` to `depth` levels (0 and 1 alike: the
    // folder itself, its sub-folders listed but not entered). With `add` 1
    // playlists are listed at every analysed level, else only at the top.
    // Does nothing when the node was analysed before. A positive total is
    // added to every ancestor's count. Returns the folder's total.
    static int analysisPathMusic(AnalysisModel &model, AnalysisModel::Node node, int depth, int add,
                                 const QStringList &excluded);
};
