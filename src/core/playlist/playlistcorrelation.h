// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicfacts.h"
#include "playlistformat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Playlist files: finding the music entries of m3u, m3u8, pls and wpl files,
// resolving and checking them, counting them, the WPL title, the stored
// template of a format, merging and moving playlists; and the template
// engine that writes a playlist's text from a list of musics and derives a
// template from an existing playlist file.
//
// All operations are static and keep no state. Failures are results (empty
// lists, empty text, false) plus a console line.
class PlaylistCorrelation
{
public:
    // The entries of a playlist in file order; `missing` holds the 0-based
    // positions (ascending) of the entries whose file is missing, and is
    // filled for range 3 only.
    struct PlaylistMusics
    {
        QStringList entries;
        QList<int> missing;
        // Why the playlist was not read (a file too large to be read whole);
        // empty when it was.
        QString refusal;
    };

    // What merging gives: the merged text, and with save 1 whether it was
    // written over the target.
    struct MergeResult
    {
        QString text;
        bool saved = false;
        // Why nothing was merged (a playlist that could not be read); empty
        // otherwise.
        QString refusal;
        QString error; // why saving failed
    };

    // mode 0: entries as written, 1: resolved full paths. range 0: all
    // entries, 1: valid only, 2: missing only, 3: all plus the positions of
    // the missing ones. Validity is judged on the resolved path.
    static PlaylistMusics getMusicsListFromPlaylist(const QString &file, int mode = 0,
                                                    int range = 0);
    // Number of entries; no music file is touched. 0 unless the extension,
    // as written, is one of the four lower-case playlist extensions. A file
    // too large to be read whole is counted piece by piece.
    static int getMusicCountFromPlaylist(const QString &file);
    // The title of a WPL playlist; empty for other files.
    static QString getPlaylistName(const QString &file);
    // The stored template of `extension` with the lowest id; empty when
    // there is none.
    static QString getPlaylistTemplate(const QString &extension);
    // The template a new playlist of a format is written with: the stored
    // one, else the format's built-in default; empty for an extension no
    // format knows.
    static QString formatTemplate(const QString &extension);

    // Appends the entries of `append` to `original`, keeping the target's
    // format and fixed text. save 1 also writes the text over the target.
    // `separator` is the one relative paths take when the target's entries
    // show none (see createPlaylistContent).
    static MergeResult mergePlaylists(const QString &original, const QString &append,
                                      QChar separator, int save = 0);
    // Writes the playlist into the folder `path` with its relative entries
    // recomputed. No value when `path` is the playlist's own folder (nothing
    // is written), else whether writing succeeded; `error` receives the
    // reason of a failure. The old file stays. `separator` as for
    // mergePlaylists.
    static std::optional<bool> movePlaylists(const QString &playlist, const QString &path,
                                             QChar separator, QString *error = nullptr);

    // Renders `templ` for the musics: `path` is the base folder of relative
    // paths, `name` the playlist name, `separator` ('\\' or '/') the
    // separator relative paths ("[!Path2]") are written with. An empty
    // `reader` reads tags with readMusicFacts. Each music's tags are read at
    // most once per render.
    static QString createPlaylistContent(const QStringList &musics, const QString &templ,
                                         const QString &path, const QString &name, QChar separator,
                                         const MusicFactsReader &reader = MusicFactsReader());
    // The same with the writing rules of the playlist being written (its
    // separator; XML escaping, which an XML template always gets). A writing
    // that names no separator (a new playlist) takes `separator`.
    static QString createPlaylistContent(const QStringList &musics, const QString &templ,
                                         const QString &path, const QString &name,
                                         const PlaylistWriting &writing, QChar separator,
                                         const MusicFactsReader &reader = MusicFactsReader());
    // The same with the facts of the music at each position given by
    // `factsAt`, asked once per position in list order (and only when the
    // template shows tags): the caller sees that each music is read once.
    static QString createPlaylistContent(const QStringList &musics, const QString &templ,
                                         const QString &path, const QString &name,
                                         const PlaylistWriting &writing, QChar separator,
                                         const MusicFactsAt &factsAt);
    // Derives a template from an existing playlist file so that a rewritten
    // file keeps its format and fixed text. Empty for an empty file.
    static QString createTemporaryTemplate(const QString &file,
                                           const MusicFactsReader &reader = MusicFactsReader());
    // The derived template with the writing rules of the file's entries.
    static PlaylistTemplate derivedTemplate(const QString &file,
                                            const MusicFactsReader &reader = MusicFactsReader());
    // The template an existing playlist is rewritten with: the one derived
    // from the file, else (an empty file) the template of its format.
    static PlaylistTemplate rewriteTemplate(const QString &file,
                                            const MusicFactsReader &reader = MusicFactsReader());
    // The writing rules for (re)writing `file`: those of its entries when
    // it exists, else those of a new playlist of its format.
    static PlaylistWriting writingOf(const QString &file);

    // The entries of a playlist text by the rules of `extension` (lower
    // case; m3u8 reads as m3u); empty for any other extension.
    static QStringList entriesFromText(const QString &text, const QString &extension);
    // The shortest decimal text that reads back as the same double, with at
    // least one digit after the point (200.5, 0.0).
    static QString decimalText(double value);
};
