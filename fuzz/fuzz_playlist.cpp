// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist reader of one format (CANTOREL_FUZZ_EXTENSION): the input is
// written as a playlist file and read the ways the windows read it.
#include "fuzzsupport.h"
#include "playlistcorrelation.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString extension = QStringLiteral(CANTOREL_FUZZ_EXTENSION);
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QString file = FuzzSupport::writeScratch(QStringLiteral("list.") + extension, bytes);

    const auto all = PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 3);
    // The positions of missing entries must point into the entry list.
    for (int i = 0; i < all.missing.size(); ++i) {
        if (all.missing.at(i) < 0 || all.missing.at(i) >= all.entries.size())
            abort();
        if (i > 0 && all.missing.at(i) <= all.missing.at(i - 1))
            abort();
    }
    const auto written = PlaylistCorrelation::getMusicsListFromPlaylist(file, 0, 0);
    if (written.entries.size() != all.entries.size())
        abort();
    PlaylistCorrelation::getMusicCountFromPlaylist(file);
    PlaylistCorrelation::getPlaylistName(file);
    PlaylistCorrelation::entriesFromText(QString::fromUtf8(bytes), extension);
    return 0;
}
