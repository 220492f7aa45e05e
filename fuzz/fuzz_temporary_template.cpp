// SPDX-License-Identifier: GPL-3.0-or-later
// Deriving a template from an existing playlist: the first byte picks the
// playlist format, the rest is the file.
#include "fuzzsupport.h"
#include "playlistcorrelation.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const extensions[] = { "m3u", "m3u8", "pls", "wpl" };
    const QString extension = QString::fromLatin1(extensions[data[0] % 4]);
    const QString file = FuzzSupport::writeScratch(QStringLiteral("list.") + extension,
                                                   FuzzSupport::bytes(data + 1, size - 1));
    const MusicFactsReader reader = [](const QString &path) {
        MusicFacts f;
        f.readable = path.size() % 2 == 0;
        f.title = path.right(5);
        f.length = double(path.size());
        return f;
    };
    const QString templ = PlaylistCorrelation::createTemporaryTemplate(file, reader);
    // What a rewrite does with the derived template.
    const auto entries = PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 0);
    PlaylistCorrelation::createPlaylistContent(entries.entries, templ, FuzzSupport::scratchDir(),
                                               QStringLiteral("list"), QChar(u'\\'), reader);
    return 0;
}
