// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderanalysis.h"

#include "filecorrelation.h"
#include "folderlister.h"
#include "parallel.h"
#include "playlistconstant.h"
#include "playlistorganiser.h"
#include "stringcorrelation.h"
#include "tagconstant.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Node = AnalysisModel::Node;

QStringView extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return QStringView(name).mid(dot + 1);
}

bool inList(QStringView ext, const QStringList &list)
{
    for (const QString &e : list) {
        if (ext == e)
            return true;
    }
    return false;
}

// Waits on `condition`, giving `mutex` up meanwhile. Qt's wait unlocks and
// locks the mutex inside the Qt library, out of thread checkers' sight; the
// checker is told of both, so it does not take the mutex for still held.
void waitOn(QWaitCondition &condition, QMutex &mutex)
{
#ifdef __SANITIZE_THREAD__
    __tsan_mutex_pre_unlock(&mutex, 0);
    __tsan_mutex_post_unlock(&mutex, 0);
#endif
    condition.wait(&mutex);
#ifdef __SANITIZE_THREAD__
    __tsan_mutex_pre_lock(&mutex, 0);
    __tsan_mutex_post_lock(&mutex, 0, 0);
#endif
}

// A few threads that list folders while the analysis, which alone touches
// the model, goes on in its own thread. Started on first use.
class WorkerPool
{
public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;
    ~WorkerPool()
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_stop = true;
        }
        m_wake.wakeAll();
        for (const std::unique_ptr<Parallel::Thread> &t : m_threads)
            t->join();
    }

    // Runs job(i) for every i below n, on the workers and on the calling
    // thread; returns when all are done.
    void run(size_t n, const std::function<void(size_t)> &job)
    {
        if (n == 0)
            return;
        QMutexLocker lock(&m_mutex);
        if (m_threads.empty()) {
            for (int t = 1; t < std::max(1, QThread::idealThreadCount()); ++t) {
                m_threads.emplace_back(
                    std::make_unique<Parallel::Thread>([this] { workerLoop(); }));
                m_threads.back()->start();
            }
        }
        m_job = &job;
        m_count = n;
        m_next = 0;
        m_finished = 0;
        m_wake.wakeAll();
        while (m_next < m_count) {
            const size_t i = m_next++;
            lock.unlock();
            job(i);
            lock.relock();
            ++m_finished;
        }
        while (m_finished < m_count)
            waitOn(m_done, m_mutex);
        m_job = nullptr;
    }

private:
    void workerLoop()
    {
        QMutexLocker lock(&m_mutex);
        for (;;) {
            while (!m_stop && !(m_job && m_next < m_count))
                waitOn(m_wake, m_mutex);
            if (m_stop)
                return;
            const std::function<void(size_t)> *job = m_job;
            const size_t i = m_next++;
            lock.unlock();
            (*job)(i);
            lock.relock();
            if (++m_finished == m_count)
                m_done.wakeAll();
        }
    }

    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_done;
    std::vector<std::unique_ptr<Parallel::Thread>> m_threads;
    const std::function<void(size_t)> *m_job = nullptr;
    size_t m_count = 0;
    size_t m_next = 0;
    size_t m_finished = 0;
    bool m_stop = false;
};

// A folder listed, its entries ready for the analysis: music files counted
// and dropped (unless every entry is shown in the progress), playlists and
// folders named, all in name order; with the listings of the sub-folders
// that the analysis may enter, made ahead.
struct Listing
{
    QByteArray identity;
    QList<FolderEntry> entries;
    int own = 0;
    bool opened = false;
    bool read = false;
    QString error;
    // By entry index; null where nothing was listed ahead.
    std::vector<std::unique_ptr<Listing>> children;
};

