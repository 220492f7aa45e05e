// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistcorrelation.h"

#include "databaseconstant.h"
#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "parallel.h"
#include "playlistconstant.h"
#include "playlistformat.h"
#include "playlistpaths.h"
#include "regularfile.h"
#include "textcodec.h"
#include "volumeroots.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace {

// Above this size a playlist is not read whole: counting streams through it
// and reading its entries is refused, so memory stays in proportion to what
// a usable playlist holds.
constexpr qint64 kWholeReadLimit = qint64(64) << 20;

QString tooLargeReason(const QString &file, qint64 size)
{
    return QStringLiteral("playlist too large to read: %1 (%2 MiB; at most %3 MiB)")
        .arg(file)
        .arg(size >> 20)
        .arg(kWholeReadLimit >> 20);
}

// The text of a playlist; empty with a reason when the file is too large
// to be read whole.
QString playlistText(const QString &file, QString *refusal = nullptr)
{
    const QString native = PlaylistPaths::nativeOf(file);
    const qint64 size = QFileInfo(native).size();
    if (size > kWholeReadLimit) {
        const QString reason = tooLargeReason(file, size);
        if (refusal)
            *refusal = reason; // the caller reports it
        else
            qWarning().noquote() << reason;
        return QString();
    }
    return FileCorrelation::readTextFile(native);
}

// Line ends of a piece of text as readTextFile leaves them: CR LF and a
// lone CR become LF.
void toLineFeeds(QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return;
    QChar *to = text.data();
    const QChar *from = to;
    const QChar *const end = from + text.size();
    while (from < end) {
        if (*from == QLatin1Char('\r')) {
            *to++ = QLatin1Char('\n');
            if (from + 1 < end && from[1] == QLatin1Char('\n'))
                ++from;
        } else {
            *to++ = *from;
        }
        ++from;
    }
    text.truncate(to - text.constData());
}

