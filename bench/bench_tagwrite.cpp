// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of tag writes that cannot lose a file, against the tag library's
// own in-place save of the same files in the same run:
// - a batch of 1,000 files (flac and mp3 from the real encoders) whose new
//   title fits the tag's padding: musicInfo's save (one page written in
//   place) against TagLib's save; limit 1.5x;
// - a ~200 MB flac whose tag grows by 100 KB: musicInfo's save (a complete
//   copy, synced and renamed over the file) against TagLib's in-place
//   rewrite, by time and by bytes written; limit: TagLib's cost plus one
//   copy of the file.
#include "musicinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

const int kFiles = 1000;
const int kRounds = 3;

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_tagwrite: %s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The bytes this process has written so far (the write calls' total).
qint64 writtenBytes()
{
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

bool tagLibSave(const QString &path, const QString &title)
{
    const QByteArray name = QFile::encodeName(path);
    const TagLib::String text(title.toUtf8().constData(), TagLib::String::UTF8);
    if (path.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File f(name.constData());
        f.ID3v2Tag(true)->setTitle(text);
        return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3,
                      TagLib::File::DoNotDuplicate);
    }
    TagLib::FLAC::File f(name.constData());
    f.xiphComment(true)->setTitle(text);
    return f.save();
}

bool ourSave(const QString &path, const QString &title)
{
    musicInfo info(path);
    const MusicObject m = info.openMusic(1);
    if (!m)
        return false;
    info.writeMusic_title(m, title);
    return info.saveMusicInfo(m);
}

// Copies `from` into `count` files in `dir` and gives each a first save by
// the tag library, so that every tag has the layout (and the padding) that
// both savers then keep.
QStringList makeSet(const QString &dir, const QStringList &from, int count)
{
    QDir().mkpath(dir);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString seed = from.at(i % from.size());
        const QString path = dir + QStringLiteral("/%1.").arg(i, 4, 10, QLatin1Char('0'))
            + QFileInfo(seed).suffix();
        QFile::copy(seed, path);
        tagLibSave(path, QStringLiteral("Seed title"));
        files << path;
    }
    return files;
}

template<class F>
double timeBatch(const QStringList &files, const QString &title, F save, int *failed)
{
    QElapsedTimer t;
    t.start();
    for (const QString &path : files)
        *failed += save(path, title) ? 0 : 1;
    return t.nsecsElapsed() / 1e6;
}

