// SPDX-License-Identifier: GPL-3.0-or-later
#include "wplformat.h"

#include "playlistconstant.h"

namespace {

using PC = PlaylistConstant;

// The quoted src value of a media element's text (standing at `offset`), up
// to the matching quote; false when there is none (an unquoted value is not
// an entry).
bool quotedSource(QStringView element, qsizetype offset, const PlaylistFormat::EntryFound &found)
{
    static const QLatin1String src("src=");
    bool noQuote[2] = { false, false }; // ' and ", once known to be missing
    for (qsizetype at = element.indexOf(src, 0, Qt::CaseInsensitive); at >= 0;
         at = element.indexOf(src, at + 1, Qt::CaseInsensitive)) {
        const qsizetype q = at + src.size();
        if (q >= element.size())
            return false;
        const QChar quote = element.at(q);
        const int kind = quote == QLatin1Char('\'') ? 0 : quote == QLatin1Char('"') ? 1 : -1;
        if (kind < 0 || noQuote[kind])
            continue;
        const qsizetype close = element.indexOf(quote, q + 1);
        if (close < 0) {
            noQuote[kind] = true;
            continue;
        }
        PlaylistFormat::reportTrimmed(found, offset + q + 1, element.mid(q + 1, close - q - 1));
        return true;
    }
    return false;
}

// The white space that stands before `at` on its line when nothing else
// does; null when other text stands before it.
QString indentBefore(const QString &text, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && (text.at(i - 1) == QLatin1Char(' ') || text.at(i - 1) == QLatin1Char('\t')))
        --i;
    if (i > 0 && text.at(i - 1) != QLatin1Char('\n'))
        return QString();
    return text.mid(i, at - i);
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

// Where the value of the attribute `word` that starts at `at` begins: after
// "word", an optional space, "=" and an optional space. -1 when `at` starts
// no such attribute.
qsizetype valueStart(QStringView element, qsizetype at, QLatin1String word)
{
    qsizetype i = at + word.size();
    if (i < element.size() && element.at(i) == QLatin1Char(' '))
        ++i;
    if (i >= element.size() || element.at(i) != QLatin1Char('='))
        return -1;
    ++i;
    if (i < element.size() && element.at(i) == QLatin1Char(' '))
        ++i;
    return i;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Whether `element` holds name = "<name>" (spaces around "=" and the quotes
// optional, letter case ignored).
bool metaHasName(QStringView element, const QString &name)
{
    static const QLatin1String nameWord("name");
    for (qsizetype at = element.indexOf(nameWord, 0, Qt::CaseInsensitive); at >= 0;
         at = element.indexOf(nameWord, at + 1, Qt::CaseInsensitive)) {
        qsizetype i = valueStart(element, at, nameWord);
        if (i < 0)
            continue;
        if (i < element.size() && isQuote(element.at(i)))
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
        const qsizetype i = valueStart(element, at, contentWord);
        if (i < 0 || i >= element.size() || !isQuote(element.at(i)))
            continue;
        qsizetype close = i + 1;
        while (close < element.size() && !isQuote(element.at(close)))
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
    const QString replacement = open + PC::LIST_REPLACE_TAGS.at(10) + close;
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

} // namespace

QStringList WplFormat::extensions() const
{
    return { QStringLiteral("wpl") };
}

// Every "<media" followed by spaces and "src=" on one line; the element ends
// at the first ">" after it.
void WplFormat::scan(QStringView text, const EntryFound &found) const
{
    static const QLatin1String media("<media");
    static const QLatin1String src("src=");
    forEachLine(text, [&](qsizetype lineAt, QStringView line) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = line.indexOf(media, from, Qt::CaseInsensitive);
            if (at < 0)
                return;
            qsizetype i = at + media.size();
            const qsizetype spaces = i;
            while (i < line.size() && line.at(i) == QLatin1Char(' '))
                ++i;
            if (i == spaces || !line.mid(i, src.size()).startsWith(src, Qt::CaseInsensitive)) {
                from = at + 1;
                continue;
            }
            const qsizetype gt = line.indexOf(QLatin1Char('>'), i + src.size());
            if (gt < 0)
                return; // no element can end on this line any more
            quotedSource(line.mid(at, gt + 1 - at), lineAt + at, found);
            from = gt + 1;
        }
    });
}

QString WplFormat::decodeEntry(QStringView raw) const
{
    return xmlDecoded(raw);
}

QString WplFormat::encodeEntry(const QString &path) const
{
    return xmlEscaped(path);
}

PlaylistWriting WplFormat::writing() const
{
    PlaylistWriting w;
    w.xml = true;
    return w;
}

QString WplFormat::derivedTemplate(const QString &text, const QString &,
                                   const QList<PlaylistEntry> &entries,
                                   const MusicFactsReader &) const
{
    if (text.isEmpty())
        return QString();
    const QString media
        = QStringLiteral("<media src=\"") + pathTag(entries) + QStringLiteral("\"/>");
    QString t;
    auto [start, end] = outerStretch(text, QLatin1String("<seq>"), QLatin1String("</seq>"));
    if (start >= 0) {
        // The seq element stays where it stands, with the indentation of
        // its first media element and of its end tag.
        const qsizetype firstMedia
            = text.indexOf(QLatin1String("<media"), start, Qt::CaseInsensitive);
        QString mediaIndent;
        const QString seqIndent = indentBefore(text, start);
        if (firstMedia >= 0 && firstMedia < end)
            mediaIndent = indentBefore(text, firstMedia);
        else if (!seqIndent.isNull())
            mediaIndent = seqIndent + QStringLiteral("    ");
        const qsizetype close = end - int(sizeof("</seq>") - 1);
        QString closeIndent = indentBefore(text, close);
        if (closeIndent.isNull())
            closeIndent = seqIndent;
        t = text.left(start) + QStringLiteral("<seq>\n") + PC::STR_LOOP_BEGIN + mediaIndent + media
            + PC::STR_LOOP_OVER + QLatin1Char('\n') + closeIndent + QStringLiteral("</seq>")
            + text.mid(end);
    } else {
        std::tie(start, end)
            = outerStretch(text, QLatin1String("<body>"), QLatin1String("</body>"));
        if (start < 0)
            return builtinTemplate();
        t = text.left(start) + QStringLiteral("    <seq>\n") + PC::STR_LOOP_BEGIN + media
            + PC::STR_LOOP_OVER + QStringLiteral("\n    </seq>") + text.mid(end);
    }
    replaceMetaContent(t, QStringLiteral("TotalDuration"), PC::LIST_REPLACE_TAGS.at(7));
    replaceMetaContent(t, QStringLiteral("ItemCount"), PC::LIST_REPLACE_TAGS.at(11));
    return replaceTitles(t);
}
