// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the five fields, length, bit rate and pictures of 2,000 mixed music
// files through musicInfo, against a bare TagLib loop reading the same and
// against mutagen, all in one run. Prints the two ratios.
#include "benchsupport.h"
#include "musicinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>

namespace {

const int kFiles = 2000;

// The source tree, found from this file's own path (the build passes it whole).
// What one reading loop saw, so that no loop can skip work.
struct Seen
{
    qint64 textBytes = 0;
    qint64 pictureBytes = 0;
    double seconds = 0;
};

Seen readWithMusicInfo(const QStringList &files)
{
    Seen s;
    for (const QString &path : files) {
        musicInfo info(path);
        const MusicObject music = info.openMusic(0);
        for (int i = 1; i <= 5; ++i)
            s.textBytes += info.getMusic_info(i, music).size();
        s.seconds += info.getMusicLenght(2, music).toDouble();
        s.textBytes += info.getMusicBitrate(music).size();
        for (const MusicPicture &p : info.getMusic_pictures(music))
            s.pictureBytes += p.data.size();
    }
    return s;
}

void addApic(const TagLib::ID3v2::Tag *tag, Seen &s)
{
    if (!tag)
        return;
    for (const TagLib::ID3v2::Frame *f : tag->frameList("APIC"))
        s.pictureBytes
            += static_cast<const TagLib::ID3v2::AttachedPictureFrame *>(f)->picture().size();
}

Seen readWithTagLib(const QStringList &files)
{
    Seen s;
    for (const QString &path : files) {
        TagLib::FileRef ref(QFile::encodeName(path).constData());
        if (ref.isNull())
            continue;
        if (const TagLib::Tag *t = ref.tag()) {
            s.textBytes
                += t->title().size() + t->artist().size() + t->album().size() + t->genre().size();
            s.textBytes += t->year() ? 4 : 0;
        }
        if (const TagLib::AudioProperties *p = ref.audioProperties()) {
            s.seconds += p->lengthInMilliseconds() / 1000.0;
            s.textBytes += QString::number(p->bitrate()).size();
        }
        TagLib::File *file = ref.file();
        if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
            addApic(mpeg->ID3v2Tag(false), s);
        else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
            addApic(wav->ID3v2Tag(), s);
        else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
            for (const TagLib::FLAC::Picture *p : flac->pictureList())
                s.pictureBytes += p->data().size();
        } else if (auto *ape = dynamic_cast<TagLib::APE::File *>(file)) {
            if (const TagLib::APE::Tag *t = ape->APETag(false)) {
                for (const auto &item : t->itemListMap()) {
                    if (item.second.type() == TagLib::APE::Item::Binary)
                        s.pictureBytes += item.second.binaryData().size();
                }
            }
        }
    }
    return s;
}

