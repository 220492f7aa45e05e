// SPDX-License-Identifier: GPL-3.0-or-later
// The picture operations of musicInfo that need no file: choosing, replacing,
// reducing and converting pictures.
#include "musicinfo.h"

#include "imageheader.h"
#include "imagesupport.h"
#include "safefile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

std::optional<MusicPicture> musicInfo::getPicture_type(const MusicPictureList &pictures, int type,
                                                       int exact)
{
    if (pictures.isEmpty())
        return std::nullopt;
    QList<int> candidates { type };
    if (exact != 1) {
        for (int t : TagConstant::INTS_PICTURE_TYPE_SORT) {
            if (t != type)
                candidates << t;
        }
    }
    for (int t : candidates) {
        for (const MusicPicture &p : pictures) {
            if (p.type == t)
                return p;
        }
    }
    return std::nullopt;
}

void musicInfo::deletePicture(MusicPictureList &pictures, int type)
{
    pictures.removeIf([type](const MusicPicture &p) { return p.type == type; });
}

void musicInfo::replacePicture(MusicPictureList &pictures, MusicPicture picture, int type)
{
    if (type >= 0)
        picture.type = type;
    deletePicture(pictures, picture.type);
    pictures.append(picture);
}

bool musicInfo::replacePicture_file(MusicPictureList &pictures, const QString &imagePath, int type,
                                    int widthLimit, int heightLimit)
{
    MusicPicture p = file_to_picture(imagePath, type);
    if (p.data.isEmpty() || p.width == 0 || p.height == 0) {
        qWarning().noquote() << "替换图片：无法读取图片文件：" << imagePath;
        return false;
    }
    if (widthLimit > 0 && heightLimit > 0)
        p = reducePicture(p, widthLimit, heightLimit);
    replacePicture(pictures, p, type);
    return true;
}

MusicPicture musicInfo::reducePicture(const MusicPicture &picture, int width, int height)
{
    if (int(picture.width) <= width && int(picture.height) <= height)
        return picture;
    const ImageSupport::Operations *images = ImageSupport::operations();
    QByteArray data;
    bool png = false;
    if (width <= 0 || height <= 0 || !images
        || !images->reduce(picture.data, width, height,
                           getExtension_picture(picture, 1).toUpper().toLatin1(), data, png)) {
        qWarning() << "缩小图片：图片数据无法解码";
        return picture;
    }
    MusicPicture out = picture;
    if (png)
        out.mime = QStringLiteral("image/png");
    const QSize size = getImageSize_bytes(data);
    out.data = data;
    out.width = unsigned(size.width());
    out.height = unsigned(size.height());
    return out;
}

qint64 musicInfo::getPictureSize(const MusicPictureList &pictures, int type)
{
    if (type < 0) {
        qint64 total = 0;
        for (const MusicPicture &p : pictures)
            total += p.data.size();
        return total;
    }
    const std::optional<MusicPicture> p = getPicture_type(pictures, type, 1);
    return p ? p->data.size() : 0;
}

MusicPicture musicInfo::file_to_picture(const QString &imagePath, int type, const QString &desc)
{
    QFile f(imagePath);
    QByteArray data;
    if (f.open(QIODevice::ReadOnly))
        data = f.readAll();
    else
        qWarning().noquote() << "读取图片文件失败：" << imagePath;
    const QString name = QFileInfo(imagePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    MusicPicture p
        = bytes_to_Picture(data, type, dot < 0 ? QString() : name.mid(dot + 1).toLower());
    if (!desc.isEmpty())
        p.desc = desc;
    return p;
}

MusicPicture musicInfo::bytes_to_Picture(const QByteArray &data, int type, const QString &extension)
{
    MusicPicture p;
    p.type = type;
    p.mime = extension == QLatin1String("jpg") ? QStringLiteral("image/jpeg")
                                               : QStringLiteral("image/") + extension;
    p.desc = TagConstant::pictureDesc(type);
    const QSize size = getImageSize_bytes(data);
    p.width = unsigned(size.width());
    p.height = unsigned(size.height());
    p.depth = 16;
    p.colors = 0;
    p.data = data;
    return p;
}

bool musicInfo::picture_to_file(const MusicPicture &picture, const QString &filePath,
                                QString *error)
{
    QString dummy;
    QString &reason = error ? *error : dummy;
    const QString name = QFileInfo(filePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QByteArray format = (dot < 0 ? QString() : name.mid(dot + 1)).toLower().toLatin1();
    const ImageSupport::Operations *images = ImageSupport::operations();
    QByteArray data;
    const ImageSupport::EncodeResult encoded
        = images ? images->encode(picture.data, format, true, data) : ImageSupport::Undecodable;
    if (encoded == ImageSupport::Undecodable) {
        reason = QStringLiteral("图片数据无法解码");
        qWarning() << "保存图片：图片数据无法解码";
        return false;
    }
    // JPEG cannot hold transparency; refuse rather than flatten it.
    if (encoded == ImageSupport::AlphaToJpeg) {
        reason = QStringLiteral("透明图片不能保存为 JPEG");
        qWarning().noquote() << "保存图片：透明图片不能保存为 JPEG：" << filePath;
        return false;
    }
    if (encoded == ImageSupport::UnsupportedFormat) {
        reason = QStringLiteral("不支持的图片格式");
        qWarning().noquote() << "保存图片：不支持的图片格式：" << filePath;
        return false;
    }
    // Encoded completely first, then written whole, so an old file stays
    // intact when writing fails.
    if (!SafeFile::writeFile(filePath, data, &reason)) {
        qWarning().noquote() << "保存图片：写入失败：" << reason;
        return false;
    }
    return QFileInfo::exists(filePath);
}

QSize musicInfo::getImageSize_bytes(const QByteArray &data)
{
    if (data.isEmpty())
        return QSize(0, 0);
    // PNG, GIF and JPEG carry their size in their header; reading it there
    // spares loading and setting up the image library for every picture of
    // every file read.
    const QSize size = ImageHeader::size(data);
    if (size.isValid())
        return size;
    const ImageSupport::Operations *images = ImageSupport::operations();
    return images ? images->size(data) : QSize(0, 0);
}

QString musicInfo::getExtension_picture(const MusicPicture &picture, int keepJpeg)
{
    QString ext = picture.mime.startsWith(QLatin1String("image/")) ? picture.mime.mid(6)
                                                                   : QStringLiteral("jpeg");
    if (ext == QLatin1String("jpeg") && keepJpeg != 1)
        ext = QStringLiteral("jpg");
    return ext;
}

void musicInfo::sortPicture(MusicPictureList &pictures)
{
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const MusicPicture &a, const MusicPicture &b) { return a.type < b.type; });
}
