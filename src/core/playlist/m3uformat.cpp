// SPDX-License-Identifier: GPL-3.0-or-later
#include "m3uformat.h"

#include "playlistconstant.h"
#include "playlistpaths.h"

#include <array>

namespace {

using PC = PlaylistConstant;

// "#EXTINF:" followed by one or more of "-", digits and "." and a comma;
// gives the position just after the comma, or -1.
qsizetype extinfInfoStart(QStringView line)
{
    static const QLatin1String head("#EXTINF:");
    if (!line.startsWith(head, Qt::CaseInsensitive))
        return -1;
    qsizetype i = head.size();
    const qsizetype first = i;
    while (i < line.size()
           && (line.at(i).isDigit() || line.at(i) == QLatin1Char('-')
               || line.at(i) == QLatin1Char('.')))
        ++i;
    if (i == first || i >= line.size() || line.at(i) != QLatin1Char(','))
        return -1;
    return i + 1;
}

QString chopCarriageReturn(QStringView s)
{
    if (s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s.toString();
}

// Template of an extended m3u; empty when the file has no #EXTINF line with
// a music path after it.
QString extendedTemplate(const QString &text, const QString &file, const QString &pathTag,
                         const MusicFactsReader &reader)
{
    QList<QStringView> lines;
    PlaylistFormat::forEachLine(text, [&](qsizetype, QStringView line) { lines.append(line); });
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const qsizetype at = extinfInfoStart(lines.at(n));
        if (at < 0)
            continue;
        QString info = chopCarriageReturn(lines.at(n).mid(at));
        // The first music path is the first non-blank text after the line.
        QString entry;
        for (qsizetype m = n + 1; m < lines.size() && entry.isEmpty(); ++m)
            entry = lines.at(m).trimmed().toString();
        if (entry.isEmpty())
            return QString();
        bool exists = false;
        const QString music
            = PlaylistFormat::resolveEntry(entry, PlaylistPaths::folderOf(file), &exists);
        if (exists) {
            const MusicFacts facts = reader ? reader(music) : readMusicFacts(music);
            const std::array<std::pair<QString, int>, 3> fields {
                { { facts.title, 4 }, { facts.album, 5 }, { facts.artist, 6 } }
            };
            for (const auto &[value, tag] : fields) {
                if (!value.isEmpty())
                    info.replace(value, PC::LIST_REPLACE_TAGS.at(tag));
            }
        }
        // Text that names nothing of the first music's tags would be
        // written on every entry: each entry shows its own file name instead.
        if (!info.contains(QLatin1String("[!")))
            info = PC::LIST_REPLACE_TAGS.at(0);
        return QStringLiteral("#EXTM3U\n") + PC::STR_LOOP_BEGIN + QStringLiteral("#EXTINF:")
            + PC::LIST_REPLACE_TAGS.at(7) + QLatin1Char(',') + info + QLatin1Char('\n') + pathTag;
    }
    return QString();
}

} // namespace

QStringList M3uFormat::extensions() const
{
    return { QStringLiteral("m3u"), QStringLiteral("m3u8") };
}

void M3uFormat::scan(QStringView text, const EntryFound &found) const
{
    forEachLine(text, [&](qsizetype at, QStringView line) {
        qsizetype i = 0;
        while (i < line.size() && line.at(i).isSpace())
            ++i;
        if (i < line.size() && line.at(i) != QLatin1Char('#'))
            reportTrimmed(found, at, line);
    });
}

QString M3uFormat::derivedTemplate(const QString &text, const QString &file,
                                   const QList<PlaylistEntry> &entries,
                                   const MusicFactsReader &reader) const
{
    if (text.isEmpty())
        return QString();
    const QString path = pathTag(entries);
    if (!text.contains(QLatin1String("#EXTM3U"), Qt::CaseInsensitive))
        return path;
    const QString t = extendedTemplate(text, file, path, reader);
    // Without an #EXTINF line and a music after it there is nothing to
    // generalise: keep the header, one path per music.
    return t.isEmpty() ? QStringLiteral("#EXTM3U\n") + PC::STR_LOOP_BEGIN + path : t;
}
