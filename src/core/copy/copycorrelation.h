// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Copying the music files of a playlist to a target folder, either all into
// that folder or keeping their folder layout relative to the playlist.
//
// Each file is written under a temporary name in its target folder and
// renamed when complete (FileCorrelation::copyFileWithDirs), so a copy that
// breaks off never leaves a half-written file under the real name.
class CopyCorrelation
{
public:
    // One playlist entry, in playlist order.
    struct Music
    {
        int position = 0; // in the playlist, from 0
        QString path; // resolved full path
        QString fileName; // with extension
        QString folder; // the folder part of the path
        bool checked = true;
    };

    // Every entry of the playlist as a full path, missing ones included.
    static QList<Music> readMusics(const QString &playlist);
    // Folder and file name of a full path (either separator).
    static Music splitMusic(const QString &path);

    // Where `music` goes. Keeping the layout, the music's folder relative to
    // the playlist's folder is kept below the target, and each ".." step
    // above the playlist's folder climbs one folder above the target. Empty
    // when the music is not to be copied: it lies on another volume (it
    // would be its own target), or its steps would climb above the target's
    // volume (`refused` is then set: that is reported, not passed over).
    static QString targetPath(const QString &music, const QString &playlistFolder,
                              const QString &target, bool keepLayout, bool *refused = nullptr);
    // `path` with " 2" put before its extension.
    static QString withTwo(const QString &path);

    // Why a music was not copied, or copied under another name.
    struct Note
    {
        enum Kind {
            Missing, // not there or not a file: passed over
            OwnTarget, // on another volume or already at its target: passed over
            LeavesVolume, // its ".." steps climb off the target's volume: refused
            Failed, // reading or writing failed (full or read-only drive ...)
            Renamed, // copied, under a free name: its own was taken in this run
        };
        Kind kind = Failed;
        QString music;
        QString target;
        QString reason;
    };

    // One copy run. Two musics of one run never end as one file: a music
    // whose target an earlier one of the run took is written under the
    // first free name with " 2" before the extension (" 2 2" ...). The same
    // music listed twice is copied once. `copied` counts the files really
    // written. Before the first copy into a folder, the temporary files of
    // an earlier copy that was broken off are removed from it. Once the
    // target's folder lies on another volume than when the run began (the
    // stick was pulled), nothing more is written.
    class Run
    {
    public:
        Run(const QString &playlistFolder, const QString &target, bool keepLayout);
        // Copies one music; false when it was passed over, refused or the
        // copy failed (see notes()).
        bool copy(const QString &music);
        int copied() const { return int(m_written.size()); }
        const QList<Note> &notes() const { return m_notes; }
        // A refused music or a failed write: the run did not do all it should.
        bool hasFailures() const;

    private:
        bool note(Note::Kind kind, const QString &music, const QString &target,
                  const QString &reason);

        QString m_playlistFolder;
        QString m_target;
        bool m_keepLayout;
        QString m_volume; // the target's volume when the run began
        QHash<QString, QString> m_written; // compared target -> source
        QSet<QString> m_cleaned; // folders freed of leftovers
        QList<Note> m_notes;
    };
};