void prepare(Listing &l, bool progress)
{
    if (progress) {
        // The progress shows every entry in order, so all are named.
        for (FolderEntry &e : l.entries) {
            if (e.name.isEmpty())
                e.name = e.displayName();
        }
    } else {
        // Only folders and playlists become items; music files are counted
        // by the bytes of their names and dropped before sorting.
        qsizetype kept = 0;
        for (qsizetype i = 0; i < l.entries.size(); ++i) {
            FolderEntry &e = l.entries[i];
            if (e.kind == FolderEntry::File && e.name.isEmpty()) {
                if (FolderAnalysis::isMusicFileName(e.rawName)) {
                    ++l.own;
                    continue;
                }
                if (!FolderAnalysis::isPlaylistFileName(e.rawName))
                    continue;
                e.name = e.displayName();
            }
            if (kept != i)
                l.entries[kept] = std::move(e);
            ++kept;
        }
        l.entries.resize(kept);
    }
    std::sort(l.entries.begin(), l.entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
}

// The sub-folders of a prepared listing that an analysis of `level` may
// enter: not hidden, not excluded (the model may know some already; their
// listings are then not used).
std::vector<size_t> enterable(const Listing &l, const QString &path, int level,
                              const QSet<QString> &excluded)
{
    std::vector<size_t> out;
    if (level <= 1)
        return out;
    for (qsizetype i = 0; i < l.entries.size(); ++i) {
        const FolderEntry &e = l.entries.at(i);
        if (e.kind == FolderEntry::Folder && !e.hidden
            && !excluded.contains(
                FolderAnalysis::comparablePath(FolderAnalysis::joinPath(path, e.name))))
            out.push_back(size_t(i));
    }
    return out;
}

// A batch rename killed halfway left playlists under temporary names: they
// get their names back before the folder is shown, and the folder is listed
// again. Runs before the listing is prepared (which drops such names).
void recoverLeftovers(const QString &path, Listing &l)
{
    for (const FolderEntry &e : std::as_const(l.entries)) {
        if (e.kind != FolderEntry::File)
            continue;
        const bool leftover = e.name.isEmpty()
            ? PlaylistOrganiser::isRenameLeftover(QByteArrayView(e.rawName))
            : PlaylistOrganiser::isRenameLeftover(e.name);
        if (!leftover)
            continue;
        if (PlaylistOrganiser::recoverRenames(path) > 0) {
            std::unique_ptr<ListedFolder> again = ListedFolder::open(path, &l.error);
            QList<FolderEntry> fresh;
            if (again && again->read(fresh, &l.error))
                l.entries = std::move(fresh);
        }
        return;
    }
}

// Lists a sub-folder and, below it, every folder an analysis of `level`
// there may enter, each through its parent's descriptor; a folder that leads
// back to one above it (`chain`) is listed but not entered. Touches no model,
// so it runs on any thread; each descriptor is closed once its folder's
// sub-folders are open.
void listTree(ListedFolder &parent, const FolderEntry &entry, const QString &path, int level,
              const QSet<QString> &excluded, QList<QByteArray> &chain, Listing &l)
{
    const std::unique_ptr<ListedFolder> dir = parent.openChild(entry, &l.error);
    l.opened = dir != nullptr;
    if (!l.opened)
        return;
    l.identity = dir->identity();
    l.read = dir->read(l.entries, &l.error);
    if (!l.read)
        return;
    recoverLeftovers(path, l);
    prepare(l, false);
    if (!l.identity.isEmpty() && chain.contains(l.identity))
        return;
    const std::vector<size_t> sub = enterable(l, path, level, excluded);
    if (sub.empty())
        return;
    l.children.resize(size_t(l.entries.size()));
    chain.append(l.identity);
    for (size_t i : sub) {
        const FolderEntry &e = l.entries.at(qsizetype(i));
        l.children[i] = std::make_unique<Listing>();
        listTree(*dir, e, FolderAnalysis::joinPath(path, e.name), level - 1, excluded, chain,
                 *l.children[i]);
    }
    chain.removeLast();
}

// One analysis run: the model, the excluded paths in their compared form
// and the identities of the folders being walked (a folder met again below
// itself, through a link or a bind mount, is not entered a second time).
struct Run
{
    AnalysisModel &model;
    QSet<QString> excluded;
    int add = 0;
    QList<QByteArray> chain;
    std::unique_ptr<WorkerPool> pool;

    int analyseLevel(Node node, Listing *listed, const QString &path, int level, bool top);
    // The listings of the sub-folders `sub` of the top folder, made on every
    // core in windows of a few dozen, so that memory stays small.
    void listAhead(ListedFolder &dir, Listing &l, const QString &path, int level,
                   const std::vector<size_t> &sub, size_t &listedUpTo, size_t upTo);
};

int countOf(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

void Run::listAhead(ListedFolder &dir, Listing &l, const QString &path, int level,
                    const std::vector<size_t> &sub, size_t &listedUpTo, size_t upTo)
{
    constexpr size_t window = 64;
    if (listedUpTo >= sub.size() || sub[listedUpTo] > upTo)
        return;
    const size_t from = listedUpTo;
    const size_t to = std::min(sub.size(), from + window);
    listedUpTo = to;
    const auto job = [&](size_t k) {
        const size_t at = sub[from + k];
        const FolderEntry &e = l.entries.at(qsizetype(at));
        l.children[at] = std::make_unique<Listing>();
        QList<QByteArray> below = chain;
        listTree(dir, e, FolderAnalysis::joinPath(path, e.name), level - 1, excluded, below,
                 *l.children[at]);
    };
    if (!pool)
        pool = std::make_unique<WorkerPool>();
    pool->run(to - from, job);
}

int Run::analyseLevel(Node node, Listing *listed, const QString &path, int level, bool top)
{
    if (excluded.contains(FolderAnalysis::comparablePath(path)))
        return 0;
    // The top folder is opened by its path and listed here; the folders
    // below it were listed ahead.
    Listing here;
    std::unique_ptr<ListedFolder> topDir;
    if (!listed) {
        topDir = ListedFolder::open(path, &here.error);
        here.opened = topDir != nullptr;
        if (here.opened) {
            here.identity = topDir->identity();
            here.read = topDir->read(here.entries, &here.error);
            if (here.read)
                recoverLeftovers(path, here);
        }
        listed = &here;
    }
    Listing &l = *listed;
    if (!l.opened || !l.read) {
        qWarning().noquote() << "analysis: cannot list" << path << ":" << l.error;
        return 0;
    }
    const QByteArray identity = l.identity;
    if (!identity.isEmpty() && chain.contains(identity)) {
        qWarning().noquote() << "analysis:" << path
                             << "leads back to a folder above it; not entered";
        return 0;
    }
    chain.append(identity);
    model.keepResponsive();

    QList<FolderEntry> &entries = l.entries;
    const bool progress = top && entries.size() >= FolderAnalysis::INT_SHOW_PROGRESS_COUNT;
    std::vector<size_t> sub;
    size_t listedUpTo = 0;
    if (topDir) {
        prepare(l, progress);
        sub = enterable(l, path, level, excluded);
        l.children.resize(size_t(entries.size()));
    }
    int own = l.own;

    // Children already in the tree (a path opened before, a playlist added
    // by a command) are used again instead of being listed twice.
    QHash<QString, Node> existing;
    for (Node child : model.children(node))
        existing.insert(model.path(child), child);

    if (progress)
        model.openProgress(int(entries.size()), entries.first().name);

    int subTotal = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (progress && model.isCancelled())
            break;
        const FolderEntry &e = entries.at(i);
        if (e.kind == FolderEntry::Folder) {
            const QString childPath = FolderAnalysis::joinPath(path, e.name);
            if (progress)
                model.setProgress(int(i + 1), childPath);
            if (e.hidden)
                continue;
            Node child = existing.value(childPath);
            if (child && model.isPlaylist(child))
                child = nullptr;
            const bool known = child != nullptr;
            if (!child)
                child = model.insertFolder(node, e.name, childPath);
            if (level <= 1)
                continue;
            if (known && model.isAnalysed(child)) {
                subTotal += countOf(model.countText(child));
                continue;
            }
            if (excluded.contains(FolderAnalysis::comparablePath(childPath)))
                continue;
            if (topDir)
                listAhead(*topDir, l, path, level, sub, listedUpTo, size_t(i));
            Listing *childListing
                = size_t(i) < l.children.size() ? l.children[size_t(i)].get() : nullptr;
            if (!childListing) {
                // Listed ahead whenever it can be entered; kept as a plain
                // failure should that ever not hold.
                qWarning().noquote() << "analysis: cannot open" << childPath << ": not listed";
                continue;
            }
            if (!childListing->opened) {
                qWarning().noquote()
                    << "analysis: cannot open" << childPath << ":" << childListing->error;
                continue;
            }
            subTotal += analyseLevel(child, childListing, childPath, level - 1, false);
            l.children[size_t(i)].reset();
        } else if (e.kind == FolderEntry::File) {
            if (FolderAnalysis::isMusicFile(e.name)) {
                ++own;
            } else if ((top || add == 1) && FolderAnalysis::isPlaylistFile(e.name)) {
                const QString childPath = FolderAnalysis::joinPath(path, e.name);
                if (!existing.contains(childPath))
                    model.insertPlaylist(node, e.name, childPath);
            }
        }
    }
    if (progress)
        model.closeProgress();

    chain.removeLast();
    const int total = own + subTotal;
    model.setCountText(node, QString::number(total));
    model.setOwnMusicCount(node, own);
    model.expand(node);
    return total;
}

} // namespace

