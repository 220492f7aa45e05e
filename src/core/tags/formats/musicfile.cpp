// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicfile.h"

#include "musicformats.h"

#include <QDebug>
#include <QFileInfo>
#include <taglib/audioproperties.h>
#include <taglib/tfile.h>

namespace {

// The container a file's first bytes announce; "" when they announce none of
// the kinds below (raw MPEG audio has no magic of its own).
QString containerOf(TagLib::File *f)
{
    // Read through the tag library's own handle: no second open.
    f->seek(0);
    TagLib::ByteVector block = f->readBlock(64);
    QByteArray head(block.data(), int(block.size()));
    // An ID3v2 tag may stand in front of MPEG, ADTS, FLAC and APE streams.
    if (head.size() >= 10 && head.startsWith("ID3")) {
        const long size = (long(head[6] & 0x7f) << 21) | (long(head[7] & 0x7f) << 14)
            | (long(head[8] & 0x7f) << 7) | long(head[9] & 0x7f);
        f->seek(10 + size + ((head[5] & 0x10) ? 10 : 0));
        block = f->readBlock(64);
        head = QByteArray(block.data(), int(block.size()));
        if (head.size() < 4)
            return QStringLiteral("id3");
    }
    f->seek(0);
    if (head.startsWith("fLaC"))
        return QStringLiteral("flac");
    if (head.startsWith("OggS"))
        return QStringLiteral("ogg");
    if (head.startsWith("MAC "))
        return QStringLiteral("ape");
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return QStringLiteral("wav");
    static const QByteArray asf = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
    if (head.startsWith(asf))
        return QStringLiteral("wma");
    if (head.size() >= 8 && head.mid(4, 4) == "ftyp")
        return QStringLiteral("mp4");
    if (head.size() >= 2 && uchar(head[0]) == 0xff && (uchar(head[1]) & 0xf6) == 0xf0)
        return QStringLiteral("adts");
    return QString();
}

// Whether a file with the given first bytes may be opened under the name.
bool containerFits(const QString &container, const QString &extension)
{
    if (extension == QLatin1String("mp3"))
        return container.isEmpty() || container == QLatin1String("id3");
    if (extension == QLatin1String("aac"))
        return container == QLatin1String("adts");
    if (extension == QLatin1String("m4a") || extension == QLatin1String("m4r"))
        return container == QLatin1String("mp4");
    return container == extension;
}

} // namespace

double MusicFormats::lengthOf(const MusicFile &music)
{
    const TagLib::File *file = music.tagLibFile();
    const TagLib::AudioProperties *p = file ? file->audioProperties() : nullptr;
    // A damaged header can make TagLib report a negative length.
    return p ? qMax(0, p->lengthInMilliseconds()) / 1000.0 : 0.0;
}

long long MusicFormats::bitrateOf(const MusicFile &music)
{
    const TagLib::File *file = music.tagLibFile();
    const TagLib::AudioProperties *p = file ? file->audioProperties() : nullptr;
    return p ? p->bitrate() * 1000LL : 0;
}

std::unique_ptr<MusicFile> MusicFormats::open(const QString &path, const QString &extension)
{
    const TagKeyRow *row = TagConstant::rowOf(extension);
    if (!row || !QFileInfo(path).isFile())
        return nullptr;
    std::unique_ptr<MusicFile> file;
    if (extension == QLatin1String("mp3") || extension == QLatin1String("wav"))
        file = MusicFormats::openId3(path, *row);
    else if (extension == QLatin1String("flac") || extension == QLatin1String("ogg"))
        file = MusicFormats::openXiph(path, *row);
    else if (extension == QLatin1String("wma"))
        file = MusicFormats::openAsf(path, *row);
    else if (extension == QLatin1String("m4a") || extension == QLatin1String("m4r"))
        file = MusicFormats::openMp4(path, *row);
    else
        file = MusicFormats::openApe(path, *row);
    if (!file) {
        qWarning().noquote() << "打开音乐文件：无法解析：" << path;
        return nullptr;
    }
    // The tag library parses what the name says; a file whose content is
    // another format (a FLAC named .mp3) is not taken for its name. The
    // Ogg read view has read the first page itself and opens no tag
    // library file for reading.
    const QString container = MusicFormats::isOggReadView(*file) ? QStringLiteral("ogg")
                                                                 : containerOf(file->tagLibFile());
    if (!containerFits(container, extension)) {
        qWarning().noquote() << "打开音乐文件：内容不是" << extension << "格式：" << path;
        return nullptr;
    }
    return file;
}

const TagFormats::Operations *MusicFormats::operations()
{
    static const TagFormats::Operations table { &MusicFormats::open, &MusicFormats::tagOnlyView,
                                                &MusicFormats::lengthOf, &MusicFormats::bitrateOf };
    return &table;
}
