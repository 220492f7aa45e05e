// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistcorrelation.h"

#include "databaseconstant.h"
#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "playlistconstant.h"
#include "playlistpaths.h"

#include <QDebug>

#include <filesystem>
#include <system_error>

namespace {

// The entry rules are applied by hand, line by line, with every search
// moving forward only: a hostile file (a 1 MB line of "<media src=") costs
// linear time, never a backtracking pattern.

template<typename F> void forEachLine(QStringView text, F &&f)
{
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype nl = text.indexOf(QLatin1Char('\n'), from);
        if (nl < 0)
            nl = text.size();
        f(text.mid(from, nl - from));
        from = nl + 1;
    }
}

void addEntry(QStringList &entries, QStringView value)
{
    const QStringView t = value.trimmed();
    if (!t.isEmpty())
        entries.append(t.toString());
}

// m3u and m3u8: every line that does not begin with "#".
void m3uEntries(QStringView text, QStringList &entries)
{
    forEachLine(text, [&](QStringView line) {
        if (!line.isEmpty() && line.front() != QLatin1Char('#'))
            addEntry(entries, line);
    });
}

// pls: every line "File" + digits + "=", in any letter case, in file order.
void plsEntries(QStringView text, QStringList &entries)
{
    static const QLatin1String file("file");
    forEachLine(text, [&](QStringView line) {
        if (!line.startsWith(file, Qt::CaseInsensitive))
            return;
        qsizetype i = file.size();
        while (i < line.size() && line.at(i).isDigit())
            ++i;
        if (i == file.size() || i >= line.size() || line.at(i) != QLatin1Char('='))
            return;
        addEntry(entries, line.mid(i + 1));
    });
}

// The quoted src value of a media element's text, up to the matching quote;
// false when there is none (an unquoted value is not an entry).
bool quotedSource(QStringView element, QStringView &value)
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
        value = element.mid(q + 1, close - q - 1);
        return true;
    }
    return false;
}

// wpl: every "<media" followed by spaces and "src=" on one line; the element
// ends at the first ">" after it. Character references stay as written.
void wplEntries(QStringView text, QStringList &entries)
{
    static const QLatin1String media("<media");
    static const QLatin1String src("src=");
    forEachLine(text, [&](QStringView line) {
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
            QStringView value;
            if (quotedSource(line.mid(at, gt + 1 - at), value))
                addEntry(entries, value);
            from = gt + 1;
        }
    });
}

QString playlistText(const QString &file)
{
    return FileCorrelation::readTextFile(PlaylistPaths::nativeOf(file));
}

// The template a rewritten playlist is rendered with: the one derived from
// the file itself, or for an empty file (which gives no template) the stored
// template of its format, else the built-in one, so that the entries to be
// written are never dropped.
QString rewriteTemplate(const QString &file)
{
    QString templ = PlaylistCorrelation::createTemporaryTemplate(file);
    if (templ.isEmpty())
        templ = PlaylistCorrelation::getPlaylistTemplate(PlaylistPaths::lowerExtension(file));
    if (templ.isEmpty())
        templ = PlaylistPaths::fallbackTemplate(PlaylistPaths::lowerExtension(file));
    return templ;
}

// The folder text as the move compares it: backslash form, a bare drive
// with its backslash, no trailing separator otherwise.
QString comparableFolder(QString folder)
{
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('\\'))
           && !(folder.size() == 3 && folder.at(1) == QLatin1Char(':')))
        folder.chop(1);
    if (folder.size() == 2 && folder.at(1) == QLatin1Char(':'))
        folder += QLatin1Char('\\');
    return folder;
}

bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(std::filesystem::path(a.toStdU16String()),
                                                  std::filesystem::path(b.toStdU16String()), ec);
    return !ec && same;
}

} // namespace

QStringList PlaylistCorrelation::entriesFromText(const QString &text, const QString &extension)
{
    QStringList entries;
    if (extension == QLatin1String("m3u") || extension == QLatin1String("m3u8"))
        m3uEntries(text, entries);
    else if (extension == QLatin1String("pls"))
        plsEntries(text, entries);
    else if (extension == QLatin1String("wpl"))
        wplEntries(text, entries);
    return entries;
}

