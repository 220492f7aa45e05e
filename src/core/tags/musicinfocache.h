// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicfacts.h"
#include "musicfile.h"

#include <QString>

class musicInfo;

// A process-wide cache of MusicFacts keyed by path, file size and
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
    static MusicFacts facts(const QString &path);
    // What identifies one state of a file for the cache: its size and
    // modification time; `valid` is false when the path is no existing file.
    struct Stamp
    {
        bool valid = false;
        qint64 size = -1;
        qint64 mtime = 0; // milliseconds since the epoch
    };
    static Stamp stampOf(const QString &path);
    // Stores facts read elsewhere under the stamp taken before they were
    // read: a file that changes during the read then no longer matches its
    // entry and is read again, rather than keeping its old facts.
    static void store(const QString &path, const Stamp &stamp, const MusicFacts &facts);
    // Reads the facts from the file itself, without the cache.
    static MusicFacts readFacts(const QString &path);
    // The facts of a music already opened for reading.
    static MusicFacts factsOf(musicInfo &info, const MusicObject &music);
    static void invalidate(const QString &path);
    static void clear();
    static int size();
};
