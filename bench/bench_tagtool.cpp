// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tag tool's field work on 1,000 music files (half mp3, half
// flac): a regular-expression find and replace plus the traditional to
// simplified conversion, read, changed, written and saved through
// TagToolCorrelation, against a bare TagLib loop that writes the same five
// field values into copies of the same files. Prints the ratio (best of
// three interleaved runs each).
#include "benchsupport.h"
#include "tagtoolcorrelation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstdio>

namespace {

const int kFiles = 1000;
const int kRuns = 3;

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

qint64 runTool(const QStringList &files, int *written)
{
    const TagToolOptions o = benchOptions();
    const QRegularExpression re = TagToolCorrelation::findRegex(o);
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (const QString &path : files)
        n += TagToolCorrelation::handleMusicInfo(path, o, re) ? 1 : 0;
    *written = n;
    return t.nsecsElapsed();
}

// Writes the five given values as the tool does (ID3v2.3 for mp3, the
// Vorbis comment for flac), with nothing else around it.
qint64 runTagLib(const QStringList &files, const QStringList &fields, int *written)
{
    const TagLib::String title = tl(fields.at(0)), artist = tl(fields.at(1)),
                         album = tl(fields.at(2)), genre = tl(fields.at(4));
    const unsigned year = fields.at(3).toUInt();
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (const QString &path : files) {
        const QByteArray name = QFile::encodeName(path);
        if (path.endsWith(QLatin1String(".mp3"))) {
            TagLib::MPEG::File f(name.constData(), false);
            TagLib::ID3v2::Tag *tag = f.ID3v2Tag(false);
            if (!tag)
                continue;
            tag->setTitle(title);
            tag->setArtist(artist);
            tag->setAlbum(album);
            tag->setYear(year);
            tag->setGenre(genre);
            n += f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3) ? 1
                                                                                               : 0;
        } else {
            TagLib::FLAC::File f(name.constData(), false);
            TagLib::Ogg::XiphComment *c = f.xiphComment(false);
            if (!c)
                continue;
            c->addField("TITLE", title, true);
            c->addField("ARTIST", artist, true);
            c->addField("ALBUM", album, true);
            c->addField("DATE", tl(fields.at(3)), true);
            c->addField("GENRE", genre, true);
            n += f.save() ? 1 : 0;
        }
    }
    *written = n;
    return t.nsecsElapsed();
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

    // The values the tool produces, so the bare loop writes exactly those.
    const TagToolOptions o = benchOptions();
    const QStringList fields = TagToolCorrelation::applySteps(
        { QStringLiteral("晴天 Sunny"), QStringLiteral("周杰倫"), QStringLiteral("葉惠美"),
          QStringLiteral("2003"), QStringLiteral("Pop") },
        QString(), o, TagToolCorrelation::findRegex(o));

    qint64 bestTool = -1, bestBare = -1;
    for (int run = 0; run < kRuns; ++run) {
        QStringList toolFiles, bareFiles;
        if (!copyAll(sources, dir.filePath(QStringLiteral("tool")), &toolFiles)
            || !copyAll(sources, dir.filePath(QStringLiteral("bare")), &bareFiles)) {
            std::fprintf(stderr, "bench_tagtool: cannot copy the fixtures\n");
            return 1;
        }
        int wroteTool = 0, wroteBare = 0;
        const qint64 bare = runTagLib(bareFiles, fields, &wroteBare);
        const qint64 tool = runTool(toolFiles, &wroteTool);
        if (wroteTool != kFiles || wroteBare != kFiles) {
            std::fprintf(stderr, "bench_tagtool: wrote %d and %d of %d files\n", wroteTool,
                         wroteBare, kFiles);
            return 1;
        }
        bestTool = bestTool < 0 ? tool : std::min(bestTool, tool);
        bestBare = bestBare < 0 ? bare : std::min(bestBare, bare);
    }
    std::printf("tag tool, replace + T2S on %d files: %.1f ms\n", kFiles, bestTool / 1e6);
    std::printf("bare TagLib loop writing the same fields: %.1f ms\n", bestBare / 1e6);
    const double ratio = double(bestTool) / double(bestBare);
    std::printf("ratio: %.2f (limit 1.50) %s\n", ratio, Bench::verdict(ratio <= 1.5));
    return 0;
}
