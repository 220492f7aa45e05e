// SPDX-License-Identifier: GPL-3.0-or-later
// The image operations behind ImageSupport, on Qt's image library. Compiled
// into the images library (installed before main()) and into the
// "cantorel-images" module that core-only programs load when they need it.
#include "imageoperations.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace {

QImage decode(const QByteArray &data)
{
    return data.isEmpty() ? QImage() : QImage::fromData(data);
}

QByteArray encodeImage(const QImage &image, const QByteArray &format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.canWrite() || !writer.write(image))
        return QByteArray();
    return out;
}

// The largest size with the source's proportions inside the box (the same
// rule as the image helpers' fit mode).
QSize fitInto(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight)
{
    const double r = double(sourceWidth) / sourceHeight;
    const double q = double(boxWidth) / boxHeight;
    if (q > r)
        return QSize(int(boxHeight * r), boxHeight);
    return QSize(boxWidth, int(boxWidth / r));
}

QSize imageSize(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (!size.isValid()) {
        // Some readers only know the size after decoding.
        const QImage image = QImage::fromData(data);
        size = image.isNull() ? QSize(0, 0) : image.size();
    }
    return size;
}

ImageSupport::EncodeResult encode(const QByteArray &data, const QByteArray &format,
                                  bool refuseAlphaInJpeg, QByteArray &out)
{
    const QImage image = decode(data);
    if (image.isNull())
        return ImageSupport::Undecodable;
    const bool jpeg = format == "jpg" || format == "jpeg";
    // JPEG cannot hold transparency; refuse rather than flatten it.
    if (refuseAlphaInJpeg && jpeg && image.hasAlphaChannel())
        return ImageSupport::AlphaToJpeg;
    out = encodeImage(image, format);
    return out.isEmpty() ? ImageSupport::UnsupportedFormat : ImageSupport::Encoded;
}

bool reduce(const QByteArray &data, int width, int height, const QByteArray &format,
            QByteArray &out, bool &png)
{
    const QImage image = decode(data);
    if (image.isNull())
        return false;
    const QSize box = fitInto(image.width(), image.height(), width, height);
    // Shrink only, with the proportions kept.
    QImage small = image;
    if (image.width() > box.width() || image.height() > box.height())
        small = image.scaled(box.boundedTo(image.size()), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    out = encodeImage(small, format);
    png = out.isEmpty();
    if (png)
        out = encodeImage(small, "PNG");
    return true;
}

// JPEG bytes of the image at a quality, baseline (not progressive).
QByteArray baselineJpegAt(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

ImageSupport::EncodeResult baselineJpeg(const QByteArray &data, qint64 maxBytes, QByteArray &out)
{
    QImage image = decode(data);
    if (image.isNull())
        return ImageSupport::Undecodable;
    // Lower quality first, then smaller sides, until it fits.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const int quality = std::max(40, 90 - 10 * attempt);
        out = baselineJpegAt(image, quality);
        if (out.isEmpty())
            break;
        if (maxBytes <= 0 || out.size() <= maxBytes)
            break;
        if (quality == 40)
            image = image.scaled(image.size() * 0.8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return ImageSupport::Encoded;
}

const ImageSupport::Operations table { imageSize, encode, reduce, baselineJpeg };

} // namespace

const ImageSupport::Operations *ImageOperations::table()
{
    return &::table;
}
