// SPDX-License-Identifier: GPL-3.0-or-later
// The template engine of PlaylistCorrelation: rendering a template for a list
// of musics. Deriving a template from a playlist is each format's work.
#include "playlistcorrelation.h"

#include "filecorrelation.h"
#include "playlistconstant.h"
#include "playlistformat.h"
#include "playlistpaths.h"

#include <QHash>
#include <QRegularExpression>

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
QString wholeSeconds(const MusicFacts &facts)
{
    if (!facts.readable || !std::isfinite(facts.length) || facts.length <= 0.0
        || facts.length >= 9.0e15)
        return QStringLiteral("0");
    return QString::number(qint64(std::trunc(facts.length)));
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
    used[Length] = used[Length] || durationFields;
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
                if (durationFields) {
                    const QString whole = wholeSeconds(facts);
                    for (Piece &p : pieces) {
                        if (!p.frozen)
                            p.text.replace(durationMarker(), whole);
                    }
                }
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
            replaceInPieces(pieces, t, text(value));
        }
        if (i > 0)
            loop += QLatin1Char('\n');
        for (const Piece &p : pieces)
            loop += p.text;
    }
    const QString shownName = text(name);
    return (start > 0 ? renderFixed(before, shownName, count, total) : QString()) + loop
        + (end < templ.size() ? renderFixed(after, shownName, count, total) : QString());
}
