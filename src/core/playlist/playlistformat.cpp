// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistformat.h"

#include "databaseconstant.h"
#include "filecorrelation.h"
#include "m3uformat.h"
#include "playlistpaths.h"
#include "plsformat.h"
#include "textexportformat.h"
#include "wplformat.h"

#include <QUrl>

QString PlaylistFormat::builtinTemplate(const QString &extension) const
{
    const QString ext = extensions().contains(extension) ? extension : extensions().value(0);
    for (const DataBaseConstant::TemplateRow &row : DataBaseConstant::defaultTemplates()) {
        if (row.extension == ext)
            return row.content;
    }
    return QString();
}

QList<PlaylistEntry> PlaylistFormat::entries(QStringView text) const
{
    QList<PlaylistEntry> out;
    scan(text, [&](QStringView raw, qsizetype start) {
        out.append({ decodeEntry(raw), start, raw.size() });
    });
    return out;
}

QStringList PlaylistFormat::entryTexts(QStringView text) const
{
    QStringList out;
    scan(text, [&](QStringView raw, qsizetype) { out.append(decodeEntry(raw)); });
    return out;
}

PlaylistWriting PlaylistFormat::writingOf(const QList<PlaylistEntry> &entries) const
{
    PlaylistWriting w = writing();
    w.separator = separatorOf(entries);
    return w;
}

const PlaylistFormat *PlaylistFormat::forExtension(const QString &extension)
{
    for (const PlaylistFormat *f : all()) {
        if (f->extensions().contains(extension))
            return f;
    }
    return nullptr;
}

QList<const PlaylistFormat *> PlaylistFormat::all()
{
    static const M3uFormat m3u;
    static const WplFormat wpl;
    static const PlsFormat pls;
    static const TextExportFormat text;
    return { &m3u, &wpl, &pls, &text };
}

QString PlaylistFormat::pathOfFileUri(QStringView entry)
{
    if (!entry.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QString();
    const QUrl url = QUrl::fromEncoded(entry.toUtf8(), QUrl::TolerantMode);
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    QString path = url.toLocalFile();
    // file:///E:/Music/a.mp3 names a Windows drive.
    if (path.size() > 3 && path.at(0) == QLatin1Char('/') && path.at(2) == QLatin1Char(':')
        && path.at(1).isLetter())
        path.remove(0, 1);
    return path;
}

QString PlaylistFormat::resolveEntry(const QString &entry, const QString &folder, bool *exists)
{
    const QString uriPath = pathOfFileUri(entry);
    return PlaylistPaths::resolveEntry(uriPath.isEmpty() ? entry : uriPath, folder, exists);
}

QString PlaylistFormat::pathTag(const QList<PlaylistEntry> &entries)
{
    bool allFull = !entries.isEmpty();
    for (const PlaylistEntry &e : entries) {
        if (!FileCorrelation::isFullPath(e.text) && pathOfFileUri(e.text).isEmpty()) {
            allFull = false;
            break;
        }
    }
    return allFull ? QStringLiteral("[!Path]") : QStringLiteral("[!Path2]");
}

QChar PlaylistFormat::separatorOf(const QList<PlaylistEntry> &entries)
{
    // Relative entries are what the separator setting governs; a full path
    // decides only when no relative entry holds a separator.
    QChar fromFull;
    for (const PlaylistEntry &e : entries) {
        if (!pathOfFileUri(e.text).isEmpty()) {
            if (fromFull.isNull())
                fromFull = QLatin1Char('/');
            continue;
        }
        const qsizetype slash = e.text.indexOf(QLatin1Char('/'));
        const qsizetype back = e.text.indexOf(QLatin1Char('\\'));
        if (slash < 0 && back < 0)
            continue;
        const QChar used
            = back < 0 || (slash >= 0 && slash < back) ? QLatin1Char('/') : QLatin1Char('\\');
        if (!FileCorrelation::isFullPath(e.text))
            return used;
        if (fromFull.isNull())
            fromFull = used;
    }
    return fromFull;
}

bool PlaylistFormat::isXmlTemplate(const QString &templ)
{
    QStringView t(templ);
    if (t.startsWith(QChar(0xFEFF)))
        t = t.mid(1);
    t = t.trimmed();
    return t.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("<?wpl"), Qt::CaseInsensitive);
}

QString PlaylistFormat::xmlEscaped(const QString &text)
{
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('"') || c == QLatin1Char('\''))
            break;
    }
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString PlaylistFormat::xmlDecoded(QStringView text)
{
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    static const struct
    {
        QLatin1String name;
        char16_t value;
    } named[] = { { QLatin1String("amp"), u'&' },
                  { QLatin1String("lt"), u'<' },
                  { QLatin1String("gt"), u'>' },
                  { QLatin1String("quot"), u'"' },
                  { QLatin1String("apos"), u'\'' } };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const qsizetype semi = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (semi < 0 || semi - i > 10) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = text.mid(i + 1, semi - i - 1);
        bool done = false;
        for (const auto &n : named) {
            if (name == n.name) {
                out += QChar(n.value);
                done = true;
                break;
            }
        }
        if (!done && name.size() > 1 && name.front() == QLatin1Char('#')) {
            bool ok = false;
            const uint code = name.size() > 2
                    && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
                ? name.mid(2).toUInt(&ok, 16)
                : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t cp = code;
                out += QString::fromUcs4(&cp, 1);
                done = true;
            }
        }
        if (!done) {
            out += c;
            ++i;
            continue;
        }
        i = semi + 1;
    }
    return out;
}

void PlaylistFormat::reportTrimmed(const EntryFound &found, qsizetype offset, QStringView value)
{
    qsizetype s = 0;
    qsizetype e = value.size();
    while (s < e && value.at(s).isSpace())
        ++s;
    while (e > s && value.at(e - 1).isSpace())
        --e;
    if (s < e)
        found(value.mid(s, e - s), offset + s);
}
