// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of WMA synchronised-lyrics records (WM/Lyrics_Synchronised).
#include "fuzzsupport.h"
#include "musiclyrics.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString lrc = musicLyrics::lrcFromWmaSynced(FuzzSupport::bytes(data, size));
    // The encoder reads what the decoder writes (the lyrics bar saves it back).
    const QByteArray again = musicLyrics::wmaSyncedFromLrc(lrc);
    musicLyrics::lrcFromWmaSynced(again);
    return 0;
}