PlaylistCorrelation::PlaylistMusics
PlaylistCorrelation::getMusicsListFromPlaylist(const QString &file, int mode, int range)
{
    PlaylistMusics result;
    const QString ext = PlaylistPaths::lowerExtension(file);
    if (!PlaylistConstant::STRS_PLAYLIST_EXTENSIONS.contains(ext))
        return result;
    const QStringList entries = entriesFromText(playlistText(file), ext);
    const QString folder = PlaylistPaths::folderOf(file);
    result.entries.reserve(entries.size());
    for (const QString &entry : entries) {
        // Mode 0 with every entry wanted needs no file system at all.
        if (mode == 0 && range == 0) {
            result.entries.append(entry);
            continue;
        }
        bool valid = false;
        const QString full = PlaylistPaths::resolveEntry(entry, folder, &valid);
        const QString &shown = mode == 1 ? full : entry;
        switch (range) {
        case 1:
            if (valid)
                result.entries.append(shown);
            break;
        case 2:
            if (!valid)
                result.entries.append(shown);
            break;
        case 3:
            if (!valid)
                result.missing.append(int(result.entries.size()));
            result.entries.append(shown);
            break;
        default:
            result.entries.append(shown);
            break;
        }
    }
    return result;
}

int PlaylistCorrelation::getMusicCountFromPlaylist(const QString &file)
{
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : file.mid(dot + 1);
    if (ext.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('\\'))
        || !PlaylistConstant::STRS_PLAYLIST_EXTENSIONS.contains(ext))
        return 0;
    return int(entriesFromText(playlistText(file), ext).size());
}

QString PlaylistCorrelation::getPlaylistName(const QString &file)
{
    if (PlaylistPaths::lowerExtension(file) != QLatin1String("wpl"))
        return QString();
    static const QLatin1String open("<title>");
    static const QLatin1String close("</title>");
    const QString text = playlistText(file);
    const qsizetype start = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    const qsizetype end = text.indexOf(close, start + open.size(), Qt::CaseInsensitive);
    if (end < 0)
        return QString();
    return text.mid(start + open.size(), end - start - open.size());
}

QString PlaylistCorrelation::getPlaylistTemplate(const QString &extension)
{
    const SqlRows rows = DataBaseCorrelation::getDatabFromSQL(
        QStringLiteral("SELECT content FROM %1 WHERE extension = ? ORDER BY id LIMIT 1")
            .arg(DataBaseConstant::STR_CODE_TABLE),
        { extension });
    if (rows.isEmpty() || rows.first().isEmpty())
        return QString();
    return rows.first().first().toString();
}

PlaylistCorrelation::MergeResult
PlaylistCorrelation::mergePlaylists(const QString &original, const QString &append, int save)
{
    MergeResult result;
    QStringList musics = getMusicsListFromPlaylist(original, 1, 0).entries;
    musics += getMusicsListFromPlaylist(append, 1, 0).entries;
    result.text
        = createPlaylistContent(musics, rewriteTemplate(original),
                                PlaylistPaths::folderOf(original), getPlaylistName(original));
    if (save == 1) {
        result.saved
            = FileCorrelation::saveTextFile(PlaylistPaths::nativeOf(original), result.text);
        if (!result.saved)
            qWarning().noquote() << "mergePlaylists: could not write" << original;
    }
    return result;
}

std::optional<bool> PlaylistCorrelation::movePlaylists(const QString &playlist, const QString &path)
{
    const QString source = PlaylistPaths::nativeOf(playlist);
    const QString sourceFolder = PlaylistPaths::folderOf(playlist);
    const QString target = PlaylistPaths::nativeOf(
        FileCorrelation::getFullPath(PlaylistPaths::baseName(playlist), path));
    // The same folder written another way (a trailing separator, another
    // letter case on a stick, a link) must not count as another folder: the
    // caller deletes the source after a successful move.
    if (comparableFolder(sourceFolder) == comparableFolder(path) || sameFile(source, target))
        return std::nullopt;
    const QStringList musics = getMusicsListFromPlaylist(playlist, 1, 0).entries;
    QString templ = createTemporaryTemplate(playlist);
    if (templ.isEmpty() && !musics.isEmpty())
        templ = rewriteTemplate(playlist);
    const QString text = createPlaylistContent(musics, templ, path, getPlaylistName(playlist));
    if (!FileCorrelation::saveTextFile(target, text)) {
        qWarning().noquote() << "movePlaylists: could not write" << target;
        return false;
    }
    return true;
}
