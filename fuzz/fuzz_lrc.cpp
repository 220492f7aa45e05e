// SPDX-License-Identifier: GPL-3.0-or-later
// The LRC parser and the lyrics conversions that work on LRC text.
#include "fuzzsupport.h"
#include "lyricsmanager.h"
#include "musiclyrics.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    LyricsManager lyrics(text);
    lyrics.other();
    qsizetype times = 0;
    for (const LyricsRow &row : lyrics.map().rows)
        times += qMax<qsizetype>(1, row.times.size());
    const LyricsDataMap &unfolded = lyrics.expendLyrics_datas();
    // Unfolding makes one row per time and keeps them in time order.
    if (unfolded.rows.size() != times)
        abort();
    for (qsizetype i = 0; i < unfolded.rows.size(); ++i) {
        if (unfolded.rows.at(i).times.size() > 1)
            abort();
        if (i > 0 && unfolded.rows.at(i).time() < unfolded.rows.at(i - 1).time())
            abort();
        LyricsManager::convertTime(unfolded.rows.at(i).time());
    }
    unfolded.keys();
    musicLyrics::getDataFromLrc_mp3(text);
    musicLyrics::getDataFromLrc_wav(text);
    musicLyrics::cleanNotTimeLyrics(text);
    musicLyrics::wmaSyncedFromLrc(text);
    LyricsManager::convertTime(text);
    return 0;
}
