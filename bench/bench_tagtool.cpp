// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tag tool's field work on 1,000 music files (half mp3, half
// flac): a regular-expression find and replace plus the traditional to
// simplified conversion, read, changed, written and saved through
// TagToolCorrelation, against two bare TagLib loops that write the same five
// field values into copies of the same files:
//
// - plain: TagLib's own saves, in place, nothing synced. This is less work
//   than the tool does, because a TagLib save that changes the file's
//   length rewrites the file where it is, and a crash or a kill in the
//   middle leaves a broken file.
// - durable: TagLib with the tool's guarantee, the same work. Where the tool
//   commits a save in place (one write, not synced) the loop lets TagLib
//   save in place; where the tool writes a copy (found out for each file by
//   a first untimed run of the tool: the file's inode changed) the loop lets
//   TagLib save into the file read into memory, writes that to a temporary
//   file beside it with the old file's mode, fsyncs it and renames it over
//   the old file.
//
// The target is judged against the durable loop. The three loops take
// turns in blocks of 50 files; times are the best of three runs each.
#include "benchsupport.h"
#include "tagtoolcorrelation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tstring.h>
#include <taglib/xiphcomment.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kFiles = 1000;
const int kRuns = 3;
const int kBlock = 50;

TagLib::String tl(const QString &s)
{
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

TagToolOptions benchOptions()
{
    TagToolOptions o;
    o.convert = true;
    o.t2s = true;
    o.replace = true;
    o.regular = true;
    o.replaceTitle = true;
    o.replaceArtist = true;
    o.findText = QStringLiteral("\\s+Sunny$");
    o.replText = QStringLiteral(" Rainy");
    return o;
}

// Files [from, to) through the tool; adds the files written to *written.
qint64 runTool(const QStringList &files, int from, int to, int *written)
{
    const TagToolOptions o = benchOptions();
    const QRegularExpression re = TagToolCorrelation::findRegex(o);
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (int i = from; i < to; ++i)
        n += TagToolCorrelation::handleMusicInfo(files.at(i), o, re) ? 1 : 0;
    *written += n;
    return t.nsecsElapsed();
}

// The five values the tool writes, in the tag library's form.
struct Values
{
    TagLib::String title, artist, album, date, genre;
    unsigned year = 0;
};

// Writes the values as the tool does (ID3v2.3 for mp3, the Vorbis comment
// for flac) and saves through the file's own stream.
bool saveMp3(TagLib::MPEG::File &f, const Values &v)
{
    TagLib::ID3v2::Tag *tag = f.isValid() ? f.ID3v2Tag(false) : nullptr;
    if (!tag)
        return false;
    tag->setTitle(v.title);
    tag->setArtist(v.artist);
    tag->setAlbum(v.album);
    tag->setYear(v.year);
    tag->setGenre(v.genre);
    return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
}

bool saveFlac(TagLib::FLAC::File &f, const Values &v)
{
    TagLib::Ogg::XiphComment *c = f.isValid() ? f.xiphComment(false) : nullptr;
    if (!c)
        return false;
    c->addField("TITLE", v.title, true);
    c->addField("ARTIST", v.artist, true);
    c->addField("ALBUM", v.album, true);
    c->addField("DATE", v.date, true);
    c->addField("GENRE", v.genre, true);
    return f.save();
}

bool isMp3(const QString &path)
{
    return path.endsWith(QLatin1String(".mp3"));
}

// TagLib's own save, in place.
bool saveInPlace(const QString &path, const Values &v)
{
    const QByteArray name = QFile::encodeName(path);
    if (isMp3(path)) {
        TagLib::MPEG::File f(name.constData(), false);
        return saveMp3(f, v);
    }
    TagLib::FLAC::File f(name.constData(), false);
    return saveFlac(f, v);
}

// TagLib saves into the file's bytes in memory; they go to a temporary file
// beside it with the old file's mode, synced, renamed over the old file.
bool saveByCopy(const QString &path, const Values &v)
{
    const QByteArray name = QFile::encodeName(path);
    const int in = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return false;
    }
    TagLib::ByteVector bytes(unsigned(st.st_size), '\0');
    const ssize_t got = ::pread(in, bytes.data(), size_t(st.st_size), 0);
    ::close(in);
    if (got != st.st_size)
        return false;
    TagLib::ByteVectorStream stream(bytes);
    bool saved = false;
    if (isMp3(path)) {
        TagLib::MPEG::File f(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        saved = saveMp3(f, v);
    } else {
        TagLib::FLAC::File f(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        saved = saveFlac(f, v);
    }
    if (!saved)
        return false;
    const TagLib::ByteVector &out = *stream.data();
    const QByteArray temp = name + ".bench-copy";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    for (size_t done = 0; ok && done < out.size();) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.constData(), name.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

// The bare loop over files [from, to); with `byCopy` empty every file is
// saved by TagLib in place, else file i is saved by a synced copy where
// byCopy[i] is true. Adds the files written to *written.
qint64 runTagLib(const QStringList &files, int from, int to, const Values &v,
                 const std::vector<bool> &byCopy, int *written)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (int i = from; i < to; ++i) {
        const bool copy = !byCopy.empty() && byCopy[std::size_t(i)];
        n += (copy ? saveByCopy(files.at(i), v) : saveInPlace(files.at(i), v)) ? 1 : 0;
    }
    *written += n;
    return t.nsecsElapsed();
}

qint64 inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

bool copyAll(const QStringList &sources, const QString &folder, QStringList *out)
{
    QDir().mkpath(folder);
    out->clear();
    for (int i = 0; i < kFiles; ++i) {
        const QString from = sources.at(i % sources.size());
        const QString to
            = QStringLiteral("%1/%2_%3").arg(folder).arg(i).arg(QFileInfo(from).fileName());
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return false;
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        *out << to;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made"));
    if (!Bench::makeMusic(made, QStringLiteral("mp3,flac")))
        return 1;
    const QStringList sources
        = { made + QStringLiteral("/mp3.mp3"), made + QStringLiteral("/flac.flac") };

    // The values the tool produces, so the bare loops write exactly those.
    const TagToolOptions o = benchOptions();
    const QStringList fields = TagToolCorrelation::applySteps(
        { QStringLiteral("晴天 Sunny"), QStringLiteral("周杰倫"), QStringLiteral("葉惠美"),
          QStringLiteral("2003"), QStringLiteral("Pop") },
        QString(), o, TagToolCorrelation::findRegex(o));
    Values values;
    values.title = tl(fields.at(0));
    values.artist = tl(fields.at(1));
    values.album = tl(fields.at(2));
    values.date = tl(fields.at(3));
    values.year = fields.at(3).toUInt();
    values.genre = tl(fields.at(4));

    // Which files the tool writes by a copy: an untimed first run.
    std::vector<bool> byCopy;
    {
        QStringList probe;
        if (!copyAll(sources, dir.filePath(QStringLiteral("probe")), &probe)) {
            std::fprintf(stderr, "bench_tagtool: cannot copy the fixtures\n");
            return 1;
        }
        std::vector<qint64> before;
        for (const QString &path : std::as_const(probe))
            before.push_back(inodeOf(path));
        int wrote = 0;
        runTool(probe, 0, kFiles, &wrote);
        if (wrote != kFiles) {
            std::fprintf(stderr, "bench_tagtool: the tool wrote %d of %d files\n", wrote, kFiles);
            return 1;
        }
        for (int i = 0; i < kFiles; ++i)
            byCopy.push_back(inodeOf(probe.at(i)) != before[std::size_t(i)]);
    }
    const int copies = int(std::count(byCopy.begin(), byCopy.end(), true));

    qint64 bestTool = -1, bestPlain = -1, bestDurable = -1;
    const auto keep = [](qint64 &best, qint64 t) { best = best < 0 ? t : std::min(best, t); };
    for (int run = 0; run < kRuns; ++run) {
        QStringList toolFiles, plainFiles, durableFiles;
        if (!copyAll(sources, dir.filePath(QStringLiteral("tool")), &toolFiles)
            || !copyAll(sources, dir.filePath(QStringLiteral("plain")), &plainFiles)
            || !copyAll(sources, dir.filePath(QStringLiteral("durable")), &durableFiles)) {
            std::fprintf(stderr, "bench_tagtool: cannot copy the fixtures\n");
            return 1;
        }
        // The three loops take turns in blocks of files, each block in
        // another order, so that a change in the machine's load (the time
        // of an fsync varies with it) falls on all three alike.
        int wroteTool = 0, wrotePlain = 0, wroteDurable = 0;
        qint64 plain = 0, durable = 0, tool = 0;
        for (int from = 0, block = 0; from < kFiles; from += kBlock, ++block) {
            const int to = std::min(kFiles, from + kBlock);
            for (int turn = 0; turn < 3; ++turn) {
                switch ((block + turn) % 3) {
                case 0:
                    plain += runTagLib(plainFiles, from, to, values, {}, &wrotePlain);
                    break;
                case 1:
                    durable += runTagLib(durableFiles, from, to, values, byCopy, &wroteDurable);
                    break;
                default:
                    tool += runTool(toolFiles, from, to, &wroteTool);
                }
            }
        }
        if (wroteTool != kFiles || wrotePlain != kFiles || wroteDurable != kFiles) {
            std::fprintf(stderr, "bench_tagtool: wrote %d, %d and %d of %d files\n", wroteTool,
                         wrotePlain, wroteDurable, kFiles);
            return 1;
        }
        keep(bestTool, tool);
        keep(bestPlain, plain);
        keep(bestDurable, durable);
    }
    std::printf("tag tool, replace + T2S on %d files (%d saved in place, %d by a synced copy): "
                "%.1f ms\n",
                kFiles, kFiles - copies, copies, bestTool / 1e6);
    std::printf("bare TagLib loop, same fields, TagLib's own saves in place, nothing synced: "
                "%.1f ms\n",
                bestPlain / 1e6);
    std::printf("bare TagLib loop, same fields, the tool's durability (in place where it is, "
                "else copy + fsync + rename): %.1f ms\n",
                bestDurable / 1e6);
    std::printf("ratio to the plain loop: %.2f\n", double(bestTool) / double(bestPlain));
    const double ratio = double(bestTool) / double(bestDurable);
    std::printf("ratio to the durable loop: %.2f (limit 1.50) %s\n", ratio,
                Bench::verdict(ratio <= 1.5));
    return 0;
}
