// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
        QString path;     // resolved full path
        QString fileName; // with extension
        QString folder;   // the folder part of the path
        bool checked = true;
    };

    // Every entry of the playlist as a full path, missing ones included.
    static QList<Music> readMusics(const QString &playlist);
    // Folder and file name of a full path (either separator).
    static Music splitMusic(const QString &path);

    // Where `music` goes. Keeping the layout, the music's folder relative to
    // the playlist's folder is kept below the target; steps above the
    // playlist's folder ("..") are dropped, so nothing is ever written
    // outside the target. Empty when the music is not to be copied: it lies
    // on another volume (it would be its own target).
    static QString targetPath(const QString &music, const QString &playlistFolder,
                              const QString &target, bool keepLayout);

    // One copy run. `copied` counts the distinct files this run has written
    // into the target: a music whose target an earlier one of the run
    // already took replaces that file and does not count twice.
    class Run
    {
    public:
        Run(const QString &playlistFolder, const QString &target, bool keepLayout);
        // Copies one music; false when it was passed over (missing, not
        // readable, its own target, on another volume) or the copy failed.
        bool copy(const QString &music);
        int copied() const { return int(m_written.size()); }

    private:
        QString m_playlistFolder;
        QString m_target;
        bool m_keepLayout;
        QSet<QString> m_written;
    };
};
