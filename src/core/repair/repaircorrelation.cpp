// SPDX-License-Identifier: GPL-3.0-or-later
#include "repaircorrelation.h"

#include "filecorrelation.h"
#include "parallel.h"
#include "playlistformat.h"
#include "stringcorrelation.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// Code points counted into 128 buckets, each count at most 255. Summing the
// smaller count of each bucket over two texts never gives less than the
// number of code points they have in common, so it bounds the ratio from
// above at the cost of a few dozen instructions.
struct Histogram
{
    std::array<uint8_t, 128> counts {};
    bool usable = true; // false when a bucket overflowed: no bound then

    static size_t bucketOf(char32_t c) { return size_t((uint32_t(c) * 2654435761u) >> 25); }

    void add(char32_t c)
    {
        uint8_t &n = counts[bucketOf(c)];
        if (n == 255)
            usable = false;
        else
            ++n;
    }

    // At least the number of code points the two texts share.
    int commonAtLeast(const Histogram &other) const
    {
#if defined(__SSE2__)
        // Sixteen buckets at a time: their smaller counts, summed.
        __m128i sum = _mm_setzero_si128();
        for (size_t k = 0; k < counts.size(); k += 16) {
            const __m128i mine = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&counts[k]));
            const __m128i theirs
                = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&other.counts[k]));
            sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(mine, theirs), _mm_setzero_si128()));
        }
        return _mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sum, sum));
#else
        int n = 0;
        for (size_t k = 0; k < counts.size(); ++k)
            n += std::min(counts[k], other.counts[k]);
        return n;
#endif
    }
};

} // namespace

// The distinct file names of a listing with what the ratio bounds need:
// files of the same name share one similarity per entry.
struct MusicListing::Names
{
    struct Name
    {
        QString text;
        std::vector<char32_t> sorted; // code points, ascending
        Histogram histogram;
    };
    std::vector<Name> names;
    QHash<QString, int> index;

    int add(const QString &text)
    {
        const auto it = index.constFind(text);
        if (it != index.constEnd())
            return it.value();
        Name n;
        n.text = text;
        const QList<uint> codes = text.toUcs4();
        n.sorted.assign(codes.cbegin(), codes.cend());
        std::sort(n.sorted.begin(), n.sorted.end());
        for (const char32_t c : n.sorted)
            n.histogram.add(c);
        names.push_back(std::move(n));
        const int i = int(names.size()) - 1;
        index.insert(text, i);
        return i;
    }
};

MusicListing::MusicListing()
    : m_names(std::make_unique<Names>())
{
}

MusicListing::~MusicListing() = default;
MusicListing::MusicListing(MusicListing &&) noexcept = default;
MusicListing &MusicListing::operator=(MusicListing &&) noexcept = default;

namespace {

// One entry of a folder being listed, classified as the walk needs it.
struct ListedItem
{
    enum Kind { File, Folder, Other };
    QString name;
    Kind kind = Other;
    bool link = false;
};

enum class ReadResult { Read, Unreadable, Stopped };

// Reads the entries of one folder (hidden and system ones too, "." and ".."
// left out), calling goOn after each; false from it stops the read.
template<typename GoOn>
ReadResult readFolder(const QString &path, std::vector<ListedItem> &items, GoOn &&goOn)
{
#if defined(Q_OS_UNIX)
    // readdir gives each entry's kind; only a link, or an entry whose kind
    // the file system does not tell, needs a stat, made relative to the open
    // folder.
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return ReadResult::Unreadable;
    const int fd = ::dirfd(dir);
    while (const struct dirent *e = ::readdir(dir)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        ListedItem item;
        item.name = QFile::decodeName(n);
        // A name that is not valid UTF-8 does not survive as text: the path
        // made from it would name another file, so the entry is left out.
        const bool ascii
            = std::all_of(n, n + std::strlen(n), [](char c) { return (unsigned char)c < 0x80; });
        if (!ascii && QFile::encodeName(item.name) != QByteArrayView(n)) {
            items.push_back(std::move(item));
            if (!goOn()) {
                ::closedir(dir);
                return ReadResult::Stopped;
            }
            continue;
        }
        const auto kindOf = [](mode_t mode) {
            return S_ISDIR(mode) ? ListedItem::Folder
                : S_ISREG(mode)  ? ListedItem::File
                                 : ListedItem::Other;
        };
        struct stat st;
        switch (e->d_type) {
        case DT_DIR:
            item.kind = ListedItem::Folder;
            break;
        case DT_REG:
            item.kind = ListedItem::File;
            break;
        case DT_LNK:
            item.link = true;
            if (::fstatat(fd, n, &st, 0) == 0)
                item.kind = kindOf(st.st_mode);
            break;
        case DT_UNKNOWN:
            if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                item.link = S_ISLNK(st.st_mode);
                if (!item.link)
                    item.kind = kindOf(st.st_mode);
                else if (::fstatat(fd, n, &st, 0) == 0)
                    item.kind = kindOf(st.st_mode);
            }
            break;
        default:
            break;
        }
        items.push_back(std::move(item));
        if (!goOn()) {
            ::closedir(dir);
            return ReadResult::Stopped;
        }
    }
    ::closedir(dir);
    return ReadResult::Read;
#else
    if (!QDir(path).isReadable())
        return ReadResult::Unreadable;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        ListedItem item;
        item.name = it.fileName();
        item.link = info.isSymLink();
        item.kind = info.isDir() ? ListedItem::Folder
            : info.isFile() ? ListedItem::File
                            : ListedItem::Other;
        items.push_back(std::move(item));
        if (!goOn())
            return ReadResult::Stopped;
    }
    return ReadResult::Read;
