// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli tags read|write|picture-set|picture-delete|picture-export
#include "cli.h"

#include "compactjson.h"
#include "musicinfo.h"
#include "parallel.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// One file's record as compact JSON, written directly: the keys in the
// sorted order in which QJsonObject keeps (and writes) them, so the bytes are
// those QJsonDocument would write.
QByteArray readOne(const QString &path)
{
    musicInfo info(path);
    const MusicObject music = info.openMusic(0);
    const QString title = info.getMusic_title(music);
    const QString artist = info.getMusic_artist(music);
    const QString album = info.getMusic_album(music);
    const QString year = info.getMusic_year(music);
    const QString genre = info.getMusic_gener(music);
    const double length = info.getMusicLenght(2, music).toDouble();
    const QString bitrate = info.getMusicBitrate(music);
    const MusicPictureList pictures = music ? info.getMusic_pictures(music) : MusicPictureList();

    QByteArray o;
    o.reserve(256 + 2 * path.size());
    const auto key = [&o](const char *name) {
        o += '"';
        o += name;
        o += "\":";
    };
    const auto text = [&o, &key](const char *name, QStringView value) {
        key(name);
        CompactJson::appendString(o, value);
        o += ',';
    };
    o += '{';
    text("album", album);
    text("artist", artist);
    text("bitrate", bitrate);
    text("genre", genre);
    key("length");
    CompactJson::appendDouble(o, length);
    o += ',';
    text("path", path);
    key("pictures");
    o += '[';
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const MusicPicture &p = pictures.at(i);
        if (i > 0)
            o += ',';
        o += "{\"bytes\":";
        CompactJson::appendInteger(o, p.data.size());
        o += ",\"desc\":";
        CompactJson::appendString(o, p.desc);
        o += ",\"height\":";
        CompactJson::appendInteger(o, p.height);
        o += ",\"mime\":";
        CompactJson::appendString(o, p.mime);
        o += ",\"type\":";
        CompactJson::appendInteger(o, p.type);
        o += ",\"width\":";
        CompactJson::appendInteger(o, p.width);
        o += '}';
    }
    o += "],";
    text("title", title);
    key("year");
    CompactJson::appendString(o, year);
    o += '}';
    return o;
}

bool typeOption(const cli::Args &a, int &type)
{
    if (!a.hasOption(QStringLiteral("--type")))
        return false;
    bool ok = false;
    type = a.option(QStringLiteral("--type")).toInt(&ok);
    return ok && type >= 0 && type <= 20;
}

