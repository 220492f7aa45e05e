// SPDX-License-Identifier: GPL-3.0-or-later
// The template engine of PlaylistCorrelation: rendering a template for a list
// of musics, and deriving a template from an existing playlist file.
#include "playlistcorrelation.h"

#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "playlistconstant.h"
#include "playlistpaths.h"

#include <QHash>

#include <array>
#include <charconv>
#include <cmath>

namespace {

using PC = PlaylistConstant;

enum Tag {
    FileName,
    ExtName,
    Path,
    Path2,
    Title,
    Album,
    Artist,
    Length,
    Size,
    Index,
    Playlist,
    Count,
    TagCount
};

// Every spelling of a tag: the two misspelt forms of the stored default rows
// are the same tags as Artist and Length.
QStringList spellings(int tag)
{
    QStringList s { PC::LIST_REPLACE_TAGS.at(tag) };
    if (tag == Artist)
        s << PC::STR_TAG_ARTIST_ALIAS;
    else if (tag == Length)
        s << PC::STR_TAG_LENGTH_ALIAS;
    return s;
}

const std::array<QStringList, TagCount> &allSpellings()
{
    static const std::array<QStringList, TagCount> all = [] {
        std::array<QStringList, TagCount> a;
        for (int t = 0; t < TagCount; ++t)
            a[t] = spellings(t);
        return a;
    }();
    return all;
}

bool holdsTag(const QString &text, int tag)
{
    for (const QString &s : allSpellings()[tag]) {
        if (text.contains(s))
            return true;
    }
    return false;
}

QString replaceTag(QString text, int tag, const QString &value)
{
    for (const QString &s : allSpellings()[tag])
        text.replace(s, value);
    return text;
}

// One item of the loop block under construction. Path values are frozen:
// the tags after them are never looked for inside them, so a file named
// "Best [!Index].mp3" keeps its name in the playlist. Other values join the
// growing text and take part in the later replacements.
struct Piece
{
    QString text;
    bool frozen = false;
};

void replaceInPieces(QList<Piece> &pieces, int tag, const QString &value)
{
    if (tag > Path2) {
        for (Piece &p : pieces) {
            if (!p.frozen)
                p.text = replaceTag(std::move(p.text), tag, value);
        }
        return;
    }
    for (const QString &spelling : allSpellings()[tag]) {
        QList<Piece> next;
        next.reserve(pieces.size() + 2);
        for (Piece &p : pieces) {
            if (p.frozen || !p.text.contains(spelling)) {
                next.append(std::move(p));
                continue;
            }
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = p.text.indexOf(spelling, from);
                if (at < 0)
                    break;
                next.append({ p.text.mid(from, at - from), false });
                next.append({ value, true });
                from = at + spelling.size();
            }
            next.append({ p.text.mid(from), false });
        }
        pieces = std::move(next);
    }
}

// The fixed parts outside the loop block know only the list as a whole.
QString renderFixed(QString text, const QString &name, int count, double total)
{
    text = replaceTag(std::move(text), Playlist, name);
    text = replaceTag(std::move(text), Count, QString::number(count));
    return replaceTag(std::move(text), Length, PlaylistCorrelation::decimalText(total));
}

// Line view helpers for the derivation rules, which work line by line.
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), from);
        if (nl < 0) {
            lines.append(text.mid(from));
            return lines;
        }
        lines.append(text.mid(from, nl - from));
        from = nl + 1;
    }
}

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
QString extendedM3uTemplate(const QString &text, const QString &file,
                            const MusicFactsReader &reader)
{
    const QList<QStringView> lines = splitLines(text);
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
            = PlaylistPaths::resolveEntry(entry, PlaylistPaths::folderOf(file), &exists);
        if (exists) {
            const MusicFacts facts = reader ? reader(music) : readMusicFacts(music);
            const std::array<std::pair<QString, int>, 3> fields {
                { { facts.title, Title }, { facts.album, Album }, { facts.artist, Artist } }
            };
            for (const auto &[value, tag] : fields) {
                if (!value.isEmpty())
                    info.replace(value, PC::LIST_REPLACE_TAGS.at(tag));
            }
        }
        return QStringLiteral("#EXTM3U\n") + PC::STR_LOOP_BEGIN + QStringLiteral("#EXTINF:")
            + PC::LIST_REPLACE_TAGS.at(Length) + QLatin1Char(',') + info + QLatin1Char('\n')
            + PC::LIST_REPLACE_TAGS.at(Path);
    }
    return QString();
}

// First "<open>" and the last "</close>" after it, across lines, letter case
// ignored: [start, end) or start -1.
std::pair<qsizetype, qsizetype> outerStretch(const QString &text, QLatin1String open,
                                             QLatin1String close)
{
    const qsizetype start = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0)
        return { -1, -1 };
    const qsizetype last = text.lastIndexOf(close, -1, Qt::CaseInsensitive);
    if (last < start + open.size())
        return { -1, -1 };
    return { start, last + close.size() };
}