#endif
}

} // namespace

MusicListing MusicListing::listFolder(const QString &start, const KeepGoing &keepGoing)
{
    MusicListing listing;
    const QString root = FileCorrelation::nativePath(start);
    const QFileInfo rootInfo(root);
    if (root.isEmpty() || !rootInfo.isDir()) {
        ++listing.m_unreadable;
        return listing;
    }

    struct Folder
    {
        QString path;
        QString canonical;
    };
    std::vector<Folder> stack { { rootInfo.absoluteFilePath(), rootInfo.canonicalFilePath() } };
    QSet<QString> entered;
    int sinceCheck = 0;
    const auto goOn = [&] {
        if (!keepGoing || ++sinceCheck < 512)
            return true;
        sinceCheck = 0;
        return keepGoing();
    };

    std::vector<ListedItem> items;
    while (!stack.empty()) {
        const Folder folder = stack.back();
        stack.pop_back();
        if (entered.contains(folder.canonical))
            continue;
        entered.insert(folder.canonical);
        items.clear();
        const ReadResult read = readFolder(folder.path, items, goOn);
        if (read == ReadResult::Unreadable) {
            ++listing.m_unreadable;
            continue;
        }
        if (read == ReadResult::Stopped) {
            listing.m_complete = false;
            return listing;
        }
        std::sort(items.begin(), items.end(),
                  [](const ListedItem &a, const ListedItem &b) { return a.name < b.name; });

        // The folder's path is absolute and clean, so joining it and a name
        // gives what QFileInfo would, without its work.
        const QString prefix
            = folder.path.endsWith(QLatin1Char('/')) ? folder.path : folder.path + QLatin1Char('/');
        std::vector<Folder> subFolders;
        for (const ListedItem &item : items) {
            if (item.kind == ListedItem::Folder) {
                const QString path = prefix + item.name;
                // Only a link needs resolving; a plain folder's real path
                // follows from its parent's.
                const QString canonical = item.link
                    ? QFileInfo(path).canonicalFilePath()
                    : folder.canonical + QLatin1Char('/') + item.name;
                if (!canonical.isEmpty() && !entered.contains(canonical))
                    subFolders.push_back({ path, canonical });
            } else if (item.kind == ListedItem::File) {
                File f;
                f.path = prefix + item.name;
                const auto [name, extension] = RepairCorrelation::splitName(item.name);
                f.name = name;
                f.extension = extension;
                f.nameIndex = listing.m_names->add(name);
                listing.m_files.append(std::move(f));
            }
        }
        for (auto sub = subFolders.rbegin(); sub != subFolders.rend(); ++sub)
            stack.push_back(std::move(*sub));
    }
    return listing;
}

QPair<QString, QString> RepairCorrelation::splitName(const QString &path)
{
    const qsizetype cut
        = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    if (name.startsWith(QLatin1Char('.')))
        return { QString(), name.mid(1).toLower() };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return { name, QString() };
    return { name.left(dot), name.mid(dot + 1).toLower() };
}

namespace {

// Number of code points two ascending sequences have in common (as
// multisets): an upper bound of the characters in matching blocks.
size_t commonCount(const std::vector<char32_t> &a, const std::vector<char32_t> &b)
{
    size_t i = 0, j = 0, n = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            ++n;
            ++i;
            ++j;
        }
    }
    return n;
}

} // namespace