// A copy of an Ogg Vorbis file with a 2 MB cover in its comment.
QString oggWithCover(const QString &source, const QString &to)
{
    if (!QFile::copy(source, to))
        return QString();
    TagLib::Ogg::Vorbis::File f(QFile::encodeName(to).constData());
    if (!f.isValid())
        return QString();
    QByteArray data(2000000, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    auto *p = new TagLib::FLAC::Picture;
    p->setType(TagLib::FLAC::Picture::FrontCover);
    p->setMimeType("image/jpeg");
    p->setData(TagLib::ByteVector(data.constData(), unsigned(data.size())));
    f.tag()->addPicture(p);
    return f.save() ? to : QString();
}

// The Ogg Vorbis files read by TagLib's Vorbis file, as the same fields,
// length and bit rate.
Seen readOggWithTagLib(const QStringList &files)
{
    Seen s;
    for (const QString &path : files) {
        TagLib::Ogg::Vorbis::File f(QFile::encodeName(path).constData());
        if (!f.isValid())
            continue;
        const TagLib::Ogg::FieldListMap &map = f.tag()->fieldListMap();
        for (const char *key : { "TITLE", "ARTIST", "ALBUM", "DATE", "GENRE" }) {
            const auto it = map.find(key);
            if (it != map.end() && !it->second.isEmpty())
                s.textBytes += it->second.front().size();
        }
        s.seconds += f.audioProperties()->lengthInMilliseconds() / 1000.0;
        s.textBytes += QString::number(f.audioProperties()->bitrate()).size();
    }
    return s;
}

const char *kMutagenLoop = R"(
import sys, mutagen
from mutagen import aac, apev2
n = 0
for path in sys.stdin.read().splitlines():
    try:
        f = mutagen.File(path)
        if path.endswith(".aac") and (f is None or type(f).__name__ == "APEv2File"):
            f = aac.AAC(path)
    except Exception:
        continue
    if f is None:
        continue
    tags = f.tags or {}
    for key in list(tags.keys()):
        n += len(str(tags[key]))
    n += int(f.info.length * 1000) + int(getattr(f.info, "bitrate", 0))
    for p in getattr(f, "pictures", []):
        n += len(p.data)
print(n)
)";

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The per-file diagnostics of the tag analysis would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made"));
    if (!Bench::makeMusic(made))
        return 1;
    const QStringList kinds = QDir(made).entryList(QDir::Files, QDir::Name);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString kind = kinds.at(i % kinds.size());
        const QString to
            = dir.filePath(QStringLiteral("%1_%2").arg(i, 4, 10, QLatin1Char('0')).arg(kind));
        QFile::copy(made + QLatin1Char('/') + kind, to);
        files << to;
    }

    // Warm the page cache so the first loop pays no more than the others.
    readWithTagLib(files);

    QElapsedTimer t;
    t.start();
    const Seen bare = readWithTagLib(files);
    const qint64 tagLibNs = t.nsecsElapsed();
    t.restart();
    const Seen ours = readWithMusicInfo(files);
    const qint64 oursNs = t.nsecsElapsed();

    // The interpreter's start alone, so the loop's own cost can be shown too.
    QProcess idle;
    t.restart();
    idle.start(QStringLiteral("/usr/bin/python3"),
               { QStringLiteral("-c"), QString::fromUtf8(kMutagenLoop) });
    idle.closeWriteChannel();
    idle.waitForFinished(60000);
    const qint64 startNs = t.nsecsElapsed();

    QProcess py;
    t.restart();
    py.start(QStringLiteral("/usr/bin/python3"),
             { QStringLiteral("-c"), QString::fromUtf8(kMutagenLoop) });
    py.write(files.join(QLatin1Char('\n')).toUtf8());
    py.closeWriteChannel();
    py.waitForFinished(600000);
    const qint64 mutagenNs = t.nsecsElapsed();
    if (py.exitCode() != 0) {
        std::fprintf(stderr, "bench_tags: the mutagen loop failed: %s\n",
                     py.readAllStandardError().constData());
        return 1;
    }

    std::printf("files: %d (%lld formats), pictures read: %lld bytes (bare TagLib %lld)\n", kFiles,
                static_cast<long long>(kinds.size()), static_cast<long long>(ours.pictureBytes),
                static_cast<long long>(bare.pictureBytes));
    std::printf("bare TagLib: %.1f ms, musicInfo: %.1f ms, mutagen: %.1f ms\n", tagLibNs / 1e6,
                oursNs / 1e6, mutagenNs / 1e6);
    const double vsTagLib = double(oursNs) / double(tagLibNs);
    const double vsMutagen = double(mutagenNs) / double(oursNs);
    std::printf("musicInfo / bare TagLib: %.2fx (limit 1.30x) %s\n", vsTagLib,
                Bench::verdict(vsTagLib <= 1.3));
    std::printf("mutagen / musicInfo: %.1fx (at least 10x) %s\n", vsMutagen,
                Bench::verdict(vsMutagen >= 10));
    std::printf("mutagen without its %.1f ms start / musicInfo: %.1fx\n", startNs / 1e6,
                double(mutagenNs - startNs) / double(oursNs));

    // The cover of an Ogg file is never reported, so reading it must cost
    // little beside what the tag library spends decoding it.
    const QString cover = oggWithCover(made + QStringLiteral("/ogg.ogg"),
                                       dir.filePath(QStringLiteral("cover.ogg")));
    if (cover.isEmpty()) {
        std::fprintf(stderr, "bench_tags: the Ogg file with a cover could not be made\n");
        return 1;
    }
    const QStringList covers(200, cover);
    readOggWithTagLib(covers);
    t.restart();
    const Seen oggBare = readOggWithTagLib(covers);
    const qint64 oggTagLibNs = t.nsecsElapsed();
    t.restart();
    const Seen oggOurs = readWithMusicInfo(covers);
    const qint64 oggOursNs = t.nsecsElapsed();
    const double vsOgg = double(oggOursNs) / double(oggTagLibNs);
    std::printf("Ogg Vorbis with a 2 MB cover, 200 reads: musicInfo %.1f ms, bare TagLib %.1f ms "
                "(%.1f s, %.1f s of music): %.2fx (limit 0.25x) %s\n",
                oggOursNs / 1e6, oggTagLibNs / 1e6, oggOurs.seconds, oggBare.seconds, vsOgg,
                Bench::verdict(vsOgg <= 0.25 && oggOurs.seconds == oggBare.seconds));
    return 0;
}
