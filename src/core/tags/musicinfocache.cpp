// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicinfocache.h"

#include "filecorrelation.h"
#include "musicinfo.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Entry
{
    qint64 size = -1;
    qint64 mtime = 0; // milliseconds since the epoch
    MusicFacts facts;
};

struct Store
{
    QMutex mutex;
    QHash<QString, Entry> entries;
};

Store &cacheStore()
{
    static Store s;
    return s;
}

// The file's identity for the cache: size and modification time, or false
// when it is no existing file.
bool stamp(const QString &path, qint64 &size, qint64 &mtime)
{
    const QFileInfo info(FileCorrelation::nativePath(path));
    if (!info.isFile())
        return false;
    size = info.size();
    mtime = info.lastModified().toMSecsSinceEpoch();
    return true;
}

} // namespace

MusicFacts MusicInfoCache::readFacts(const QString &path)
{
    musicInfo info(path);
    const MusicObject music = info.openMusic(0);
    if (!music)
        return MusicFacts();
    return factsOf(info, music);
}

MusicFacts MusicInfoCache::factsOf(musicInfo &info, const MusicObject &music)
{
    MusicFacts f;
    if (!music)
        return f;
    f.readable = true;
    f.title = info.getMusic_title(music);
    f.artist = info.getMusic_artist(music);
    f.album = info.getMusic_album(music);
    f.year = info.getMusic_year(music);
    f.genre = info.getMusic_gener(music);
    f.length = info.getMusicLenght(2, music).toDouble();
    f.bitrate = info.getMusicBitrate(music);
    return f;
}

MusicFacts MusicInfoCache::facts(const QString &path)
{
    qint64 size = 0;
    qint64 mtime = 0;
    if (!stamp(path, size, mtime))
        return MusicFacts();
    Store &s = cacheStore();
    {
        QMutexLocker lock(&s.mutex);
        const auto it = s.entries.constFind(FileCorrelation::nativePath(path));
        if (it != s.entries.constEnd() && it->size == size && it->mtime == mtime)
            return it->facts;
    }
    // Read outside the lock: another thread may read the same file meanwhile,
    // which costs time but gives the same facts.
    const MusicFacts f = readFacts(path);
    QMutexLocker lock(&s.mutex);
    s.entries.insert(FileCorrelation::nativePath(path), Entry { size, mtime, f });
    return f;
}

MusicInfoCache::Stamp MusicInfoCache::stampOf(const QString &path)
{
    Stamp st;
    st.valid = stamp(path, st.size, st.mtime);
    return st;
}

void MusicInfoCache::store(const QString &path, const Stamp &st, const MusicFacts &facts)
{
    if (!st.valid)
        return;
    Store &s = cacheStore();
    QMutexLocker lock(&s.mutex);
    s.entries.insert(FileCorrelation::nativePath(path), Entry { st.size, st.mtime, facts });
}

void MusicInfoCache::invalidate(const QString &path)
{
    Store &s = cacheStore();
    QMutexLocker lock(&s.mutex);
    s.entries.remove(FileCorrelation::nativePath(path));
}

void MusicInfoCache::clear()
{
    Store &s = cacheStore();
    QMutexLocker lock(&s.mutex);
    s.entries.clear();
}

int MusicInfoCache::size()
{
    Store &s = cacheStore();
    QMutexLocker lock(&s.mutex);
    return int(s.entries.size());
}
