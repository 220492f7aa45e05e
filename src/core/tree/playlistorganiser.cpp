// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistorganiser.h"

#include "filecorrelation.h"
#include "playlistcorrelation.h"
#include "playlistpaths.h"
#include "stringcorrelation.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

qsizetype nameStart(const QString &path)
{
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
}

bool exists(const QString &path)
{
    // A dangling link counts as taken too: renaming onto it would replace it.
    const QFileInfo info(FileCorrelation::nativePath(path));
    return info.exists() || info.isSymLink();
}

bool renameFile(const QString &from, const QString &to)
{
    QFile f(FileCorrelation::nativePath(from));
    if (f.rename(FileCorrelation::nativePath(to)))
        return true;
    qWarning().noquote() << "rename:" << from << "->" << to << ":" << f.errorString();
    return false;
}

// A name in the same folder that nothing uses.
QString freeTemporaryName(const QString &path, int index)
{
    for (int n = 0;; ++n) {
        const QString candidate = path + QStringLiteral(".renaming-%1-%2").arg(index).arg(n);
        if (!exists(candidate))
            return candidate;
    }
}

} // namespace

QString PlaylistOrganiser::addPrefixesNumber(const QString &path, int number, int count)
{
    const QString clean = FileCorrelation::removePathPrefixesNumber(path);
    const qsizetype cut = nameStart(clean);
    const int width = int(QString::number(qMax(count, 1)).size());
    return clean.left(cut) + QStringLiteral("%1 ").arg(number, width, 10, QLatin1Char('0'))
        + clean.mid(cut);
}

bool PlaylistOrganiser::isPlainFileName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
        && name != QLatin1String("..") && !name.contains(QChar(0));
}

PlaylistOrganiser::ConvertResult PlaylistOrganiser::convertPlaylist(const QString &playlist,
                                                                    const QString &target,
                                                                    const QString &extension)
{
    if (exists(target))
        return ConvertResult::TargetExists;
    // The stored template of the target format, else its built-in default.
    const QString templ = PlaylistCorrelation::formatTemplate(extension);
    if (templ.isEmpty())
        return ConvertResult::NoTemplate;
    const PlaylistCorrelation::PlaylistMusics read
        = PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 1, 0);
    if (!read.refusal.isEmpty())
        return ConvertResult::WriteFailed; // nothing is written from a playlist not read
    const QStringList &musics = read.entries;
    const QString fileName = PlaylistPaths::baseName(target);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    const QString text = PlaylistCorrelation::createPlaylistContent(
        musics, templ, PlaylistPaths::folderOf(target), name);
    if (!FileCorrelation::saveTextFile(FileCorrelation::nativePath(target), text)) {
        qWarning().noquote() << "convert: could not write" << target;
        return ConvertResult::WriteFailed;
    }
    return ConvertResult::Ok;
}

QList<PlaylistOrganiser::Rename>
PlaylistOrganiser::renameAll(const QList<QPair<QString, QString>> &renames)
{
    QList<Rename> results;
    QList<QString> parked; // the temporary name of each entry, empty when not moved
    for (int i = 0; i < renames.size(); ++i) {
        const auto &[from, to] = renames.at(i);
        Rename r{from, to, from == to && exists(from)};
        QString tmp;
        if (from != to) {
            tmp = freeTemporaryName(from, i);
            if (!renameFile(from, tmp))
                tmp.clear();
        }
        results.append(r);
        parked.append(tmp);
    }
    for (int i = 0; i < results.size(); ++i) {
        const QString &tmp = parked.at(i);
        if (tmp.isEmpty())
            continue;
        Rename &r = results[i];
        if (!exists(r.to) && renameFile(tmp, r.to)) {
            r.ok = true;
            continue;
        }
        if (exists(r.to))
            qWarning().noquote() << "rename:" << r.to << "exists already";
        if (!renameFile(tmp, r.from))
            qWarning().noquote() << "rename: the playlist" << r.from << "was left as" << tmp;
    }
    return results;
}

QList<PlaylistOrganiser::Rename> PlaylistOrganiser::numberPlaylists(const QStringList &paths)
{
    QList<QPair<QString, QString>> renames;
    for (int i = 0; i < paths.size(); ++i)
        renames.append({paths.at(i), addPrefixesNumber(paths.at(i), i + 1, int(paths.size()))});
    return renameAll(renames);
}

QList<PlaylistOrganiser::Rename> PlaylistOrganiser::unnumberPlaylists(const QStringList &paths)
{
    QList<QPair<QString, QString>> renames;
    for (const QString &p : paths) {
        const QString clean = FileCorrelation::removePathPrefixesNumber(p);
        if (clean.size() < p.size())
            renames.append({p, clean});
    }
    return renameAll(renames);
}
