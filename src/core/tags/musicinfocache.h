// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicfile.h"

#include <QString>

class musicInfo;

// The tag facts of one music as the editor shows and renders them: the five
// text fields, the play length and the bit rate text.
struct MusicTagFacts
{
    // False when the file could not be opened as music; texts are then empty
    // and the length 0.
    bool readable = false;
    QString title;
    QString artist;
    QString album;
    QString year;
    QString genre;
    double length = 0.0; // seconds
    QString bitrate;     // "320 KB"
};

// A process-wide cache of MusicTagFacts keyed by path, file size and
// modification time, so that rendering a playlist again after every edit does
// not open every music file again. An entry whose file changed size or time
// is read afresh; tag writes of this program call invalidate() as well,
// because a file system with a coarse clock (FAT keeps two seconds) may show
// an unchanged time after a quick rewrite of the same size.
//
// Safe to use from several threads (the editor's background readers fill it).
class MusicInfoCache
{
public:
    // The cached facts when the file is unchanged; otherwise reads them with
    // one open of the file and stores them. A missing file gives unreadable
    // facts and is not stored.
    static MusicTagFacts facts(const QString &path);
    // Stores facts read elsewhere for the file as it is now.
    static void store(const QString &path, const MusicTagFacts &facts);
    // Reads the facts from the file itself, without the cache.
    static MusicTagFacts readFacts(const QString &path);
    // The facts of a music already opened for reading.
    static MusicTagFacts factsOf(musicInfo &info, const MusicObject &music);
    static void invalidate(const QString &path);
    static void clear();
    static int size();
};
