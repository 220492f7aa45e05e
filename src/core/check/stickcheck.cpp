// SPDX-License-Identifier: GPL-3.0-or-later
#include "stickcheck.h"

#include "folderanalysis.h"
#include "folderlister.h"
#include "mainconstant.h"
#include "mediaprobe.h"
#include "stringcorrelation.h"
#include "textcodec.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Playlists larger than this are not read for their entries.
constexpr qint64 kMaxPlaylistBytes = 64 * kMiB;

const QStringList kImageExtensions
    = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"),
        QStringLiteral("gif") };

// Names the fixes use for their own folders while they work.
bool isOwnTemporary(const QString &name)
{
    return name.startsWith(QLatin1String(".cantorel-"));
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * kMiB)
        return QString::number(double(bytes) / double(1024 * kMiB), 'f', 1) + QStringLiteral(" GB");
    if (bytes >= kMiB)
        return QString::number(double(bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

QString join(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The encodings players treat as one.
QString encodingFamily(const QString &encoding)
{
    const QString e = encoding.trimmed().toUpper();
    if (e == QLatin1String("GB2312") || e == QLatin1String("GBK") || e == QLatin1String("GB18030")
        || e == QLatin1String("CP936") || e == QLatin1String("HZ-GB-2312"))
        return QStringLiteral("GBK");
    if (e == QLatin1String("UTF8") || e == QLatin1String("UTF-8"))
        return QStringLiteral("UTF-8");
    if (e.startsWith(QLatin1String("BIG5")) || e == QLatin1String("CP950"))
        return QStringLiteral("BIG5");
    return e;
}

// A file the walk found that has to be read: a music file (its tag area
// for mp3 and flac, its size for the others), a playlist (its text) or a
// picture file (its size). Workers fill in what they read.
struct WorkItem
{
    enum Kind { Music, Playlist, Image };
    Kind kind = Music;
    QString path;
    QString extension;
    MediaFacts facts; // music
    // playlists
    qint64 bytes = 0;
    bool read = false; // opened, and small enough to be read
    bool ascii = true;
    QString encoding; // detected; empty when unknown
    bool slashEntry = false; // an entry (not a URL) holds "/"
    bool backslashEntry = false;
};

// The entries of a playlist's text as its format writes them.
QStringList entriesOf(const QString &text, const QString &extension)
{
    QStringList entries;
    if (extension == QLatin1String("wpl")) {
        static const QRegularExpression media(
            QStringLiteral("<media\\s[^>]*src\\s*=\\s*\"([^\"]*)\""),
            QRegularExpression::CaseInsensitiveOption);
        for (auto it = media.globalMatch(text); it.hasNext();)
            entries.append(it.next().captured(1));
        return entries;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (extension == QLatin1String("pls")) {
            if (line.startsWith(QLatin1String("File"), Qt::CaseInsensitive)) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq > 4)
                    entries.append(line.mid(eq + 1).trimmed());
            }
            continue;
        }
        if (!line.startsWith(QLatin1Char('#')))
            entries.append(line);
    }
    return entries;
}

bool isUrl(const QString &entry)
{
    const qsizetype colon = entry.indexOf(QLatin1String("://"));
    return colon > 1;
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

void readItem(WorkItem &item)
{
    switch (item.kind) {
    case WorkItem::Music:
        if (item.extension == QLatin1String("mp3") || item.extension == QLatin1String("flac")) {
            item.facts = MediaProbe::probe(item.path, item.extension);
        } else {
            const QFileInfo info(item.path);
            item.facts.readable = info.exists();
            item.facts.fileBytes = info.size();
        }
        return;
    case WorkItem::Image:
        item.bytes = QFileInfo(item.path).size();
        return;
    case WorkItem::Playlist: {
        QFile file(item.path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        item.bytes = file.size();
        if (item.bytes > kMaxPlaylistBytes)
            return;
        const QByteArray bytes = file.readAll();
        item.read = true;
        item.ascii = isAscii(bytes);
        // ASCII text reads the same in every encoding: no detection needed.
        bool ok = true;
        QString text;
        if (item.ascii) {
            text = QString::fromLatin1(bytes);
        } else {
            item.encoding = TextCodec::detect(bytes);
            text = TextCodec::decode(bytes, item.encoding, &ok);
        }
        for (const QString &entry : entriesOf(text, item.extension)) {
            if (isUrl(entry))
                continue;
            item.slashEntry = item.slashEntry || entry.contains(QLatin1Char('/'));
            item.backslashEntry = item.backslashEntry || entry.contains(QLatin1Char('\\'));
        }
        return;
    }
    }
}

// What one walker found in its part of the drive.
struct WalkPart
{
    QList<CheckProblem> problems;
    int folders = 0;
    int files = 0;
    std::deque<WorkItem> items; // read as soon as their folder is listed
};

// A folder still to be listed, opened through its parent.
struct PendingFolder
{
    std::unique_ptr<ListedFolder> folder;
    QString path;
    int depth = 0;
};

// Lists folders and checks what their listings show; the files a folder
// holds are read right after it is listed, in the same thread. One walker
// per thread, each with its own part of the results.
class Walk
{
public:
    Walk(const CheckProfile &profile, bool orderMatters, WalkPart &part,
         const std::atomic<bool> &cancel, std::atomic<int> &walked)
        : m_profile(profile)
        , m_orderMatters(orderMatters)
        , m_part(part)
        , m_cancel(cancel)
        , m_walked(walked)
    {
    }

    // Walks the folder and everything below it, depth first.
    void subtree(PendingFolder top)
    {
        std::vector<PendingFolder> stack;
        stack.push_back(std::move(top));
        while (!stack.empty() && !m_cancel.load(std::memory_order_relaxed)) {
            PendingFolder current = std::move(stack.back());
            stack.pop_back();
            folder(current, &stack);
        }
    }

    // Lists one folder; its sub-folders, opened, go to `children`.
    void folder(PendingFolder &current, std::vector<PendingFolder> *children)
    {
        QString error;
        QList<FolderEntry> entries;
        if (!current.folder->read(entries, &error)) {
            // A folder that cannot be read is left out, not the check.
            qWarning().noquote() << "设备检查：无法读取" << current.path << error;
            return;
        }
        QStringList musicNames;
        int files = 0;
        const size_t firstItem = m_part.items.size();
        for (const FolderEntry &entry : std::as_const(entries)) {
            const QString name = entry.displayName();
            if (isOwnTemporary(name))
                continue;
            if (current.depth == 0 && m_leaveOutFolder.size() > 0
                && entry.kind == FolderEntry::Folder && name == m_leaveOutFolder)
                continue;
            const QString path = join(current.path, name);
            checkName(path, name);
            if (entry.kind == FolderEntry::Folder) {
                ++m_part.folders;
                const int depth = current.depth + 1;
                if (m_profile.maxDepth > 0 && depth == m_profile.maxDepth + 1)
                    add(StickCheck::STR_RULE_DEPTH, path,
                        QStringLiteral(
                            "文件夹位于第 %1 层，播放器最多读 %2 层：请把它移到较浅的位置")
                            .arg(depth)
                            .arg(m_profile.maxDepth));
                std::unique_ptr<ListedFolder> child = current.folder->openChild(entry, &error);
                if (child)
                    children->push_back({ std::move(child), path, depth });
                continue;
            }
            if (entry.kind != FolderEntry::File)
                continue;
            ++files;
            const QString ext = extensionOf(name);
            WorkItem item;
            if (FolderAnalysis::isMusicExtension(ext)) {
                musicNames.append(name);
                checkMusicFormat(path, ext);
                item.kind = WorkItem::Music;
            } else if (MainConstant::STRS_PLAYLIST_EXTENSIONS.contains(ext)) {
                item.kind = WorkItem::Playlist;
            } else if (kImageExtensions.contains(ext)) {
                item.kind = WorkItem::Image;
            } else {
                continue;
            }
            item.path = path;
            item.extension = ext;
            m_part.items.push_back(std::move(item));
        }
        m_part.files += files;
        if (m_profile.maxFilesPerFolder > 0 && files > m_profile.maxFilesPerFolder)
            add(StickCheck::STR_RULE_FILES_PER_FOLDER, current.path,
                QStringLiteral("文件夹中有 %1 个文件，播放器最多读 %2 个：请分到几个文件夹中")
                    .arg(files)
                    .arg(m_profile.maxFilesPerFolder));
        if (m_orderMatters)
            checkOrder(current.path, musicNames);
        for (size_t i = firstItem; i < m_part.items.size(); ++i)
            readItem(m_part.items[i]);
        m_walked.fetch_add(1, std::memory_order_relaxed);
    }

    // A folder of the walked folder itself that is no part of what a
    // player sees (the file system's own), left out of counts and problems.
    void leaveOut(const QString &folderName) { m_leaveOutFolder = folderName; }

    void add(const QString &rule, const QString &path, const QString &detail, bool fixable)
    {
        m_part.problems.append({ rule, path, detail, fixable });
    }
    void add(const QString &rule, const QString &path, const QString &detail)
    {
        add(rule, path, detail, StickCheck::isFixable(rule));
    }

private:
    void checkName(const QString &path, const QString &name)
    {
        if (m_profile.maxNameChars > 0 && name.size() > m_profile.maxNameChars) {
            add(StickCheck::STR_RULE_NAME_LENGTH, path,
                QStringLiteral("名称有 %1 个字符，播放器最多读 %2 个：可缩短名称")
                    .arg(name.size())
                    .arg(m_profile.maxNameChars));
            return;
        }
        if (m_profile.maxNameBytes <= 0)
            return;
        // ASCII names have as many bytes as characters in every encoding.
        bool ascii = true;
        for (const QChar c : name) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            if (name.size() > m_profile.maxNameBytes)
                add(StickCheck::STR_RULE_NAME_LENGTH, path,
                    QStringLiteral("名称有 %1 字节，播放器最多读 %2 字节：可缩短名称")
                        .arg(name.size())
                        .arg(m_profile.maxNameBytes));
            return;
        }
        const QString encoding = m_profile.playlistEncoding.isEmpty() ? QStringLiteral("UTF-8")
                                                                      : m_profile.playlistEncoding;
        bool ok = true;
        const QByteArray bytes = TextCodec::encode(name, encoding, &ok);
        if (!ok) {
            add(StickCheck::STR_RULE_NAME_LENGTH, path,
                QStringLiteral("名称中有 %1 无法表示的字符，播放器会显示乱码：请改名")
                    .arg(encoding),
                false);
        } else if (bytes.size() > m_profile.maxNameBytes) {
            add(StickCheck::STR_RULE_NAME_LENGTH, path,
                QStringLiteral("名称在 %1 中有 %2 字节，播放器最多读 %3 字节：可缩短名称")
                    .arg(encoding)
                    .arg(bytes.size())
                    .arg(m_profile.maxNameBytes));
        }
    }

    void checkMusicFormat(const QString &path, const QString &ext)
    {
        if (m_profile.musicFormats.isEmpty() || m_profile.musicFormats.contains(ext))
            return;
        add(StickCheck::STR_RULE_MUSIC_FORMAT, path,
            QStringLiteral("播放器不能播放 %1 格式，只能播放 %2：请用转码软件转换后再放入")
                .arg(ext, m_profile.musicFormats.join(QStringLiteral("、"))));
    }

    void checkOrder(const QString &folder, const QStringList &names)
    {
        for (qsizetype i = 1; i < names.size(); ++i) {
            if (StickCheck::nameLess(names.at(i), names.at(i - 1))) {
                add(StickCheck::STR_RULE_DIRECTORY_ORDER, folder,
                    QStringLiteral("目录中“%1”排在“%2”之前，播放器会按目录顺序播放：可按文件名重排")
                        .arg(names.at(i - 1), names.at(i)));
                return;
            }
        }
    }

    const CheckProfile &m_profile;
    const bool m_orderMatters;
    WalkPart &m_part;
    const std::atomic<bool> &m_cancel;
    std::atomic<int> &m_walked;
    QString m_leaveOutFolder;
};

// Walks the top folders below the root on several threads, each taking the
// next one when it is done with its last.
class WalkPool
{
    class Walker : public QThread
    {
    public:
        Walker(WalkPool *pool, size_t index)
            : m_pool(pool)
            , m_index(index)
        {
        }

    protected:
        void run() override
        {
            m_pool->work(m_index);
            // Publishes this walker's part to the thread that waits for it
            // (in a form thread checkers see, unlike the wait inside Qt).
            m_pool->m_finished.fetch_add(1, std::memory_order_release);
        }

    private:
        WalkPool *m_pool;
        size_t m_index;
    };

public:
    WalkPool(const CheckProfile &profile, bool orderMatters, std::vector<PendingFolder> tops)
        : m_profile(profile)
        , m_orderMatters(orderMatters)
        , m_tops(std::move(tops))
    {
    }

    // Runs the walkers; the calling thread reports the progress. False
    // when the progress cancelled.
    bool run(const CheckProgress &progress)
    {
        const size_t threads = std::min<size_t>(
            m_tops.size(), size_t(std::clamp(QThread::idealThreadCount(), 1, 16)));
        parts.resize(threads);
        std::vector<std::unique_ptr<Walker>> walkers;
        for (size_t i = 0; i < threads; ++i) {
            walkers.push_back(std::make_unique<Walker>(this, i));
            walkers.back()->start();
        }
        for (const std::unique_ptr<Walker> &w : walkers) {
            while (!w->wait(QDeadlineTimer(50))) {
                if (progress && !progress(m_walked.load(), 0, QStringLiteral("正在检查文件夹…")))
                    m_cancel = true;
            }
        }
        // Every walker's part is now this thread's to read.
        (void)m_finished.load(std::memory_order_acquire);
        return !m_cancel.load();
    }

    std::vector<WalkPart> parts;
    std::atomic<int> m_walked { 0 };

private:
    void work(size_t index)
    {
        Walk walk(m_profile, m_orderMatters, parts[index], m_cancel, m_walked);
        for (;;) {
            const size_t next = m_next.fetch_add(1);
            if (next >= m_tops.size() || m_cancel.load())
                return;
            walk.subtree(std::move(m_tops[next]));
        }
    }

    const CheckProfile &m_profile;
    const bool m_orderMatters;
    std::vector<PendingFolder> m_tops;
    std::atomic<size_t> m_next { 0 };
    std::atomic<bool> m_cancel { false };
    std::atomic<size_t> m_finished { 0 };
};

void checkMusic(const CheckProfile &profile, const WorkItem &item, CheckReport &report)
{
    qint64 pictureBytes = 0;
    int worstSide = 0;
    qint64 worstBytes = 0;
    bool progressive = false;
    for (const PictureFacts &p : item.facts.pictures) {
        pictureBytes += p.bytes;
        worstSide = std::max({ worstSide, p.width, p.height });
        worstBytes = std::max(worstBytes, p.bytes);
        progressive = progressive || p.progressive;
    }
    report.space.covers += pictureBytes;
    report.space.musicByFormat[item.extension]
        += std::max<qint64>(0, item.facts.fileBytes - pictureBytes);
    if (profile.maxId3Version > 0 && item.facts.id3Major > profile.maxId3Version)
        report.problems.append(
            { StickCheck::STR_RULE_ID3_VERSION, item.path,
              QStringLiteral("标签为 ID3v2.%1，播放器只读到 ID3v2.%2：可改写为 ID3v2.%2")
                  .arg(item.facts.id3Major)
                  .arg(profile.maxId3Version),
              true });
    if (profile.maxCoverPixels > 0 && worstSide > profile.maxCoverPixels)
        report.problems.append(
            { StickCheck::STR_RULE_COVER_SIZE, item.path,
              QStringLiteral("封面有 %1 像素宽或高，播放器最多显示 %2 像素：可缩小封面")
                  .arg(worstSide)
                  .arg(profile.maxCoverPixels),
              true });
    if (profile.maxCoverBytes > 0 && worstBytes > profile.maxCoverBytes)
        report.problems.append({ StickCheck::STR_RULE_COVER_BYTES, item.path,
                                 QStringLiteral("封面有 %1，播放器最多读 %2：可缩小封面")
                                     .arg(sizeText(worstBytes), sizeText(profile.maxCoverBytes)),
                                 true });
    if (!profile.progressiveJpeg && progressive)
        report.problems.append(
            { StickCheck::STR_RULE_PROGRESSIVE_JPEG, item.path,
              QStringLiteral("封面是渐进式 JPEG，播放器显示时会卡住：可改存为普通 JPEG"), true });
}

void checkPlaylist(const CheckProfile &profile, const WorkItem &item, CheckReport &report)
{
    report.space.playlists += item.bytes;
    if (!profile.playlistFormats.isEmpty() && !profile.playlistFormats.contains(item.extension))
        report.problems.append(
            { StickCheck::STR_RULE_PLAYLIST_FORMAT, item.path,
              QStringLiteral("播放器不读 %1 播放列表，只读 %2：可改写为 %3")
                  .arg(item.extension, profile.playlistFormats.join(QStringLiteral("、")),
                       profile.playlistFormats.first()),
              true });
    if (!item.read)
        return;
    const bool wrong = profile.separator == QLatin1String("\\") ? item.slashEntry
        : profile.separator == QLatin1String("/")               ? item.backslashEntry
                                                                : false;
    if (wrong)
        report.problems.append(
            { StickCheck::STR_RULE_PLAYLIST_SEPARATOR, item.path,
              QStringLiteral("条目用“%1”分隔，播放器只认“%2”：可改写播放列表")
                  .arg(profile.separator == QLatin1String("/") ? QStringLiteral("\\")
                                                               : QStringLiteral("/"),
                       profile.separator),
              true });
    // m3u8 is UTF-8 by its definition and wpl is XML; the code page
    // matters for the plain text formats.
    const bool codePageFormat
        = item.extension == QLatin1String("m3u") || item.extension == QLatin1String("pls");
    if (!profile.playlistEncoding.isEmpty() && codePageFormat && !item.ascii
        && encodingFamily(item.encoding) != encodingFamily(profile.playlistEncoding))
        report.problems.append(
            { StickCheck::STR_RULE_PLAYLIST_ENCODING, item.path,
              QStringLiteral("播放列表的编码是 %1，播放器只读 %2：可改写播放列表")
                  .arg(item.encoding.isEmpty() ? QStringLiteral("未知") : item.encoding,
                       profile.playlistEncoding),
              true });
}

} // namespace

int CheckReport::count(const QString &rule) const
{
    return int(std::count_if(problems.cbegin(), problems.cend(),
                             [&](const CheckProblem &p) { return p.rule == rule; }));
}

QStringList StickCheck::rules()
{
    return { STR_RULE_FILESYSTEM,        STR_RULE_CAPACITY,         STR_RULE_DEPTH,
             STR_RULE_FOLDERS,           STR_RULE_FILES_PER_FOLDER, STR_RULE_NAME_LENGTH,
             STR_RULE_MUSIC_FORMAT,      STR_RULE_PLAYLIST_FORMAT,  STR_RULE_PLAYLIST_SEPARATOR,
             STR_RULE_PLAYLIST_ENCODING, STR_RULE_COVER_SIZE,       STR_RULE_COVER_BYTES,
             STR_RULE_PROGRESSIVE_JPEG,  STR_RULE_ID3_VERSION,      STR_RULE_DIRECTORY_ORDER };
}

QString StickCheck::ruleTitle(const QString &rule)
{
    static const QHash<QString, QString> titles = {
        { STR_RULE_FILESYSTEM, QStringLiteral("文件系统") },
        { STR_RULE_CAPACITY, QStringLiteral("容量") },
        { STR_RULE_DEPTH, QStringLiteral("文件夹层数") },
        { STR_RULE_FOLDERS, QStringLiteral("文件夹数量") },
        { STR_RULE_FILES_PER_FOLDER, QStringLiteral("每个文件夹的文件数") },
        { STR_RULE_NAME_LENGTH, QStringLiteral("名称长度") },
        { STR_RULE_MUSIC_FORMAT, QStringLiteral("音乐格式") },
        { STR_RULE_PLAYLIST_FORMAT, QStringLiteral("播放列表格式") },
        { STR_RULE_PLAYLIST_SEPARATOR, QStringLiteral("播放列表分隔符") },
        { STR_RULE_PLAYLIST_ENCODING, QStringLiteral("播放列表编码") },
        { STR_RULE_COVER_SIZE, QStringLiteral("封面尺寸") },
        { STR_RULE_COVER_BYTES, QStringLiteral("封面大小") },
        { STR_RULE_PROGRESSIVE_JPEG, QStringLiteral("渐进式 JPEG 封面") },
        { STR_RULE_ID3_VERSION, QStringLiteral("ID3 版本") },
        { STR_RULE_DIRECTORY_ORDER, QStringLiteral("目录顺序") },
    };
    return titles.value(rule, rule);
}

bool StickCheck::isFixable(const QString &rule)
{
    return rule == STR_RULE_NAME_LENGTH || rule == STR_RULE_PLAYLIST_FORMAT
        || rule == STR_RULE_PLAYLIST_SEPARATOR || rule == STR_RULE_PLAYLIST_ENCODING
        || rule == STR_RULE_COVER_SIZE || rule == STR_RULE_COVER_BYTES
        || rule == STR_RULE_PROGRESSIVE_JPEG || rule == STR_RULE_ID3_VERSION
        || rule == STR_RULE_DIRECTORY_ORDER;
}

QString StickCheck::fileSystemName(const QString &path)
{
    const QStorageInfo storage(path);
    const QString type = QString::fromLatin1(storage.fileSystemType()).toLower();
    if (type == QLatin1String("vfat") || type == QLatin1String("msdos")
        || type == QLatin1String("fat") || type == QLatin1String("fat32")
        || type == QLatin1String("fuse.fusefat") || type == QLatin1String("umsdos"))
        return QStringLiteral("FAT32");
    if (type == QLatin1String("exfat") || type == QLatin1String("fuse.exfat")
        || type == QLatin1String("fuse.exfat-fuse"))
        return QStringLiteral("exFAT");
    if (type == QLatin1String("ntfs") || type == QLatin1String("ntfs3")
        || type == QLatin1String("fuse.ntfs-3g"))
        return QStringLiteral("NTFS");
    if (type == QLatin1String("fuseblk")) {
        // ntfs-3g and exfat-fuse both mount as "fuseblk": the boot sector
        // of the device tells them apart, where it can be read.
        QFile device(QString::fromLocal8Bit(storage.device()));
        if (device.open(QIODevice::ReadOnly)) {
            const QByteArray boot = device.read(512);
            if (boot.mid(3, 8) == "EXFAT   ")
                return QStringLiteral("exFAT");
            if (boot.mid(3, 8) == "NTFS    ")
                return QStringLiteral("NTFS");
            if (boot.mid(82, 5) == "FAT32" || boot.mid(54, 3) == "FAT")
                return QStringLiteral("FAT32");
        }
        return QStringLiteral("fuseblk");
    }
    return QString::fromLatin1(storage.fileSystemType());
}

bool StickCheck::keepsDirectoryOrder(const QString &fileSystem)
{
    return fileSystem == QLatin1String("FAT32") || fileSystem == QLatin1String("exFAT");
}

bool StickCheck::nameLess(const QString &a, const QString &b)
{
    return StringCorrelation::naturalLess(a, b);
}

CheckReport StickCheck::run(const QString &rootPath, const CheckProfile &profile,
                            const CheckProgress &progress)
{
    CheckReport report;
    QString root = QDir::cleanPath(QDir::fromNativeSeparators(rootPath));
    report.root = root;
    report.profile = profile.name;
    if (!QFileInfo(root).isDir()) {
        report.error = QStringLiteral("“%1”不是文件夹").arg(rootPath);
        return report;
    }
    const QStorageInfo storage(root);
    report.fileSystem = fileSystemName(root);
    report.space.total = storage.bytesTotal();
    report.space.free = storage.bytesAvailable();

    if (!profile.fileSystems.isEmpty()
        && !profile.fileSystems.contains(report.fileSystem, Qt::CaseInsensitive))
        report.problems.append(
            { STR_RULE_FILESYSTEM, root,
              QStringLiteral("文件系统是 %1，播放器只读 %2：请备份后把设备格式化为 %3")
                  .arg(report.fileSystem.isEmpty() ? QStringLiteral("未知") : report.fileSystem,
                       profile.fileSystems.join(QStringLiteral("、")), profile.fileSystems.first()),
              false });
    if (profile.maxCapacityMiB > 0 && report.space.total > profile.maxCapacityMiB * kMiB)
        report.problems.append(
            { STR_RULE_CAPACITY, root,
              QStringLiteral("设备容量 %1，播放器最多支持 %2：请换用较小的设备或分区")
                  .arg(sizeText(report.space.total), sizeText(profile.maxCapacityMiB * kMiB)),
              false });

    QString error;
    std::unique_ptr<ListedFolder> top = ListedFolder::open(root, &error);
    if (!top) {
        report.error = QStringLiteral("无法打开“%1”：%2").arg(root, error);
        return report;
    }
    const bool orderMatters = profile.directoryOrder && keepsDirectoryOrder(report.fileSystem);
    // The root's own listing here; the folders below it on several threads.
    WalkPart rootPart;
    std::atomic<bool> cancel { false };
    std::atomic<int> walked { 0 };
    std::vector<PendingFolder> tops;
    {
        Walk walk(profile, orderMatters, rootPart, cancel, walked);
        // The ext file systems keep "lost+found" at their root for their
        // own repairs; it is no folder of the user's.
        if (report.fileSystem.startsWith(QLatin1String("ext"), Qt::CaseInsensitive)
            && QDir::cleanPath(storage.rootPath()) == root)
            walk.leaveOut(QStringLiteral("lost+found"));
        PendingFolder rootFolder { std::move(top), root, 0 };
        walk.folder(rootFolder, &tops);
    }
    WalkPool pool(profile, orderMatters, std::move(tops));
    if (!pool.run(progress)) {
        report.cancelled = true;
        return report;
    }
    std::vector<WalkPart *> parts { &rootPart };
    for (WalkPart &part : pool.parts)
        parts.push_back(&part);
    for (WalkPart *part : parts) {
        report.problems += part->problems;
        report.folders += part->folders;
        report.files += part->files;
    }
    if (profile.maxFolders > 0 && report.folders > profile.maxFolders)
        report.problems.append(
            { STR_RULE_FOLDERS, root,
              QStringLiteral("设备上有 %1 个文件夹，播放器最多读 %2 个：请合并一些文件夹")
                  .arg(report.folders)
                  .arg(profile.maxFolders),
              false });
    for (WalkPart *part : parts) {
        for (const WorkItem &item : part->items) {
            if (item.kind == WorkItem::Music)
                checkMusic(profile, item, report);
            else if (item.kind == WorkItem::Playlist)
                checkPlaylist(profile, item, report);
            else
                report.space.covers += item.bytes;
        }
    }

    qint64 known = report.space.covers + report.space.playlists;
    for (auto it = report.space.musicByFormat.cbegin(); it != report.space.musicByFormat.cend();
         ++it)
        known += it.value();
    report.space.other = std::max<qint64>(0, report.space.total - report.space.free - known);

    // Grouped by rule, in the rules' order, by path within a rule.
    const QStringList order = rules();
    std::stable_sort(report.problems.begin(), report.problems.end(),
                     [&](const CheckProblem &a, const CheckProblem &b) {
                         const qsizetype ra = order.indexOf(a.rule);
                         const qsizetype rb = order.indexOf(b.rule);
                         return ra != rb ? ra < rb : StringCorrelation::naturalLess(a.path, b.path);
                     });
    return report;
}

QString StickCheck::reportText(const CheckReport &report)
{
    QString text
        = QStringLiteral("设备检查：%1\n配置：%2\n文件系统：%3\n文件夹 %4 个，文件 %5 个\n")
              .arg(report.root, report.profile,
                   report.fileSystem.isEmpty() ? QStringLiteral("未知") : report.fileSystem)
              .arg(report.folders)
              .arg(report.files);
    if (!report.error.isEmpty())
        return text + QStringLiteral("检查失败：") + report.error + QLatin1Char('\n');
    if (report.problems.isEmpty())
        return text + QStringLiteral("没有发现问题。\n");
    text += QStringLiteral("发现 %1 个问题。\n").arg(report.problems.size());
    for (const QString &rule : rules()) {
        const int n = report.count(rule);
        if (n == 0)
            continue;
        text += QStringLiteral("\n【%1】%2 项%3\n")
                    .arg(ruleTitle(rule))
                    .arg(n)
                    .arg(isFixable(rule) ? QStringLiteral("（可修复）") : QString());
        for (const CheckProblem &p : report.problems) {
            if (p.rule == rule)
                text
                    += QStringLiteral("  %1：%2\n").arg(QDir::toNativeSeparators(p.path), p.detail);
        }
    }
    return text;
}