// Counts the entries of a large playlist piece by piece, each piece ending
// at a line end, so memory stays at a few pieces whatever the file's size.
// -1 when the file cannot be read or holds a line longer than a piece may
// grow.
qint64 streamedCount(const QString &file, const PlaylistFormat &format)
{
    QFile f(PlaylistPaths::nativeOf(file));
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "playlist: cannot read" << file << f.errorString();
        return -1;
    }
    constexpr qint64 piece = qint64(1) << 20;
    QByteArray bytes = f.read(piece);
    QString code = TextCodec::detect(bytes);
    if (code.isEmpty())
        code = QStringLiteral("UTF-8");
    // Wide encodings are decoded with a decoder that keeps its state across
    // pieces; in every other supported encoding a 0x0A byte is a line end.
    const bool wide = code.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive)
        || code.startsWith(QLatin1String("UTF-32"), Qt::CaseInsensitive);
    std::optional<QStringDecoder> decoder;
    if (wide) {
        const auto known = QStringConverter::encodingForName(code.toLatin1().constData());
        decoder.emplace(known.value_or(QStringConverter::Utf16));
    }
    qint64 count = 0;
    bool first = true;
    QString pending;
    const auto scanText = [&](QString text) {
        if (first && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        first = false;
        toLineFeeds(text);
        format.scan(text, [&](QStringView, qsizetype) { ++count; });
    };
    QByteArray carry;
    for (;;) {
        const bool atEnd = bytes.isEmpty();
        if (wide) {
            pending += (*decoder)(bytes);
            const qsizetype nl
                = atEnd ? pending.size() - 1 : pending.lastIndexOf(QLatin1Char('\n'));
            if (nl >= 0) {
                scanText(pending.left(nl + 1));
                pending.remove(0, nl + 1);
            }
            if (pending.size() > kWholeReadLimit)
                return -1;
        } else {
            carry += bytes;
            const qsizetype nl = atEnd ? carry.size() - 1 : carry.lastIndexOf('\n');
            if (nl >= 0) {
                const QByteArray part = carry.left(nl + 1);
                carry.remove(0, nl + 1);
                bool ok = false;
                QString text = TextCodec::decode(part, code, &ok);
                if (!ok)
                    text = TextCodec::decodeUtf8Lenient(part);
                scanText(std::move(text));
            }
            if (carry.size() > kWholeReadLimit)
                return -1;
        }
        if (atEnd)
            break;
        bytes = f.read(piece);
        if (f.error() != QFileDevice::NoError) {
            qWarning().noquote() << "playlist: cannot read" << file << f.errorString();
            return -1;
        }
    }
    return count;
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

// Resolves the entries of one playlist against its folder. The folder is
// split once; a plain relative entry below a POSIX folder and a POSIX full
// path are then resolved without any pattern, with the result getFullPath
// gives. Every other entry goes the general way.
class EntryResolver
{
public:
    explicit EntryResolver(const QString &folder)
        : m_folder(folder)
    {
        if (!FileCorrelation::isPosixFullPath(folder) || folder.contains(QLatin1Char('\\')))
            return;
        m_fast = true;
        const QString root = VolumeRoots::rootOf(folder);
        const QString rest = folder.mid(root == QLatin1String("/") ? 1 : root.size() + 1);
        const QStringList base = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The base with 0, 1, 2, ... folders taken off its end by "..".
        for (qsizetype keep = base.size(); keep >= 0; --keep) {
            const QString joined = base.mid(0, keep).join(QLatin1Char('/'));
            if (root == QLatin1String("/"))
                m_prefixes.append(QLatin1Char('/') + joined);
            else
                m_prefixes.append(joined.isEmpty() ? root : root + QLatin1Char('/') + joined);
        }
    }

    // The full path of an entry, which may be handed as a view of the
    // playlist's text (the general way needs it as a string). `state` is 1
    // for an existing file, 0 for a missing one and -1 when the path is yet
    // to be tested (with isRegular), which the caller may do in bulk.
    QString resolve(QStringView entry, signed char *state) const
    {
        if (m_fast && !entry.isEmpty() && !entry.contains(QLatin1Char(':'))) {
            const QChar first = entry.front();
            if (first == QLatin1Char('/')) {
                if ((entry.size() == 1 || entry.at(1) != QLatin1Char('/'))
                    && !entry.contains(QLatin1Char('\\'))) {
                    *state = -1;
                    return entry.toString();
                }
            } else if (first != QLatin1Char('\\')) {
                *state = -1;
                return joined(entry);
            }
        }
        bool exists = false;
        QString full = PlaylistFormat::resolveEntry(entry.toString(), m_folder, &exists);
        *state = exists ? 1 : 0;
        return full;
    }

    // Whether a native path names a regular file; a short ASCII name is
    // encoded on the stack, not into a new array per entry.
    static bool isRegular(QStringView path)
    {
        char name[1024];
        if (path.size() >= qsizetype(sizeof(name)))
            return isRegularFile(path.toString());
        char *to = name;
        for (const QChar c : path) {
            const char16_t u = c.unicode();
            if (u == 0 || u >= 0x80)
                return isRegularFile(path.toString());
            *to++ = char(u);
        }
        *to = '\0';
        struct stat st;
        return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
    }

private:
    // The relative entry joined to the folder: leading "." and ".." applied
    // to the folder (".." stops at the volume root), either separator.
    QString joined(QStringView entry) const
    {
        QVarLengthArray<QStringView, 16> parts;
        qsizetype from = 0;
        for (qsizetype i = 0; i <= entry.size(); ++i) {
            if (i == entry.size() || entry.at(i) == QLatin1Char('/')
                || entry.at(i) == QLatin1Char('\\')) {
                if (i > from)
                    parts.append(entry.mid(from, i - from));
                from = i + 1;
            }
        }
        qsizetype up = 0;
        qsizetype skip = 0;
        for (; skip < parts.size(); ++skip) {
            if (parts[skip] == QLatin1String(".."))
                up = std::min<qsizetype>(up + 1, m_prefixes.size() - 1);
            else if (parts[skip] != QLatin1String("."))
                break;
        }
        const QString &prefix = m_prefixes.at(up);
        QString out;
        out.reserve(prefix.size() + entry.size() + 1);
        out += prefix;
        for (qsizetype i = skip; i < parts.size(); ++i) {
            if (!out.endsWith(QLatin1Char('/')))
                out += QLatin1Char('/');
            out += parts[i];
        }
        return out;
    }

    QString m_folder;
    bool m_fast = false;
    QStringList m_prefixes;
};

// Tests the paths whose state is -1. A long playlist's paths are tested on
// several threads: the test is one system call each, and the kernel answers
// them side by side; every thread writes only its own slice of `state`.
void testExistence(const QStringList &paths, std::vector<signed char> &state)
{
    const size_t n = state.size();
    const auto work = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (state[i] < 0)
                state[i] = EntryResolver::isRegular(paths.at(qsizetype(i))) ? 1 : 0;
        }
    };
    constexpr size_t perThread = 4096;
    const size_t threads = std::min<size_t>(size_t(std::max(1, QThread::idealThreadCount())),
                                            std::min<size_t>(8, n / perThread));
    if (threads < 2) {
        work(0, n);
        return;
    }
    std::vector<std::unique_ptr<Parallel::Thread>> pool;
    pool.reserve(threads - 1);
    const size_t slice = (n + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t) {
        const size_t from = std::min(n, t * slice);
        const size_t to = std::min(n, (t + 1) * slice);
        pool.push_back(std::make_unique<Parallel::Thread>([&work, from, to] { work(from, to); }));
        pool.back()->start();
    }
    work(0, std::min(n, slice));
    for (const std::unique_ptr<Parallel::Thread> &t : pool)
        t->join();
}

} // namespace

