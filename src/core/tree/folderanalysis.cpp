// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderanalysis.h"

#include "filecorrelation.h"
#include "folderlister.h"
#include "playlistconstant.h"
#include "playlistorganiser.h"
#include "tagconstant.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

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

// One analysis run: the model, the excluded paths in their compared form
// and the identities of the folders being walked (a folder met again below
// itself, through a link or a bind mount, is not entered a second time).
struct Run
{
    AnalysisModel &model;
    QSet<QString> excluded;
    int add = 0;
    QList<QByteArray> chain;

    int analyseLevel(Node node, std::unique_ptr<ListedFolder> dir, const QString &path, int level,
                     bool top);
};

int countOf(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

int Run::analyseLevel(Node node, std::unique_ptr<ListedFolder> dir, const QString &path, int level,
                      bool top)
{
    if (excluded.contains(FolderAnalysis::comparablePath(path)))
        return 0;
    QString error;
    if (!dir)
        dir = ListedFolder::open(path, &error);
    QList<FolderEntry> entries;
    if (!dir || !dir->read(entries, &error)) {
        qWarning().noquote() << "analysis: cannot list" << path << ":" << error;
        return 0;
    }
    // A batch rename killed halfway left playlists under temporary names:
    // they get their names back before the folder is shown.
    for (const FolderEntry &e : entries) {
        if (e.kind == FolderEntry::File
            && (e.name.isEmpty() ? PlaylistOrganiser::isRenameLeftover(QByteArrayView(e.rawName))
                                 : PlaylistOrganiser::isRenameLeftover(e.name))) {
            if (PlaylistOrganiser::recoverRenames(path) > 0) {
                entries.clear();
                std::unique_ptr<ListedFolder> again = ListedFolder::open(path, &error);
                if (!again || !again->read(entries, &error)) {
                    qWarning().noquote() << "analysis: cannot list" << path << ":" << error;
                    return 0;
                }
                dir = std::move(again);
            }
            break;
        }
    }
    const QByteArray identity = dir->identity();
    if (!identity.isEmpty() && chain.contains(identity)) {
        qWarning().noquote() << "analysis:" << path << "leads back to a folder above it; not entered";
        return 0;
    }
    chain.append(identity);
    model.keepResponsive();

    const bool progress = top && entries.size() >= FolderAnalysis::INT_SHOW_PROGRESS_COUNT;
    int own = 0;
    if (progress) {
        // The progress shows every entry in order, so all are named.
        for (FolderEntry &e : entries) {
            if (e.name.isEmpty())
                e.name = e.displayName();
        }
    } else {
        // Only folders and playlists become items; music files are counted
        // by the bytes of their names and dropped before sorting.
        qsizetype kept = 0;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            FolderEntry &e = entries[i];
            if (e.kind == FolderEntry::File && e.name.isEmpty()) {
                if (FolderAnalysis::isMusicFileName(e.rawName)) {
                    ++own;
                    continue;
                }
                if (!FolderAnalysis::isPlaylistFileName(e.rawName))
                    continue;
                e.name = e.displayName();
            }
            if (kept != i)
                entries[kept] = std::move(e);
            ++kept;
        }
        entries.resize(kept);
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });

    // Children already in the tree (a path opened before, a playlist added
    // by a command) are used again instead of being listed twice.
    QHash<QString, Node> existing;
    for (Node child : model.children(node))
        existing.insert(model.path(child), child);

    if (progress)
        model.openProgress(int(entries.size()), entries.first().name);

    int sub = 0;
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
                sub += countOf(model.countText(child));
                continue;
            }
            if (excluded.contains(FolderAnalysis::comparablePath(childPath)))
                continue;
            std::unique_ptr<ListedFolder> childDir = dir->openChild(e, &error);
            if (!childDir) {
                qWarning().noquote() << "analysis: cannot open" << childPath << ":" << error;
                continue;
            }
            sub += analyseLevel(child, std::move(childDir), childPath, level - 1, false);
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
    const int total = own + sub;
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

} // namespace

QString FolderEntry::displayName() const
{
    return name.isEmpty() ? QFile::decodeName(rawName) : name;
}

bool FolderAnalysis::isMusicFileName(QByteArrayView name)
{
    const QByteArrayView ext = rawExtension(name);
    return !ext.isEmpty()
        && (inRawList(ext, TagConstant::STRS_MUSIC_EXTENSIONS1) || inRawList(ext, STRS_MUSIC_EXTENSIONS2));
}

bool FolderAnalysis::isPlaylistFileName(QByteArrayView name)
{
    const QByteArrayView ext = rawExtension(name);
    return !ext.isEmpty() && inRawList(ext, PlaylistConstant::STRS_PLAYLIST_EXTENSIONS);
}

bool FolderAnalysis::isMusicFile(const QString &name)
{
    const QStringView ext = extensionOf(name);
    return !ext.isEmpty()
        && (inList(ext, TagConstant::STRS_MUSIC_EXTENSIONS1) || inList(ext, STRS_MUSIC_EXTENSIONS2));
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
    Run run{model, {}, add, {}};
    for (const QString &e : excluded) {
        if (!e.trimmed().isEmpty())
            run.excluded.insert(comparablePath(e));
    }
    const int total = run.analyseLevel(node, nullptr, model.path(node), depth, true);
    if (total != shownBefore) {
        for (Node up = model.parent(node); up; up = model.parent(up))
            model.setCountText(up, QString::number(countOf(model.countText(up)) + total - shownBefore));
    }
    return total;
}
