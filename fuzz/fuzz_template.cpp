// SPDX-License-Identifier: GPL-3.0-or-later
// The template engine: the input up to its first NUL is a template, the rest
// gives the titles, albums and artists of three musics (split at line feeds).
#include "fuzzsupport.h"
#include "playlistcorrelation.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const qsizetype nul = bytes.indexOf('\0');
    const QString templ = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    const QStringList facts
        = nul < 0 ? QStringList() : QString::fromUtf8(bytes.mid(nul + 1)).split(QLatin1Char('\n'));

    const QStringList musics
        = { QStringLiteral("/media/stick/Music/a.mp3"),
            QStringLiteral("/media/stick/Music/sub/b c.flac"), QStringLiteral("/other/d.wma") };
    const MusicFactsReader reader = [&facts, &musics](const QString &path) {
        MusicFacts f;
        const int i = int(musics.indexOf(path));
        f.readable = i != 1;
        f.title = facts.value(i * 3);
        f.album = facts.value(i * 3 + 1);
        f.artist = facts.value(i * 3 + 2);
        f.length = i * 61.25;
        return f;
    };
    PlaylistCorrelation::createPlaylistContent(musics, templ, QStringLiteral("/media/stick/Lists"),
                                               facts.value(9), QChar(u'\\'), reader);
    PlaylistCorrelation::createPlaylistContent({}, templ, QStringLiteral("/media/stick"), QString(),
                                               QChar(u'/'), reader);
    return 0;
}
