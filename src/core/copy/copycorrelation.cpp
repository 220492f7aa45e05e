// SPDX-License-Identifier: GPL-3.0-or-later
#include "copycorrelation.h"

#include "filecorrelation.h"
#include "playlistcorrelation.h"
#include "playlistpaths.h"
#include "safefile.h"
#include "volumeroots.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

QList<CopyCorrelation::Music> CopyCorrelation::readMusics(const QString &playlist)
{
    QList<Music> musics;
    const QStringList paths
        = PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 1, 0).entries;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        Music m = splitMusic(paths.at(i));
        m.position = int(i);
        musics.append(m);
    }
    return musics;
}

CopyCorrelation::Music CopyCorrelation::splitMusic(const QString &path)
{
    Music m;
    m.path = path;
    const qsizetype cut
        = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    m.fileName = path.mid(cut + 1);
    m.folder = cut < 0                                               ? QString()
        : (cut == 0 || (cut == 2 && path.at(1) == QLatin1Char(':'))) ? path.left(cut + 1)
                                                                     : path.left(cut);
    return m;
}

namespace {

// The mount point (POSIX) or drive ("F:/") a native full path lies on.
QString volumeOf(const QString &path)
{
    if (FileCorrelation::isPosixFullPath(path))
        return QDir::cleanPath(VolumeRoots::rootOf(path));
    return FileCorrelation::nativePath(FileCorrelation::splitDrivePath(path).first);
}

QString joinParts(const QString &volume, const QStringList &parts)
{
    QString base = volume;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + parts.join(QLatin1Char('/'));
}

QString comparable(const QString &path)
{
    // FAT sticks ignore letter case: "A.mp3" and "a.mp3" are one file there.
    return QDir::cleanPath(path).toLower();
}

bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString CopyCorrelation::withTwo(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= cut + 1)
        return path + QStringLiteral(" 2");
    return path.left(dot) + QStringLiteral(" 2") + path.mid(dot);
}

QString CopyCorrelation::targetPath(const QString &music, const QString &playlistFolder,
                                    const QString &target, bool keepLayout, bool *refused)
{
    if (refused)
        *refused = false;
    const Music m = splitMusic(music);
    if (m.fileName.isEmpty() || target.isEmpty())
        return QString();
    const QString root = QDir::cleanPath(FileCorrelation::nativePath(target));
    if (!keepLayout)
        return QDir::cleanPath(root + QLatin1Char('/') + FileCorrelation::nativePath(m.fileName));

    const QString relative = FileCorrelation::getRelativePath(music, playlistFolder);
    if (FileCorrelation::isFullPath(relative))
        return QString(); // another volume: there is no layout to keep
    // The steps are taken from the target's place on its volume: ".." climbs
    // one folder up, but never above the volume's root, so a playlist (from
    // someone else's stick) cannot send files onto another drive.
    const QString volume = volumeOf(root);
    if (volume.isEmpty()
        || !(root + QLatin1Char('/'))
                .startsWith(volume.endsWith(QLatin1Char('/')) ? volume : volume + QLatin1Char('/')))
        return QString();
    QStringList parts = root.mid(volume.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList steps
        = FileCorrelation::nativePath(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty())
        return QString();
    for (const QString &step : steps) {
        if (step == QLatin1String("."))
            continue;
        if (step == QLatin1String("..")) {
            if (parts.isEmpty()) {
                if (refused)
                    *refused = true;
                return QString();
            }
            parts.removeLast();
            continue;
        }
        parts << step;
    }
    return joinParts(volume, parts);
}

namespace {

// The volume (its root and device) that holds `path` or, while `path` does
// not exist yet, its nearest existing folder; empty when none can be found.
QString holdingVolume(const QString &path)
{
    QString at = QFileInfo(FileCorrelation::nativePath(path)).absoluteFilePath();
    while (!QFileInfo::exists(at)) {
        const QString up = QFileInfo(at).absolutePath();
        if (up == at)
            return QString();
        at = up;
    }
    const QStorageInfo volume(at);
    if (!volume.isValid())
        return QString();
    return volume.rootPath() + QLatin1Char('\n') + QString::fromLocal8Bit(volume.device());
}

} // namespace

CopyCorrelation::Run::Run(const QString &playlistFolder, const QString &target, bool keepLayout)
    : m_playlistFolder(playlistFolder)
    , m_target(target)
    , m_keepLayout(keepLayout)
    , m_volume(holdingVolume(target))
{
}

bool CopyCorrelation::Run::note(Note::Kind kind, const QString &music, const QString &target,
                                const QString &reason)
{
    qWarning().noquote() << "copy:" << music << ":" << reason;
    m_notes.append(Note { kind, music, target, reason });
    return kind == Note::Renamed;
}

bool CopyCorrelation::Run::hasFailures() const
{
    return std::any_of(m_notes.cbegin(), m_notes.cend(), [](const Note &n) {
        return n.kind == Note::Failed || n.kind == Note::LeavesVolume;
    });
}

bool CopyCorrelation::Run::copy(const QString &music)
{
    bool refused = false;
    QString to = targetPath(music, m_playlistFolder, m_target, m_keepLayout, &refused);
    if (refused)
        return note(Note::LeavesVolume, music, QString(),
                    QStringLiteral("其“..”路径超出了目标所在的磁盘，未复制"));
    if (to.isEmpty())
        return note(Note::OwnTarget, music, QString(), QStringLiteral("位于其他磁盘，未复制"));
    const QString from = FileCorrelation::nativePath(music);
    const QFileInfo source(from);
    if (!source.isFile())
        return note(Note::Missing, music, to, QStringLiteral("音乐文件不存在"));
    const QFileInfo existing(to);
    if (existing.exists() && existing.canonicalFilePath() == source.canonicalFilePath())
        return note(Note::OwnTarget, music, to, QStringLiteral("音乐已在目标位置"));

    // A name an earlier music of this run took is not written over.
    bool renamed = false;
    while (m_written.contains(comparable(to))) {
        if (m_written.value(comparable(to)) == source.absoluteFilePath())
            return true; // the same music listed twice: copied already
        to = withTwo(to);
        while (taken(to) && !m_written.contains(comparable(to)))
            to = withTwo(to);
        renamed = true;
    }

    const QString folder = QFileInfo(to).absolutePath();
    // A stick pulled during the run leaves its mount point behind as a
    // folder of the system disk: the copies would silently go there, and
    // the folders they need would be made there.
    if (!m_volume.isEmpty() && holdingVolume(folder) != m_volume)
        return note(Note::Failed, music, to, QStringLiteral("目标磁盘已移除或已更换，未复制"));
    if (!m_cleaned.contains(folder)) {
        m_cleaned.insert(folder);
        SafeFile::removeLeftovers(folder);
    }
    QString error;
    if (!FileCorrelation::copyFileWithDirs(from, to, &error))
        return note(Note::Failed, music, to, error);
    m_written.insert(comparable(to), source.absoluteFilePath());
    if (renamed)
        return note(
            Note::Renamed, music, to,
            QStringLiteral("同名文件已由本次复制写入，另存为“%1”").arg(QFileInfo(to).fileName()));
    return true;
}
