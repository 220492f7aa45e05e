// SPDX-License-Identifier: GPL-3.0-or-later
// The template engine of PlaylistCorrelation: rendering a template for a list
// of musics. Deriving a template from a playlist is each format's work.
#include "playlistcorrelation.h"

#include "filecorrelation.h"
#include "parallel.h"
#include "playlistconstant.h"
#include "playlistformat.h"
#include "playlistpaths.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using PC = PlaylistConstant;

// Lists from twice this many musics are rendered in parts on threads.
constexpr qsizetype kItemsPerThread = 8192;
constexpr int kMaxRenderThreads = 8;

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

// The duration fields of the playlist formats themselves, the seconds of an
// m3u "#EXTINF:" line and a pls "LengthN=" line, are whole seconds: players
// and other readers take "200.5" there as 200 minutes and 5 seconds. Their
// length tags become this marker, which renders as whole seconds; the
// length everywhere else (text exports, totals) keeps its decimal form.
const QString &durationMarker()
{
    static const QString marker = QStringLiteral(u"\uFDD0\uFDD1");
    return marker;
}

QString markDurationFields(const QString &block)
{
    static const QRegularExpression field(
        QStringLiteral("^([ \\t]*(?:#EXTINF:|(?i:Length)(?:\\d+|\\[!Index\\])=)[ \\t]*)"
                       "\\[!(?:Length|Lenght)\\]"),
        QRegularExpression::MultilineOption);
    QString out = block;
    return out.replace(field, QStringLiteral("\\1") + durationMarker());
}

// Whole seconds, truncated as the player shows them; "0" for a music that
// cannot be read.
QString wholeSeconds(bool readable, double length)
{
    if (!readable || !std::isfinite(length) || length <= 0.0 || length >= 9.0e15)
        return QStringLiteral("0");
    return QString::number(qint64(std::trunc(length)));
}

// One stretch of a loop block: literal text, or a tag to be replaced.
struct Segment
{
    qsizetype from = 0;
    qsizetype length = 0;
    int tag = -1; // -1 for literal text, DurationField for a duration field
};

// The pseudo tag of a duration field in the compiled block.
constexpr int DurationField = TagCount;

// The loop block as literal text and tags, when the text outside its tags
// holds no "[". Rendering a music is then one pass over the segments, with
// the same result as the tag-by-tag replacement as long as no value that
// joins the text holds a "[": a tag can then neither form across a value
// and its neighbours nor stand inside a value (tags never overlap, since
// none holds a "[" after its first character). No value otherwise.
std::optional<QList<Segment>> compileBlock(const QString &block,
                                           const std::array<bool, TagCount> &used)
{
    QList<Segment> tags;
    for (int t = 0; t < TagCount; ++t) {
        if (!used[t])
            continue;
        for (const QString &spelling : allSpellings()[t]) {
            for (qsizetype at = block.indexOf(spelling); at >= 0;
                 at = block.indexOf(spelling, at + spelling.size()))
                tags.append({ at, spelling.size(), t });
        }
    }
    const QString &marker = durationMarker();
    for (qsizetype at = block.indexOf(marker); at >= 0;
         at = block.indexOf(marker, at + marker.size()))
        tags.append({ at, marker.size(), DurationField });
    std::sort(tags.begin(), tags.end(),
              [](const Segment &a, const Segment &b) { return a.from < b.from; });
    QList<Segment> out;
    qsizetype from = 0;
    const auto literal = [&](qsizetype to) {
        if (to <= from)
            return true;
        if (QStringView(block).mid(from, to - from).contains(QLatin1Char('[')))
            return false;
        out.append({ from, to - from, -1 });
        return true;
    };
    for (const Segment &tag : std::as_const(tags)) {
        if (!literal(tag.from))
            return std::nullopt;
        out.append(tag);
        from = tag.from + tag.length;
    }
    if (!literal(block.size()))
        return std::nullopt;
    return out;
}

// The fixed parts outside the loop block know only the list as a whole.
QString renderFixed(QString text, const QString &name, int count, double total)
{
    text = replaceTag(std::move(text), Playlist, name);
    text = replaceTag(std::move(text), Count, QString::number(count));
    return replaceTag(std::move(text), Length, PlaylistCorrelation::decimalText(total));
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
                                                   QChar separator, const MusicFactsReader &reader)
{
    return createPlaylistContent(musics, templ, path, name, PlaylistWriting(), separator, reader);
}

QString PlaylistCorrelation::createPlaylistContent(const QStringList &musics, const QString &templ,
                                                   const QString &path, const QString &name,
                                                   const PlaylistWriting &writing, QChar separator,
                                                   const MusicFactsReader &reader)
{
    // Each music's tags are read once per render, however often it stands
    // in the list.
    QHash<QString, MusicFacts> cache;
    const MusicFactsAt factsAt = [&](qsizetype i) -> const MusicFacts & {
        const QString &music = musics.at(i);
        if (cache.isEmpty())
            cache.reserve(musics.size());
        auto it = cache.constFind(music);
        if (it == cache.constEnd())
            it = cache.insert(music, reader ? reader(music) : readMusicFacts(music));
        return it.value();
    };
    return createPlaylistContent(musics, templ, path, name, writing, separator, factsAt);
}