int run(const QStringList &words)
{
    static const QStringList fieldOptions
        = { QStringLiteral("--title"), QStringLiteral("--artist"), QStringLiteral("--album"),
            QStringLiteral("--year"), QStringLiteral("--genre") };
    // The command comes first; each command knows its own options only.
    const QString first = words.isEmpty() ? QString() : words.first();
    const QStringList options = first == QLatin1String("write") ? fieldOptions
        : first.startsWith(QLatin1String("picture-")) ? QStringList { QStringLiteral("--type") }
                                                      : QStringList();
    const cli::Args a = cli::parse(words, options);
    if (const int code = cli::checkValues(a))
        return code;
    const QStringList &p = a.positional;
    if (p.isEmpty())
        return cli::usage(QStringLiteral("tags: missing command"));
    const QString cmd = p.first();

    if (cmd == QLatin1String("read")) {
        if (p.size() < 2)
            return cli::usage(QStringLiteral("tags read FILE..."));
        // The files are read on every core (each file on one thread, as the
        // editor's readers do) and printed in the order given. Each thread
        // also writes its records' JSON: compact JSON of an array is its
        // elements' compact JSON between brackets, joined by commas.
        const QStringList files = p.mid(1);
        std::vector<QByteArray> records(size_t(files.size()));
        std::atomic<qsizetype> nextFile { 0 };
        Parallel::run(Parallel::partsFor(files.size(), 4), [&](int) {
            for (qsizetype i; (i = nextFile.fetch_add(1)) < files.size();)
                records[size_t(i)] = readOne(files.at(i));
        });
        qsizetype size = 3;
        for (const QByteArray &record : records)
            size += record.size() + 1;
        QByteArray all;
        all.reserve(size);
        all += '[';
        for (size_t i = 0; i < records.size(); ++i) {
            if (i > 0)
                all += ',';
            all += records[i];
        }
        all += "]\n";
        cli::outBytes(all);
        return cli::Ok;
    }

    if (cmd == QLatin1String("write")) {
        if (p.size() != 2)
            return cli::usage(QStringLiteral(
                "tags write FILE [--title T] [--artist A] [--album B] [--year Y] [--genre G]"));
        musicInfo info(p.at(1));
        const MusicObject music = info.openMusic(1);
        if (!music)
            return cli::fail(QStringLiteral("tags: cannot open ") + p.at(1));
        for (int i = 0; i < fieldOptions.size(); ++i) {
            if (a.hasOption(fieldOptions.at(i)))
                info.writeMusic_info(music, i + 1, a.option(fieldOptions.at(i)));
        }
        if (!info.saveMusicInfo(music))
            return cli::fail(
                QStringLiteral("tags: saving failed: %1: %2").arg(p.at(1), info.saveError()));
        return cli::Ok;
    }

    const bool set = cmd == QLatin1String("picture-set");
    const bool del = cmd == QLatin1String("picture-delete");
    const bool exp = cmd == QLatin1String("picture-export");
    if (!set && !del && !exp)
        return cli::usage(QStringLiteral("tags: unknown command ") + cmd);
    int type = 3;
    if (!typeOption(a, type) || p.size() != (del ? 2 : 3))
        return cli::usage(set       ? QStringLiteral("tags picture-set FILE --type N IMAGE")
                              : del ? QStringLiteral("tags picture-delete FILE --type N")
                                    : QStringLiteral("tags picture-export FILE --type N OUT"));
    musicInfo info(p.at(1));
    if (exp) {
        const std::optional<MusicPicture> picture
            = musicInfo::getPicture_type(info.getMusic_pictures(), type, 1);
        if (!picture)
            return cli::fail(
                QStringLiteral("tags: no picture of type %1 in %2").arg(type).arg(p.at(1)));
        if (!musicInfo::picture_to_file(*picture, p.at(2)))
            return cli::fail(QStringLiteral("tags: the picture could not be written to ")
                             + p.at(2));
        return cli::Ok;
    }
    const MusicObject music = info.openMusic(1);
    if (!music)
        return cli::fail(QStringLiteral("tags: cannot open ") + p.at(1));
    MusicPictureList pictures = info.getMusic_pictures(music);
    if (set) {
        if (!musicInfo::replacePicture_file(pictures, p.at(2), type))
            return cli::fail(QStringLiteral("tags: cannot read the image ") + p.at(2));
    } else {
        musicInfo::deletePicture(pictures, type);
    }
    if (!info.writeMusic_pictures(pictures, music))
        return cli::fail(
            QStringLiteral("tags: saving failed: %1: %2").arg(p.at(1), info.saveError()));
    // Formats without pictures save without storing one; say so rather than
    // report a picture that is not there.
    if (set && !musicInfo::getPicture_type(musicInfo(p.at(1)).getMusic_pictures(), type, 1))
        return cli::fail(
            QStringLiteral("tags: %1 keeps no picture of type %2").arg(p.at(1)).arg(type));
    return cli::Ok;
}

} // namespace

CLI_REGISTER_GROUP(
    QStringLiteral("tags"),
    QStringLiteral(
        "cantorel-cli tags read FILE...\n"
        "cantorel-cli tags write FILE [--title T] [--artist A] [--album B] [--year Y] [--genre G]\n"
        "cantorel-cli tags picture-set FILE --type N IMAGE\n"
        "cantorel-cli tags picture-delete FILE --type N\n"
        "cantorel-cli tags picture-export FILE --type N OUT\n"),
    run);
