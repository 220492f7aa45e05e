// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicfacts.h"

#include "musicinfo.h"

MusicFacts readMusicFacts(const QString &path)
{
    MusicFacts facts;
    musicInfo info(path);
    const MusicObject music = info.openMusic(0);
    if (!music)
        return facts;
    facts.readable = true;
    facts.title = info.getMusic_title(music);
    facts.album = info.getMusic_album(music);
    facts.artist = info.getMusic_artist(music);
    facts.length = info.getMusicLenght(2, music).toDouble();
    return facts;
}