// A plain copy of the file beside it, synced: the "one extra copy".
double timeCopy(const QString &path)
{
    QElapsedTimer t;
    t.start();
    QFile in(path);
    QFile out(path + QStringLiteral(".copy"));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        out.write(chunk);
    ::fsync(out.handle());
    out.close();
    const double ms = t.nsecsElapsed() / 1e6;
    out.remove();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_tagwrite-XXXXXX"));
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    const QString flac = QStandardPaths::findExecutable(QStringLiteral("flac"));
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (sox.isEmpty() || flac.isEmpty() || lame.isEmpty()) {
        std::fprintf(stderr, "bench_tagwrite: needs sox, flac and lame\n");
        return 1;
    }

    // Seeds: 3 s of a tone, encoded by flac (with its default padding) and
    // by lame (with an ID3v2 tag only, and with ID3v1 and ID3v2 tags).
    const QString wav = dir.filePath(QStringLiteral("seed.wav"));
    const QString seedFlac = dir.filePath(QStringLiteral("seed.flac"));
    const QString seedMp3 = dir.filePath(QStringLiteral("seed.mp3"));
    const QString seedMp3v1 = dir.filePath(QStringLiteral("seedv1.mp3"));
    if (!run(sox,
             { QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
               QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
               QStringLiteral("16"), wav, QStringLiteral("synth"), QStringLiteral("3"),
               QStringLiteral("sine"), QStringLiteral("440") })
        || !run(flac,
                { QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-T"),
                  QStringLiteral("TITLE=Seed"), QStringLiteral("-T"),
                  QStringLiteral("ARTIST=Bench"), wav, QStringLiteral("-o"), seedFlac })
        || !run(lame,
                { QStringLiteral("--quiet"), QStringLiteral("--id3v2-only"), QStringLiteral("--tt"),
                  QStringLiteral("Seed"), QStringLiteral("--ta"), QStringLiteral("Bench"), wav,
                  seedMp3 })
        || !run(lame,
                { QStringLiteral("--quiet"), QStringLiteral("--add-id3v2"), QStringLiteral("--tt"),
                  QStringLiteral("Seed"), QStringLiteral("--ta"), QStringLiteral("Bench"), wav,
                  seedMp3v1 }))
        return 1;

    const auto batch = [&](const QString &name, const QStringList &seeds, double *ratio) {
        const QStringList base
            = makeSet(dir.filePath(name + QStringLiteral("-taglib")), seeds, kFiles);
        const QStringList ours
            = makeSet(dir.filePath(name + QStringLiteral("-ours")), seeds, kFiles);
        // Titles of the same length alternate, so that every round changes
        // every file and every new tag fits the old one's padding.
        double bestBase = 1e300;
        double bestOurs = 1e300;
        int failed = 0;
        for (int round = 0; round < kRounds; ++round) {
            const QString title
                = QStringLiteral("Title %1 %2").arg(QLatin1Char(round % 2 ? 'B' : 'A')).arg(round);
            bestBase = std::min(bestBase, timeBatch(base, title, tagLibSave, &failed));
            bestOurs = std::min(bestOurs, timeBatch(ours, title, ourSave, &failed));
        }
        if (failed) {
            std::fprintf(stderr, "bench_tagwrite: %d saves failed\n", failed);
            return false;
        }
        *ratio = bestOurs / bestBase;
        std::printf("%s: %d files, best of %d rounds: TagLib in-place save %.1f ms, musicInfo save "
                    "%.1f ms\n",
                    qPrintable(name), kFiles, kRounds, bestBase, bestOurs);
        return true;
    };
    double ratio = 0;
    if (!batch(QStringLiteral("flac+mp3 (ID3v2)"), { seedFlac, seedMp3 }, &ratio))
        return 1;
    std::printf("musicInfo / TagLib in-place, tags fitting the padding (one place changes): %.2fx "
                "(limit 1.50x) %s\n",
                ratio, ratio <= 1.5 ? "ok" : "MISSED");
    // An ID3v1 tag beside the ID3v2 tag changes a second place at the end
    // of the file; two writes could be parted by a kill, so these files are
    // saved by a synced copy. Shown for its cost; the limit above is for
    // tags whose changes lie in one place.
    if (!batch(QStringLiteral("mp3 (ID3v1 and ID3v2)"), { seedMp3v1 }, &ratio))
        return 1;
    std::printf("musicInfo / TagLib in-place, mp3 with ID3v1 and ID3v2 (two places change, "
                "copied): %.2fx (no limit)\n",
                ratio);

    // The large rewrite: a ~200 MB flac of noise, its tag grown by 100 KB.
    const QString noise = dir.filePath(QStringLiteral("noise.wav"));
    const QString big = dir.filePath(QStringLiteral("big.flac"));
    if (!run(sox,
             { QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
               QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
               QStringLiteral("16"), noise, QStringLiteral("synth"), QStringLiteral("1150"),
               QStringLiteral("whitenoise") })
        || !run(flac,
                { QStringLiteral("-0"), QStringLiteral("-s"), QStringLiteral("-f"), noise,
                  QStringLiteral("-o"), big }))
        return 1;
    QFile::remove(noise);
    const qint64 size = QFileInfo(big).size();
    const QString grown(100000, QLatin1Char('g'));
    const QString bigBase = dir.filePath(QStringLiteral("big-taglib.flac"));
    const QString bigOurs = dir.filePath(QStringLiteral("big-ours.flac"));
    QFile::copy(big, bigBase);
    QFile::copy(big, bigOurs);
    // Best of two for each, from fresh copies of the file, each after the
    // volume has written back everything pending, so that no measure pays
    // for another's writes.
    double copyMs = 1e300;
    double baseMs = 1e300;
    double oursMs = 1e300;
    qint64 baseBytes = 0;
    qint64 oursBytes = 0;
    bool baseOk = true;
    bool oursOk = true;
    QElapsedTimer t;
    for (int round = 0; round < 2; ++round) {
        QFile::remove(bigBase);
        QFile::remove(bigOurs);
        QFile::copy(big, bigBase);
        QFile::copy(big, bigOurs);
        ::sync();
        copyMs = std::min(copyMs, timeCopy(big));
        ::sync();
        qint64 w0 = writtenBytes();
        t.start();
        baseOk = tagLibSave(bigBase, grown) && baseOk;
        baseMs = std::min(baseMs, t.nsecsElapsed() / 1e6);
        baseBytes = writtenBytes() - w0;
        ::sync();
        w0 = writtenBytes();
        t.restart();
        oursOk = ourSave(bigOurs, grown) && oursOk;
        oursMs = std::min(oursMs, t.nsecsElapsed() / 1e6);
        oursBytes = writtenBytes() - w0;
    }
    if (!baseOk || !oursOk) {
        std::fprintf(stderr, "bench_tagwrite: the large saves failed\n");
        return 1;
    }
    const double mb = size / 1048576.0;
    std::printf("large rewrite: %.1f MB flac, tag grown by 100 KB\n", mb);
    std::printf("TagLib in-place rewrite: %.0f ms, musicInfo copy and rename: %.0f ms, one synced "
                "copy: %.0f ms\n",
                baseMs, oursMs, copyMs);
    std::printf(
        "musicInfo large rewrite time vs TagLib + one copy: %.0f ms vs %.0f ms (%.2fx TagLib) %s\n",
        oursMs, baseMs + copyMs, oursMs / baseMs, oursMs <= baseMs + copyMs ? "ok" : "MISSED");
    std::printf("musicInfo large rewrite bytes written vs TagLib + one copy: %.1f MB vs %.1f MB "
                "(%.2f copies of the file) %s\n",
                oursBytes / 1048576.0, (baseBytes + size) / 1048576.0, double(oursBytes) / size,
                oursBytes <= baseBytes + size ? "ok" : "MISSED");
    return 0;
}
