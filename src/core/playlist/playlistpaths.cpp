// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistpaths.h"

#include "filecorrelation.h"
#include "regularfile.h"

#include <QDir>
#include <QFileInfo>

namespace PlaylistPaths {

QString nativeOf(const QString &path)
{
    return FileCorrelation::nativePath(path);
}

QString baseName(const QString &path)
{
    const qsizetype cut
        = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString folderOf(const QString &file)
{
    const QString full
        = FileCorrelation::isFullPath(file) ? file : QDir::current().absoluteFilePath(file);
    const qsizetype cut
        = std::max(full.lastIndexOf(QLatin1Char('/')), full.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return QDir::currentPath();
    // Keep the separator of a root ("/", "E:\").
    if (cut == 0 || (cut == 2 && full.at(1) == QLatin1Char(':')))
        return full.left(cut + 1);
    return full.left(cut);
}

QString lowerExtension(const QString &file)
{
    const QString name = baseName(file);
    if (name.startsWith(QLatin1Char('.')))
        return name.mid(1).toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString resolveEntry(const QString &entry, const QString &folder, bool *exists)
{
    const QString full = FileCorrelation::getFullPath(entry, folder);
    if (isExistingFile(full)) {
        *exists = true;
        return full;
    }
    // A playlist written on Windows for this stick names its music with the
    // stick's drive letter; on a mounted volume the music is below its root.
    const bool windowsDrive = full.size() > 2 && full.at(1) == QLatin1Char(':');
    const QString onVolume
        = windowsDrive ? FileCorrelation::replaceDriveWithVolumeRoot(full, folder) : QString();
    *exists = !onVolume.isEmpty() && isExistingFile(onVolume);
    return *exists ? onVolume : full;
}

bool isExistingFile(const QString &path)
{
    return isRegularFile(nativeOf(path));
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(nativeOf(path));
    return info.isFile() ? info.size() : 0;
}

} // namespace PlaylistPaths