namespace {

QByteArrayView rawExtension(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
}

bool inRawList(QByteArrayView ext, const QStringList &list)
{
    for (const QString &e : list) {
        if (ext.size() == e.size() && QLatin1StringView(ext) == e)
            return true;
    }
    return false;
}

void scanFolder(const QString &folder, bool sub, QStringList &out, QSet<QString> &visited)
{
    // A folder reached twice through links is listed once, so a link loop
    // cannot make the scan run forever.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    // The file system lists in its own order (hash order on ext4): the
    // musics are added in name order with numbers compared as numbers, as
    // Explorer shows them, the folder's own files before its sub-folders.
    QStringList files;
    QStringList folders;
    QDirIterator it(folder,
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir())
            folders << info.fileName();
        else
            files << info.fileName();
    }
    std::sort(files.begin(), files.end(), StringCorrelation::naturalLess);
    std::sort(folders.begin(), folders.end(), StringCorrelation::naturalLess);
    const QDir dir(folder);
    for (const QString &name : std::as_const(files)) {
        const QString full = FileCorrelation::nativePath(dir.filePath(name));
        if (FolderAnalysis::isMusicFile(full))
            out << full;
    }
    if (!sub)
        return;
    for (const QString &name : std::as_const(folders))
        scanFolder(FileCorrelation::nativePath(dir.filePath(name)), sub, out, visited);
}

} // namespace