// Whether `element` holds name = "<name>" (spaces around "=" and the quotes
// optional, letter case ignored).
bool metaHasName(QStringView element, const QString &name)
{
    static const QLatin1String nameWord("name");
    for (qsizetype at = element.indexOf(nameWord, 0, Qt::CaseInsensitive); at >= 0;
         at = element.indexOf(nameWord, at + 1, Qt::CaseInsensitive)) {
        qsizetype i = at + nameWord.size();
        if (i < element.size() && element.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= element.size() || element.at(i) != QLatin1Char('='))
            continue;
        ++i;
        if (i < element.size() && element.at(i) == QLatin1Char(' '))
            ++i;
        if (i < element.size()
            && (element.at(i) == QLatin1Char('"') || element.at(i) == QLatin1Char('\'')))
            ++i;
        if (element.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The first content attribute (content = "..." or '...') of `element`
// becomes content="<value>"; an element without one stays as it is.
void replaceContent(QString &element, const QString &value)
{
    static const QLatin1String contentWord("content");
    for (qsizetype at = element.indexOf(contentWord, 0, Qt::CaseInsensitive); at >= 0;
         at = element.indexOf(contentWord, at + 1, Qt::CaseInsensitive)) {
        qsizetype i = at + contentWord.size();
        if (i < element.size() && element.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= element.size() || element.at(i) != QLatin1Char('='))
            continue;
        ++i;
        if (i < element.size() && element.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= element.size()
            || (element.at(i) != QLatin1Char('"') && element.at(i) != QLatin1Char('\'')))
            continue;
        qsizetype close = i + 1;
        while (close < element.size() && element.at(close) != QLatin1Char('"')
               && element.at(close) != QLatin1Char('\''))
            ++close;
        if (close >= element.size())
            continue;
        element.replace(at, close + 1 - at, QStringLiteral("content=\"%1\"").arg(value));
        return;
    }
}

// In the first meta element named `name` (from "<meta " to the next ">" on
// the same line), the content attribute becomes content="<value>". Each
// element is judged on its own, so on a file written as one long line the
// neighbouring meta elements keep their contents.
void replaceMetaContent(QString &text, const QString &name, const QString &value)
{
    static const QLatin1String metaOpen("<meta ");
    qsizetype from = 0;
    for (;;) {
        qsizetype start = text.indexOf(metaOpen, from, Qt::CaseInsensitive);
        if (start < 0)
            return;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), start);
        if (gt < 0)
            return;
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl >= 0 && nl < gt) {
            from = nl + 1;
            continue;
        }
        // "<meta <meta name=...>": the element is the innermost opening.
        for (qsizetype inner = text.indexOf(metaOpen, start + 1, Qt::CaseInsensitive);
             inner >= 0 && inner < gt;
             inner = text.indexOf(metaOpen, inner + 1, Qt::CaseInsensitive))
            start = inner;
        const QStringView element = QStringView(text).mid(start, gt + 1 - start);
        if (metaHasName(element, name)) {
            QString changed = element.toString();
            replaceContent(changed, value);
            text.replace(start, gt + 1 - start, changed);
            return;
        }
        from = gt + 1;
    }
}

// Every title element becomes "<title>[!Playlist]</title>".
QString replaceTitles(const QString &text)
{
    static const QLatin1String open("<title>");
    static const QLatin1String close("</title>");
    const QString replacement = open + PC::LIST_REPLACE_TAGS.at(Playlist) + close;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from, Qt::CaseInsensitive);
        const qsizetype end
            = start < 0 ? -1 : text.indexOf(close, start + open.size(), Qt::CaseInsensitive);
        if (end < 0)
            break;
        out += QStringView(text).mid(from, start - from);
        out += replacement;
        from = end + close.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString wplTemplate(const QString &text)
{
    auto [start, end] = outerStretch(text, QLatin1String("<seq>"), QLatin1String("</seq>"));
    if (start < 0)
        std::tie(start, end)
            = outerStretch(text, QLatin1String("<body>"), QLatin1String("</body>"));
    if (start < 0)
        return PlaylistPaths::fallbackTemplate(QStringLiteral("wpl"));
    QString t = text.left(start) + QStringLiteral("    <seq>\n") + PC::STR_LOOP_BEGIN
        + QStringLiteral("<media src=\"") + PC::LIST_REPLACE_TAGS.at(Path2) + QStringLiteral("\"/>")
        + PC::STR_LOOP_OVER + QStringLiteral("\n    </seq>") + text.mid(end);
    replaceMetaContent(t, QStringLiteral("TotalDuration"), PC::LIST_REPLACE_TAGS.at(Length));
    replaceMetaContent(t, QStringLiteral("ItemCount"), PC::LIST_REPLACE_TAGS.at(Count));
    return replaceTitles(t);
}

} // namespace

