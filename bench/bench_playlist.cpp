// SPDX-License-Identifier: GPL-3.0-or-later
// Playlist reading and rendering against their baselines, measured in the
// same run:
//  - reading a 100,000-entry m3u of full paths with the missing positions,
//    against a bare loop that stats the same resolved paths;
//  - rendering 1,000 tagged musics through the extended m3u template,
//    against one tag-read pass over them.
// Each figure is the best of several runs. Works in a temporary folder.
#include "benchsupport.h"
#include "databaseconstant.h"
#include "filecorrelation.h"
#include "musicinfo.h"
#include "playlistcorrelation.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// The bare loop both readings are measured against: read the playlist's
// bytes, take each line as a path and stat it. Given as C so that the
// end-to-end figure compares two whole processes doing the same work.
const char *const kBareLoop = R"(#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
int main(int argc, char **argv)
{
    FILE *f = fopen(argv[1], "rb");
    if (!f) return 1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    char *buf = malloc(n + 1);
    if (fread(buf, 1, n, f) != (size_t)n) return 1;
    buf[n] = 0;
    const char *dir = argv[2];
    size_t dirLen = strlen(dir);
    char path[8192];
    long missing = 0;
    for (char *line = buf; line < buf + n;) {
        char *end = memchr(line, '\n', buf + n - line);
        if (!end) end = buf + n;
        *end = 0;
        const char *p = line;
        if (*line != '/') {
            memcpy(path, dir, dirLen);
            path[dirLen] = '/';
            strcpy(path + dirLen + 1, line);
            p = path;
        }
        struct stat st;
        if (stat(p, &st) != 0 || !S_ISREG(st.st_mode)) ++missing;
        fputs(p, stdout);
        fputc('\n', stdout);
        line = end + 1;
    }
    fprintf(stderr, "%ld\n", missing);
    return 0;
}
)";

struct Corpus
{
    QString playlist;
    QString folder;
    QStringList resolved;
};

// 100,000 entries, every other one missing; full paths or paths relative to
// the playlist's folder.
bool makeCorpus(const QString &folder, bool relative, Corpus &c)
{
    const int entries = 100000;
    QDir().mkpath(folder + QStringLiteral("/music"));
    QString text;
    for (int i = 0; i < entries; ++i) {
        const QString name = QStringLiteral("music/%1 track.mp3").arg(i, 6, 10, QLatin1Char('0'));
        const QString path = folder + QLatin1Char('/') + name;
        if (i % 2 == 0) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
        }
        text += (relative ? name : path) + QLatin1Char('\n');
        c.resolved << path;
    }
    c.folder = folder;
    c.playlist = folder + QStringLiteral("/big.m3u");
    return FileCorrelation::saveTextFile(c.playlist, text, QStringLiteral("UTF-8"));
}

int bareInProcess(const Corpus &c)
{
    QFile f(c.playlist);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    const QByteArray dir = QFile::encodeName(c.folder) + '/';
    int missing = 0;
    QByteArray path;
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > from && bytes.at(stop - 1) == '\r')
            --stop;
        const QByteArray line = bytes.mid(from, stop - from);
        path = line.startsWith('/') ? line : dir + line;
        struct stat st;
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            ++missing;
        from = end + 1;
    }
    return missing;
}

const char *verdict(double ratio, double target)
{
    return ratio <= target ? "ok" : "MISSED";
}

double runProcess(const QString &program, const QStringList &args, QByteArray *out)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    const double ms = t.nsecsElapsed() / 1e6;
    *out = p.readAllStandardOutput();
    return ms;
}

int benchReading(const QString &folder)
{
    // The bare loop as its own program.
    const QString bare = folder + QStringLiteral("/bare-read-stat");
    QDir().mkpath(folder);
    {
        QFile src(bare + QStringLiteral(".c"));
        if (!src.open(QIODevice::WriteOnly) || src.write(kBareLoop) < 0)
            return 1;
    }
    const bool compiled = QProcess::execute(QStringLiteral("cc"),
                                            { QStringLiteral("-O2"), QStringLiteral("-o"), bare,
                                              bare + QStringLiteral(".c") })
        == 0;
    const QString cli
        = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/cantorel-cli");
    const QString db = folder + QStringLiteral("/system.db");
    for (const bool relative : { false, true }) {
        Corpus c;
        if (!makeCorpus(folder + (relative ? QStringLiteral("/rel") : QStringLiteral("/full")),
                        relative, c))
            return 1;
        const char *form = relative ? "relative" : "full";
        int missing = 0;
        int bareMissing = 0;
        double ours = 1e300;
        double base = 1e300;
        // Interleaved, best of seven each.
        for (int run = 0; run < 7; ++run) {
            ours = std::min(ours, bestMs(1, [&] {
                                missing = int(
                                    PlaylistCorrelation::getMusicsListFromPlaylist(c.playlist, 1, 3)
                                        .missing.size());
                            }));
            base = std::min(base, bestMs(1, [&] { bareMissing = bareInProcess(c); }));
        }
        if (missing != bareMissing || missing != 50000) {
            std::fprintf(stderr, "reading gave %d missing, the bare loop %d\n", missing,
                         bareMissing);
            return 1;
        }
        std::printf("in process (existence tested on up to 8 threads, the bare loop on one), "
                    "100000 %s entries, full paths + missing positions: %.1f ms; "
                    "bare read+stat loop %.1f ms; ratio %.2f (target <= 1.5) %s\n",
                    form, ours, base, ours / base, verdict(ours / base, 1.5));
        if (!compiled) {
            std::printf("end to end, %s entries: no C compiler (cc) for the bare loop, not "
                        "measured\n",
                        form);
            continue;
        }
        double cliMs = 1e300;
        double bareMs = 1e300;
        QByteArray cliOut;
        QByteArray bareOut;
        for (int run = 0; run < 7; ++run) {
            const double a
                = runProcess(cli,
                             { QStringLiteral("--db"), db, QStringLiteral("playlist"),
                               QStringLiteral("entries"), c.playlist, QStringLiteral("--full"),
                               QStringLiteral("--range"), QStringLiteral("marked") },
                             &cliOut);
            const double b = runProcess(bare, { c.playlist, c.folder }, &bareOut);
            if (a < 0 || b < 0) {
                std::fprintf(stderr, "a process failed\n");
                return 1;
            }
            cliMs = std::min(cliMs, a);
            bareMs = std::min(bareMs, b);
        }
        const QJsonObject o = QJsonDocument::fromJson(cliOut).object();
        if (o.value(QStringLiteral("missing")).toArray().size() != 50000
            || o.value(QStringLiteral("entries")).toArray().size() != 100000) {
            std::fprintf(stderr, "cantorel-cli did not give the entries\n");
            return 1;
        }
        std::printf("end to end, `playlist entries --full --range marked` of 100000 %s entries: "
                    "%.1f ms; bare read+stat process %.1f ms; ratio %.2f (target <= 1.5) %s\n",
                    form, cliMs, bareMs, cliMs / bareMs, verdict(cliMs / bareMs, 1.5));
    }
    return 0;
}

int benchRendering(const QString &folder)
{
    const QString made = folder + QStringLiteral("/made");
    if (!Bench::makeMusic(made, QStringLiteral("mp3")))
        return 1;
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
                                                          QStringLiteral("bench"), QChar(u'\\'));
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
    std::printf("ratio: %.2f (target <= 1.2) %s\n", ours / base, verdict(ours / base, 1.2));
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
