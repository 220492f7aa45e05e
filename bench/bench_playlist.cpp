// SPDX-License-Identifier: GPL-3.0-or-later
// Playlist reading and rendering against their baselines, measured in the
// same run:
//  - reading a 100,000-entry m3u of full paths with the missing positions,
//    against a bare loop that stats the same resolved paths;
//  - rendering 1,000 tagged musics through the extended m3u template,
//    against one tag-read pass over them.
// Each figure is the best of several runs. Works in a temporary folder.
#include "databaseconstant.h"
#include "filecorrelation.h"
#include "musicinfo.h"
#include "playlistcorrelation.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bestMs(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

int benchReading(const QString &folder)
{
    const int entries = 100000;
    QDir().mkpath(folder + QStringLiteral("/music"));
    QString text;
    QStringList resolved;
    for (int i = 0; i < entries; ++i) {
        const QString path
            = folder + QStringLiteral("/music/%1 track.mp3").arg(i, 6, 10, QLatin1Char('0'));
        if (i % 2 == 0) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
        }
        text += path + QLatin1Char('\n');
        resolved << path;
    }
    const QString playlist = folder + QStringLiteral("/big.m3u");
    if (!FileCorrelation::saveTextFile(playlist, text, QStringLiteral("UTF-8")))
        return 1;

    int missing = 0;
    const double ours = bestMs(5, [&] {
        missing
            = int(PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 1, 3).missing.size());
    });
    int bare = 0;
    const double base = bestMs(5, [&] {
        bare = 0;
        for (const QString &p : resolved) {
            struct stat st;
            if (::stat(QFile::encodeName(p).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                ++bare;
        }
    });
    if (missing != bare || missing != entries / 2) {
        std::fprintf(stderr, "reading gave %d missing, the bare loop %d\n", missing, bare);
        return 1;
    }
    std::printf("read %d-entry m3u, full paths, missing positions: %.1f ms\n", entries, ours);
    std::printf("bare stat loop over the same paths:               %.1f ms\n", base);
    std::printf("ratio: %.2f (target <= 1.5)\n", ours / base);
    return 0;
}

int benchRendering(const QString &folder)
{
    const QString made = folder + QStringLiteral("/made");
    QProcess maker;
    maker.start(QStringLiteral("/usr/bin/python3"),
                { QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                      + QStringLiteral("/../tests/fixtures/make_music.py"),
                  made, QStringLiteral("--formats"), QStringLiteral("mp3") });
    if (!maker.waitForFinished(120000) || maker.exitCode() != 0) {
        std::fprintf(stderr, "make_music.py failed: %s\n",
                     maker.readAllStandardError().constData());
        return 1;
    }
    QStringList musics;
    for (int i = 0; i < 1000; ++i) {
        const QString path
            = folder + QStringLiteral("/tagged/%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        QDir().mkpath(folder + QStringLiteral("/tagged"));
        if (!QFile::copy(made + QStringLiteral("/mp3.mp3"), path))
            return 1;
        musics << path;
    }
    QString templ;
    for (const DataBaseConstant::TemplateRow &row : DataBaseConstant::defaultTemplates()) {
        if (row.name == QStringLiteral("m3u扩展版"))
            templ = row.content;
    }
    QString text;
    const double ours = bestMs(5, [&] {
        text = PlaylistCorrelation::createPlaylistContent(musics, templ, folder,
                                                          QStringLiteral("bench"));
    });
    double total = 0;
    const double base = bestMs(5, [&] {
        total = 0;
        for (const QString &m : musics) {
            musicInfo info(m);
            const MusicObject music = info.openMusic(0);
            info.getMusic_title(music);
            info.getMusic_album(music);
            info.getMusic_artist(music);
            total += info.getMusicLenght(2, music).toDouble();
        }
    });
    if (total <= 0 || !text.contains(QStringLiteral("晴天"))) {
        std::fprintf(stderr, "the musics were not read\n");
        return 1;
    }
    std::printf("render 1000 tagged musics, extended m3u template: %.1f ms\n", ours);
    std::printf("one tag-read pass over them:                       %.1f ms\n", base);
    std::printf("ratio: %.2f (target <= 1.2)\n", ours / base);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramFolder::setProgramFolderForTests(dir.path());
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    int rc = benchReading(dir.path() + QStringLiteral("/read"));
    rc |= benchRendering(dir.path() + QStringLiteral("/render"));
    return rc;
}