QString PlaylistCorrelation::decimalText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return QStringLiteral("0.0");
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString PlaylistCorrelation::createPlaylistContent(const QStringList &musics, const QString &templ,
                                                   const QString &path, const QString &name,
                                                   const MusicFactsReader &reader)
{
    // The loop block runs from the first start marker (or the start) to just
    // after the first end marker at or after it (or the end).
    qsizetype start = templ.indexOf(PC::STR_LOOP_BEGIN);
    if (start < 0)
        start = 0;
    const qsizetype over = templ.indexOf(PC::STR_LOOP_OVER, start);
    const qsizetype end = over < 0 ? templ.size() : over + PC::STR_LOOP_OVER.size();
    QString block = templ.mid(start, end - start);
    // Relative paths are written with backslashes unless the user chose
    // slashes for players that only read those.
    const bool slashes = DataBaseCorrelation::getSetting(Setting::PathSeparator) == QLatin1String("/");
    block.remove(PC::STR_LOOP_BEGIN);
    block.remove(PC::STR_LOOP_OVER);
    const QString before = templ.left(start);
    const QString after = templ.mid(end);

    std::array<bool, TagCount> used {};
    for (int t = 0; t < TagCount; ++t)
        used[t] = holdsTag(block, t);
    // Tags are read only when something shows them; the total length is
    // then the same as when every music is read.
    const bool needFacts = used[Title] || used[Album] || used[Artist] || used[Length]
        || holdsTag(before, Length) || holdsTag(after, Length);

    const int count = int(musics.size());
    const QString countText = QString::number(count);
    QHash<QString, MusicFacts> factsCache;
    double total = 0.0;
    QString loop;
    for (int i = 0; i < count; ++i) {
        const QString &music = musics.at(i);
        MusicFacts facts;
        if (needFacts) {
            auto it = factsCache.constFind(music);
            if (it == factsCache.constEnd())
                it = factsCache.insert(music, reader ? reader(music) : readMusicFacts(music));
            facts = it.value();
            if (facts.readable)
                total += facts.length;
        }
        QList<Piece> pieces { { block, false } };
        for (int t = 0; t < TagCount; ++t) {
            if (!used[t])
                continue;
            QString value;
            switch (t) {
            case FileName:
                value = PlaylistPaths::baseName(music);
                break;
            case ExtName:
                value = PlaylistPaths::lowerExtension(music);
                break;
            case Path:
                value = music;
                break;
            case Path2:
                value = FileCorrelation::getRelativePath(music, path);
                if (slashes)
                    value.replace(QLatin1Char('\\'), QLatin1Char('/'));
                break;
            case Title:
                value = facts.title;
                break;
            case Album:
                value = facts.album;
                break;
            case Artist:
                value = facts.artist;
                break;
            case Length:
                value = facts.readable ? decimalText(facts.length) : QStringLiteral("0");
                break;
            case Size:
                value = QString::number(PlaylistPaths::fileSize(music));
                break;
            case Index:
                value = QString::number(i + 1);
                break;
            case Playlist:
                value = name;
                break;
            case Count:
                value = countText;
                break;
            }
            replaceInPieces(pieces, t, value);
        }
        if (i > 0)
            loop += QLatin1Char('\n');
        for (const Piece &p : pieces)
            loop += p.text;
    }
    return (start > 0 ? renderFixed(before, name, count, total) : QString()) + loop
        + (end < templ.size() ? renderFixed(after, name, count, total) : QString());
}

QString PlaylistCorrelation::createTemporaryTemplate(const QString &file,
                                                     const MusicFactsReader &reader)
{
    const QString text = FileCorrelation::readTextFile(PlaylistPaths::nativeOf(file));
    if (text.isEmpty())
        return QString();
    const QString ext = PlaylistPaths::lowerExtension(file);
    if (ext.startsWith(QLatin1String("m3u"))) {
        if (!text.contains(QLatin1String("#EXTM3U"), Qt::CaseInsensitive))
            return PC::LIST_REPLACE_TAGS.at(Path2);
        const QString t = extendedM3uTemplate(text, file, reader);
        // Without an #EXTINF line and a music after it there is nothing to
        // generalise: keep the header, one relative path per music.
        return t.isEmpty()
            ? QStringLiteral("#EXTM3U\n") + PC::STR_LOOP_BEGIN + PC::LIST_REPLACE_TAGS.at(Path2)
            : t;
    }
    if (ext == QLatin1String("wpl"))
        return wplTemplate(text);
    if (ext == QLatin1String("pls"))
        return PlaylistPaths::fallbackTemplate(ext);
    return text;
}
