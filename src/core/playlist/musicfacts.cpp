// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicfacts.h"

#include "musicinfocache.h"

MusicFacts readMusicFacts(const QString &path)
{
    return MusicInfoCache::readFacts(path);
}