QString FolderEntry::displayName() const
{
    return name.isEmpty() ? QFile::decodeName(rawName) : name;
}

bool FolderAnalysis::isMusicFileName(QByteArrayView name)
{
    const QByteArrayView ext = rawExtension(name);
    return !ext.isEmpty()
        && (inRawList(ext, TagConstant::STRS_MUSIC_EXTENSIONS1)
            || inRawList(ext, STRS_MUSIC_EXTENSIONS2));
}

QStringList FolderAnalysis::musicsInFolder(const QString &folder, bool sub)
{
    QStringList out;
    QSet<QString> visited;
    const QString native = FileCorrelation::nativePath(folder);
    if (!QFileInfo(native).isDir())
        return out;
    scanFolder(native, sub, out, visited);
    return out;
}

bool FolderAnalysis::isPlaylistFileName(QByteArrayView name)
{
    const QByteArrayView ext = rawExtension(name);
    return !ext.isEmpty() && inRawList(ext, PlaylistConstant::STRS_PLAYLIST_EXTENSIONS);
}

bool FolderAnalysis::isMusicExtension(QStringView extension)
{
    return !extension.isEmpty()
        && (inList(extension, TagConstant::STRS_MUSIC_EXTENSIONS1)
            || inList(extension, STRS_MUSIC_EXTENSIONS2));
}

bool FolderAnalysis::isMusicFile(const QString &name)
{
    // A dot in a folder of a whole path is no extension.
    const qsizetype separator
        = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= separator)
        return false;
    return isMusicExtension(QStringView(name).mid(dot + 1));
}

bool FolderAnalysis::isPlaylistFile(const QString &name)
{
    const QStringView ext = extensionOf(name);
    return !ext.isEmpty() && inList(ext, PlaylistConstant::STRS_PLAYLIST_EXTENSIONS);
}

QString FolderAnalysis::comparablePath(const QString &path)
{
    QString p = FileCorrelation::standardPathSeparator(path, 0).toLower();
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1String(":/")))
        p.chop(1);
    return p;
}

bool FolderAnalysis::isExcluded(const QString &path, const QStringList &excluded)
{
    const QString p = comparablePath(path);
    for (const QString &e : excluded) {
        if (!e.trimmed().isEmpty() && comparablePath(e) == p)
            return true;
    }
    return false;
}

QString FolderAnalysis::joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    // A folder written with backslashes (a drive letter) keeps them.
    const QChar sep = folder.contains(QLatin1Char('\\')) || folder.endsWith(QLatin1Char(':'))
        ? QLatin1Char('\\')
        : QDir::separator();
    return folder + sep + name;
}

int FolderAnalysis::analysisPathMusic(AnalysisModel &model, AnalysisModel::Node node, int depth,
                                      int add, const QStringList &excluded)
{
    if (!node || model.isAnalysed(node))
        return 0;
    // A count shown from below is replaced by the full one: the folders
    // above change by the difference only.
    const QString before = model.countText(node);
    const int shownBefore = before == STR_NOT_ANALYSED ? 0 : countOf(before);
    Run run { model, {}, add, {}, nullptr };
    for (const QString &e : excluded) {
        if (!e.trimmed().isEmpty())
            run.excluded.insert(comparablePath(e));
    }
    const int total = run.analyseLevel(node, nullptr, model.path(node), depth, true);
    if (total != shownBefore) {
        for (Node up = model.parent(node); up; up = model.parent(up))
            model.setCountText(up,
                               QString::number(countOf(model.countText(up)) + total - shownBefore));
    }
    return total;
}