QStringList PlaylistCorrelation::entriesFromText(const QString &text, const QString &extension)
{
    const PlaylistFormat *format = PlaylistFormat::forExtension(extension);
    return format ? format->entryTexts(text) : QStringList();
}

PlaylistCorrelation::PlaylistMusics
PlaylistCorrelation::getMusicsListFromPlaylist(const QString &file, int mode, int range)
{
    PlaylistMusics result;
    const QString ext = PlaylistPaths::lowerExtension(file);
    if (!PlaylistConstant::STRS_PLAYLIST_EXTENSIONS.contains(ext))
        return result;
    const PlaylistFormat *format = PlaylistFormat::forExtension(ext);
    const QString text = playlistText(file, &result.refusal);
    const EntryResolver resolver(PlaylistPaths::folderOf(file));
    const bool decodes = format->decodesEntries();
    // Mode 0 with every entry wanted needs no file system at all.
    if (mode == 0 && range == 0) {
        format->scan(text, [&](QStringView raw, qsizetype) {
            result.entries.append(format->decodeEntry(raw));
        });
        return result;
    }
    QStringList written; // the entries as written, for mode 0
    QStringList full;
    std::vector<signed char> state;
    format->scan(text, [&](QStringView raw, qsizetype) {
        signed char s = 0;
        if (decodes || mode == 0) {
            QString entry = format->decodeEntry(raw);
            full.append(resolver.resolve(entry, &s));
            if (mode == 0)
                written.append(std::move(entry));
        } else {
            full.append(resolver.resolve(raw, &s));
        }
        state.push_back(s);
    });
    testExistence(full, state);
    const QStringList &shown = mode == 1 ? full : written;
    result.entries.reserve(range == 1 || range == 2 ? 0 : shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool valid = state[size_t(i)] == 1;
        switch (range) {
        case 1:
            if (valid)
                result.entries.append(shown.at(i));
            break;
        case 2:
            if (!valid)
                result.entries.append(shown.at(i));
            break;
        case 3:
            if (!valid)
                result.missing.append(int(i));
            result.entries.append(shown.at(i));
            break;
        default:
            result.entries.append(shown.at(i));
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
    const PlaylistFormat *format = PlaylistFormat::forExtension(ext);
    if (QFileInfo(PlaylistPaths::nativeOf(file)).size() > kWholeReadLimit) {
        const qint64 n = streamedCount(file, *format);
        if (n < 0)
            qWarning().noquote() << "playlist: cannot count" << file;
        return int(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
    }
    qsizetype n = 0;
    format->scan(playlistText(file), [&](QStringView, qsizetype) { ++n; });
    return int(n);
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
    // The title is XML text; the engine escapes it again when it writes it.
    return PlaylistFormat::xmlDecoded(
        QStringView(text).mid(start + open.size(), end - start - open.size()));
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

QString PlaylistCorrelation::formatTemplate(const QString &extension)
{
    const QString stored = getPlaylistTemplate(extension);
    if (!stored.isEmpty())
        return stored;
    const PlaylistFormat *format = PlaylistFormat::forExtension(extension);
    return format ? format->builtinTemplate(extension) : QString();
}

PlaylistTemplate PlaylistCorrelation::derivedTemplate(const QString &file,
                                                      const MusicFactsReader &reader)
{
    PlaylistTemplate t;
    const QString text = playlistText(file);
    if (text.isEmpty())
        return t;
    const PlaylistFormat *format
        = PlaylistFormat::forExtension(PlaylistPaths::lowerExtension(file));
    if (!format) {
        t.text = text;
        return t;
    }
    const QList<PlaylistEntry> entries = format->entries(text);
    t.text = format->derivedTemplate(text, file, entries, reader);
    t.writing = format->writingOf(entries);
    return t;
}

QString PlaylistCorrelation::createTemporaryTemplate(const QString &file,
                                                     const MusicFactsReader &reader)
{
    return derivedTemplate(file, reader).text;
}

PlaylistTemplate PlaylistCorrelation::rewriteTemplate(const QString &file,
                                                      const MusicFactsReader &reader)
{
    PlaylistTemplate t = derivedTemplate(file, reader);
    if (t.text.isEmpty()) {
        // An empty file gives no template: its format's template stands in,
        // so that the entries to be written are never dropped.
        const QString ext = PlaylistPaths::lowerExtension(file);
        t.text = formatTemplate(ext);
        if (const PlaylistFormat *format = PlaylistFormat::forExtension(ext))
            t.writing = format->writing();
    }
    return t;
}

PlaylistWriting PlaylistCorrelation::writingOf(const QString &file)
{
    const PlaylistFormat *format
        = PlaylistFormat::forExtension(PlaylistPaths::lowerExtension(file));
    if (!format)
        return PlaylistWriting();
    if (!QFileInfo(PlaylistPaths::nativeOf(file)).isFile())
        return format->writing();
    return format->writingOf(format->entries(playlistText(file)));
}

PlaylistCorrelation::MergeResult PlaylistCorrelation::mergePlaylists(const QString &original,
                                                                     const QString &append,
                                                                     QChar separator, int save)
{
    MergeResult result;
    const PlaylistMusics target = getMusicsListFromPlaylist(original, 1, 0);
    const PlaylistMusics added = getMusicsListFromPlaylist(append, 1, 0);
    // A playlist that cannot be read must not be written over with less.
    result.refusal = target.refusal.isEmpty() ? added.refusal : target.refusal;
    if (!result.refusal.isEmpty())
        return result;
    const QStringList musics = target.entries + added.entries;
    const PlaylistTemplate templ = rewriteTemplate(original);
    result.text = createPlaylistContent(musics, templ.text, PlaylistPaths::folderOf(original),
                                        getPlaylistName(original), templ.writing, separator);
    if (save == 1) {
        result.saved = FileCorrelation::saveTextFile(PlaylistPaths::nativeOf(original), result.text,
                                                     QString(), &result.error);
        if (!result.saved)
            qWarning().noquote() << "mergePlaylists: could not write" << original;
    }
    return result;
}

std::optional<bool> PlaylistCorrelation::movePlaylists(const QString &playlist, const QString &path,
                                                       QChar separator, QString *error)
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
    const PlaylistMusics read = getMusicsListFromPlaylist(playlist, 1, 0);
    if (!read.refusal.isEmpty()) {
        if (error)
            *error = read.refusal;
        return false; // the caller deletes the source after a move
    }
    PlaylistTemplate templ = derivedTemplate(playlist);
    if (templ.text.isEmpty() && !read.entries.isEmpty())
        templ = rewriteTemplate(playlist);
    const QString text = createPlaylistContent(read.entries, templ.text, path,
                                               getPlaylistName(playlist), templ.writing, separator);
    if (!FileCorrelation::saveTextFile(target, text, QString(), error)) {
        qWarning().noquote() << "movePlaylists: could not write" << target;
        return false;
    }
    return true;
}