QList<RepairCorrelation::Candidate> RepairCorrelation::findMusic(const MusicListing &listing,
                                                                 const QString &entry,
                                                                 const QString &playlistFolder,
                                                                 int percent, bool lockFormat)
{
    const auto [entryName, entryExtension] = splitName(entry);
    const QList<uint> entryCodes = entryName.toUcs4();
    std::vector<char32_t> entrySorted(entryCodes.cbegin(), entryCodes.cend());
    std::sort(entrySorted.begin(), entrySorted.end());
    Histogram entryHistogram;
    for (const char32_t c : entrySorted)
        entryHistogram.add(c);
    const double threshold = double(percent) / 100.0;

    // Per distinct name: not yet known, below the threshold, or the ratio.
    constexpr double unknown = -1.0;
    constexpr double below = -2.0;
    const auto &names = listing.m_names->names;
    std::vector<double> ratios(names.size(), unknown);

    QList<Candidate> found;
    std::unique_ptr<FileCorrelation::RelativePaths> relative;
    for (const MusicListing::File &file : listing.files()) {
        if (lockFormat && file.extension != entryExtension)
            continue;
        double &r = ratios[size_t(file.nameIndex)];
        if (r == unknown) {
            const auto &name = names[size_t(file.nameIndex)];
            const double total = double(entrySorted.size() + name.sorted.size());
            // The same expression the ratio itself uses, with a count that is
            // never smaller than the real one, so a bound below the threshold
            // proves the ratio is below it too.
            // Cheapest first: the shorter length, the bucket counts, the
            // exact count of shared code points.
            if (total > 0
                && (2.0 * double(std::min(entrySorted.size(), name.sorted.size())) / total
                        < threshold
                    || (entryHistogram.usable && name.histogram.usable
                        && 2.0 * double(entryHistogram.commonAtLeast(name.histogram)) / total
                            < threshold)
                    || 2.0 * double(commonCount(entrySorted, name.sorted)) / total < threshold)) {
                r = below;
            } else {
                r = StringCorrelation::getTextSimilarity(entryName, name.text);
                if (!(r >= threshold))
                    r = below;
            }
        }
        if (r == below)
            continue;
        // One base for all the candidates: its volume worked out once.
        if (!relative)
            relative = std::make_unique<FileCorrelation::RelativePaths>(playlistFolder);
        found.append({ relative->of(file.path), file.path, r });
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate &a, const Candidate &b) {
        return a.similarity > b.similarity;
    });
    return found;
}

QList<QList<RepairCorrelation::Candidate>>
RepairCorrelation::findMusics(const MusicListing &listing, const QStringList &entries,
                              const QString &playlistFolder, int percent, bool lockFormat)
{
    // The listing is only read; each entry is matched on one thread.
    std::vector<QList<Candidate>> lists(size_t(entries.size()));
    std::atomic<qsizetype> nextEntry { 0 };
    // A thread costs about as much to start as a few entries take to
    // match against a small listing: threads for several entries each.
    const qsizetype perThread
        = std::max<qsizetype>(1, qsizetype(20000 / std::max<qsizetype>(1, listing.files().size())));
    Parallel::run(Parallel::partsFor(entries.size(), perThread), [&](int) {
        for (qsizetype i; (i = nextEntry.fetch_add(1)) < entries.size();)
            lists[size_t(i)]
                = findMusic(listing, entries.at(i), playlistFolder, percent, lockFormat);
    });
    return QList<QList<Candidate>>(std::make_move_iterator(lists.begin()),
                                   std::make_move_iterator(lists.end()));
}

QList<RepairCorrelation::EntrySpan> RepairCorrelation::entrySpans(const QString &text,
                                                                  const QString &extension)
{
    QList<EntrySpan> spans;
    const PlaylistFormat *format = PlaylistFormat::forExtension(extension.toLower());
    if (!format)
        return spans;
    format->scan(text, [&](QStringView raw, qsizetype start) {
        spans.append({ start, raw.size() });
    });
    return spans;
}

bool RepairCorrelation::replaceEntries(QString &text, const QString &extension,
                                       const QList<QPair<int, QString>> &pairs)
{
    const PlaylistFormat *format = PlaylistFormat::forExtension(extension.toLower());
    // The places are those the reader itself finds, so a path is never
    // written over anything but the entry it replaces.
    const QList<PlaylistEntry> entries = format ? format->entries(text) : QList<PlaylistEntry>();
    // A repaired path takes the separator the file's entries use.
    const QChar separator = PlaylistFormat::separatorOf(entries);
    // One path per entry (a later pair wins), written from the end so that
    // earlier places keep their offsets.
    QMap<int, QString> byPosition;
    for (const auto &p : pairs) {
        if (p.first < 0 || p.first >= entries.size()) {
            qWarning().noquote() << "replaceEntries: no entry at position" << p.first;
            return false;
        }
        byPosition.insert(p.first, p.second);
    }
    const QList<int> positions = byPosition.keys();
    for (auto p = positions.crbegin(); p != positions.crend(); ++p) {
        const PlaylistEntry &e = entries.at(*p);
        QString path = byPosition.value(*p);
        if (separator == QLatin1Char('/'))
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        text.replace(e.start, e.length, format->encodeEntry(path));
    }
    return true;
}
