// SPDX-License-Identifier: GPL-3.0-or-later
#include "locallyrics.h"

#include "filecorrelation.h"
#include "musicinfo.h"
#include "stringcorrelation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct Walk
{
    const QString &musicPath;
    const QString &title;
    const QString &artist;
    double threshold;
    const LocalLyrics::Progress &progress;
    int done = 0;
    int total = 0;
    bool cancelled = false;

    QString folder(const QString &dir, bool top)
    {
        if (progress && !progress(dir, done, total)) {
            cancelled = true;
            return QString();
        }
        const QFileInfoList entries = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        if (top)
            total = int(entries.size());
        for (const QFileInfo &entry : entries) {
            QString found;
            if (entry.isDir()) {
                if (!entry.isSymLink())
                    found = folder(entry.filePath(), false);
            } else if (LocalLyrics::STRS_LYRICS_EXTENSIONS.contains(entry.suffix().toLower())
                       && LocalLyrics::isLyricsMatch(entry.filePath(), musicPath, title, artist,
                                                     threshold)) {
                found = entry.filePath();
            }
            if (top)
                ++done;
            if (!found.isEmpty() || cancelled)
                return found;
        }
        return QString();
    }
};

} // namespace

bool LocalLyrics::isLyricsMatch(const QString &lyricsPath, const QString &musicPath,
                                const QString &title, const QString &artist, double threshold)
{
    const auto similar = [threshold](const QString &a, const QString &b) {
        return StringCorrelation::isSimilar(a, b, threshold);
    };
    const QString name = QFileInfo(lyricsPath).completeBaseName();
    if (similar(QFileInfo(musicPath).completeBaseName(), name))
        return true;
    const auto splitMatches = [&](qsizetype start, qsizetype end) {
        const QString p0 = name.left(start);
        const QString p1 = name.mid(end);
        return (similar(title, p1) && artist == p0) || (similar(title, p0) && artist == p1);
    };
    // " - " first: an artist or a title may hold spaces ("Ogg Artist - Fourth").
    static const QString dash = QStringLiteral(" - ");
    const qsizetype at = name.indexOf(dash);
    if (at >= 0 && splitMatches(at, at + dash.size()))
        return true;
    static const QRegularExpression separator(QStringLiteral("\\s*[-\\._ ]\\s*"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = separator.match(name);
    if (m.hasMatch())
        return splitMatches(m.capturedStart(), m.capturedEnd());
    return similar(title, name) || similar(artist + title, name) || similar(title + artist, name);
}

LocalLyrics::Result LocalLyrics::findLocalLyrics(const QString &folder, const QString &musicPath,
                                                 const QString &title, const QString &artist,
                                                 double threshold, const Progress &progress)
{
    Walk walk { musicPath, title, artist, threshold, progress };
    Result result;
    result.path = walk.folder(FileCorrelation::standardPathSeparator(folder), true);
    result.cancelled = walk.cancelled;
    return result;
}

LocalLyrics::Result LocalLyrics::findLocalLyrics(const QString &folder, const QString &musicPath,
                                                 double threshold, const Progress &progress)
{
    musicInfo info(musicPath);
    const MusicObject object = info.openMusic(0);
    const QString title = object ? info.getMusic_title(object) : QString();
    const QString artist = object ? info.getMusic_artist(object) : QString();
    return findLocalLyrics(folder, musicPath, title, artist, threshold, progress);
}
