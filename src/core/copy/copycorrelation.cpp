// SPDX-License-Identifier: GPL-3.0-or-later
#include "copycorrelation.h"

#include "filecorrelation.h"
#include "playlistcorrelation.h"
#include "playlistpaths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

QList<CopyCorrelation::Music> CopyCorrelation::readMusics(const QString &playlist)
{
    QList<Music> musics;
    const QStringList paths = PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 1, 0).entries;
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
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    m.fileName = path.mid(cut + 1);
    m.folder = cut < 0 ? QString() : (cut == 0 || (cut == 2 && path.at(1) == QLatin1Char(':')))
            ? path.left(cut + 1)
            : path.left(cut);
    return m;
}

QString CopyCorrelation::targetPath(const QString &music, const QString &playlistFolder,
                                    const QString &target, bool keepLayout)
{
    const Music m = splitMusic(music);
    if (m.fileName.isEmpty() || target.isEmpty())
        return QString();
    const QString root = QDir::cleanPath(FileCorrelation::nativePath(target));
    if (!keepLayout)
        return QDir::cleanPath(root + QLatin1Char('/') + FileCorrelation::nativePath(m.fileName));

    const QString relative = FileCorrelation::getRelativePath(music, playlistFolder);
    if (FileCorrelation::isFullPath(relative))
        return QString(); // another volume: there is no layout to keep
    // Only the steps below the playlist's folder are kept: a playlist (from
    // someone else's stick) must not be able to send files anywhere outside
    // the folder the user chose.
    QStringList parts;
    for (const QString &part : FileCorrelation::nativePath(relative).split(QLatin1Char('/'),
                                                                             Qt::SkipEmptyParts)) {
        if (part != QLatin1String("..") && part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty())
        return QString();
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    if (!path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')))
        return QString();
    return path;
}

CopyCorrelation::Run::Run(const QString &playlistFolder, const QString &target, bool keepLayout)
    : m_playlistFolder(playlistFolder)
    , m_target(target)
    , m_keepLayout(keepLayout)
{
}

bool CopyCorrelation::Run::copy(const QString &music)
{
    const QString to = targetPath(music, m_playlistFolder, m_target, m_keepLayout);
    if (to.isEmpty()) {
        qWarning().noquote() << "copy: not copied (another volume):" << music;
        return false;
    }
    const QString from = FileCorrelation::nativePath(music);
    const QFileInfo source(from);
    if (!source.isFile()) {
        qWarning().noquote() << "copy: the music is missing:" << music;
        return false;
    }
    const QFileInfo existing(to);
    if (existing.exists() && existing.canonicalFilePath() == source.canonicalFilePath()) {
        qWarning().noquote() << "copy: the music is its own target:" << music;
        return false;
    }
    if (!FileCorrelation::copyFileWithDirs(from, to))
        return false;
    if (m_written.contains(to))
        qWarning().noquote() << "copy: two musics of the same name, the later one kept:" << to;
    m_written.insert(to);
    return true;
}