QString PlaylistCorrelation::createPlaylistContent(const QStringList &musics, const QString &templ,
                                                   const QString &path, const QString &name,
                                                   const PlaylistWriting &writing, QChar separator,
                                                   const MusicFactsAt &factsAt)
{
    // The loop block runs from the first start marker (or the start) to just
    // after the first end marker at or after it (or the end).
    qsizetype start = templ.indexOf(PC::STR_LOOP_BEGIN);
    if (start < 0)
        start = 0;
    const qsizetype over = templ.indexOf(PC::STR_LOOP_OVER, start);
    const qsizetype end = over < 0 ? templ.size() : over + PC::STR_LOOP_OVER.size();
    QString block = templ.mid(start, end - start);
    // Relative paths are written with the separator of the playlist being
    // rewritten; a new playlist takes the one the caller gives (backslashes
    // unless the user chose slashes for players that only read those).
    const bool slashes
        = (writing.separator.isNull() ? separator : writing.separator) == QLatin1Char('/');
    // Text put into XML must stay XML: every value is escaped.
    const bool xml = writing.xml || PlaylistFormat::isXmlTemplate(templ);
    const auto text
        = [xml](const QString &value) { return xml ? PlaylistFormat::xmlEscaped(value) : value; };
    block.remove(PC::STR_LOOP_BEGIN);
    block.remove(PC::STR_LOOP_OVER);
    block = markDurationFields(block);
    const bool durationFields = block.contains(durationMarker());
    const QString before = templ.left(start);
    const QString after = templ.mid(end);

    std::array<bool, TagCount> used {};
    for (int t = 0; t < TagCount; ++t)
        used[t] = holdsTag(block, t);
    // The decimal length is worked out only where the block shows it.
    const bool lengthShown = used[Length];
    used[Length] = used[Length] || durationFields;
    // Tags are read only when something shows them; the total length is
    // then the same as when every music is read.
    const bool needFacts = used[Title] || used[Album] || used[Artist] || used[Length]
        || holdsTag(before, Length) || holdsTag(after, Length);

    const int count = int(musics.size());
    const QString countText = QString::number(count);
    const QString shownName = text(name);
    const std::optional<QList<Segment>> compiled = compileBlock(block, used);

    // The tags of each music, asked in list order on this thread (the
    // caller's reader belongs to it); the total length in the same order.
    struct Tags
    {
        QString title;
        QString album;
        QString artist;
        double length = 0.0;
        bool readable = false;
    };
    std::vector<Tags> tags(needFacts ? size_t(count) : 0);
    double total = 0.0;
    if (needFacts) {
        for (int i = 0; i < count; ++i) {
            const MusicFacts &f = factsAt(i);
            Tags &t = tags[size_t(i)];
            if (used[Title])
                t.title = f.title;
            if (used[Album])
                t.album = f.album;
            if (used[Artist])
                t.artist = f.artist;
            t.length = f.length;
            t.readable = f.readable;
            if (f.readable)
                total += f.length;
        }
    }

    // The items of musics [from, to), joined with line feeds.
    const auto renderItems = [&](int from, int to, QString &out) {
        // The base of relative paths and the volume roots, once per part.
        std::optional<FileCorrelation::RelativePaths> relative;
        if (used[Path2])
            relative.emplace(path);
        if (compiled)
            out.reserve(qsizetype(to - from) * (block.size() + 48));
        static const Tags noTags;
        std::array<QString, TagCount + 1> values;
        for (int i = from; i < to; ++i) {
            const QString &music = musics.at(i);
            const Tags &facts = needFacts ? tags[size_t(i)] : noTags;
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
                    value = relative->of(music);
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
                    if (lengthShown)
                        value = facts.readable ? decimalText(facts.length) : QStringLiteral("0");
                    if (durationFields)
                        values[DurationField] = wholeSeconds(facts.readable, facts.length);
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
                values[size_t(t)] = t == Playlist ? shownName : text(value);
            }
            if (i > from)
                out += QLatin1Char('\n');
            // Values from Title on join the text; path values never do. A
            // value that could make up a duration field takes the slow way too.
            bool plain = compiled.has_value();
            for (int t = Path2 + 1; t < TagCount && plain; ++t) {
                const QString &v = values[size_t(t)];
                plain = !used[t]
                    || (!v.contains(QLatin1Char('['))
                        && (!durationFields
                            || (!v.contains(durationMarker().at(0))
                                && !v.contains(durationMarker().at(1)))));
            }
            if (plain) {
                for (const Segment &seg : *compiled) {
                    if (seg.tag < 0)
                        out += QStringView(block).mid(seg.from, seg.length);
                    else
                        out += values[size_t(seg.tag)];
                }
                continue;
            }
            QList<Piece> pieces { { block, false } };
            for (int t = 0; t < TagCount; ++t) {
                if (!used[t])
                    continue;
                if (t == Length && durationFields) {
                    for (Piece &p : pieces) {
                        if (!p.frozen)
                            p.text.replace(durationMarker(), values[DurationField]);
                    }
                }
                replaceInPieces(pieces, t, values[size_t(t)]);
            }
            for (const Piece &p : pieces)
                out += p.text;
        }
    };
    // A long list is rendered in parts on a few threads.
    const int parts = std::min(kMaxRenderThreads, Parallel::partsFor(count, kItemsPerThread));
    QString loop;
    if (parts <= 1) {
        renderItems(0, count, loop);
    } else {
        std::vector<QString> chunks(static_cast<size_t>(parts));
        const int slice = (count + parts - 1) / parts;
        Parallel::run(parts, [&](int part) {
            const int from = std::min(count, part * slice);
            renderItems(from, std::min(count, from + slice), chunks[size_t(part)]);
        });
        qsizetype size = parts;
        for (const QString &c : chunks)
            size += c.size();
        loop.reserve(size);
        for (int part = 0; part < parts; ++part) {
            if (part * slice >= count)
                break;
            if (part > 0)
                loop += QLatin1Char('\n');
            loop += chunks[size_t(part)];
        }
    }
    return (start > 0 ? renderFixed(before, shownName, count, total) : QString()) + loop
        + (end < templ.size() ? renderFixed(after, shownName, count, total) : QString());
}
