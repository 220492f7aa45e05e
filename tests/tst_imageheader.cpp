// SPDX-License-Identifier: GPL-3.0-or-later
// The picture sizes read from PNG, GIF and JPEG headers without the image
// library: real pictures made here by Qt's writer and by libjpeg itself
// (CMYK, arithmetic coding, restart intervals, an Exif orientation), and
// damaged copies of them. Whatever the header reader says, the size reported
// for a picture is the one the image library gives.
#include "imageheader.h"
#include "imagesupport.h"
#include "musicinfo.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

QByteArray qtImage(int width, int height, const char *format, bool progressive = false,
                   QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(width, height, pixels);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

struct JpegOptions
{
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    bool arithmetic = false;
    bool progressive = false;
    int restartInterval = 0;
    bool exifRotated = false; // an APP1 Exif segment with orientation 6
};

// A JPEG written by libjpeg with the options.
QByteArray libjpegImage(int width, int height, const JpegOptions &o)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = o.components;
    cinfo.in_color_space = o.components == 1 ? JCS_GRAYSCALE
        : o.components == 4                  ? JCS_CMYK
                                             : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.arith_code = o.arithmetic ? TRUE : FALSE;
    cinfo.restart_interval = unsigned(o.restartInterval);
    if (o.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (o.exifRotated) {
        // "Exif\0\0", a little-endian TIFF header and one entry: 0x0112
        // (orientation), SHORT, 1, value 6 (turned right).
        static const unsigned char exif[]
            = { 'E',  'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12,
                0x01, 3,   0,   1,   0, 0, 0,   6,   0,  0, 0, 0, 0, 0, 0, 0, 0 };
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<JSAMPLE> row(size_t(width * o.components));
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE((i * 7 + size_t(y) * 13) & 0xFF);
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// Where the first segment with this marker begins (its 0xFF), or -1.
qsizetype segment(const QByteArray &jpeg, uchar marker)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        if (uchar(jpeg.at(at + 1)) == marker)
            return at;
        at += 2 + (uchar(jpeg.at(at + 2)) << 8 | uchar(jpeg.at(at + 3)));
    }
    return -1;
}

QByteArray patched(QByteArray bytes, qsizetype at, uchar value)
{
    bytes[at] = char(value);
    return bytes;
}

// A GIF made by ffmpeg (Qt writes none); empty when it cannot be made.
QByteArray ffmpegGif(int width, int height)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("made.gif"));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
              QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("color=c=red:s=%1x%2").arg(width).arg(height),
              QStringLiteral("-frames:v"), QStringLiteral("1"), out });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QSize NONE; // the header reader declines; the image library decides

} // namespace

class TestImageHeader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("header");

        const QByteArray baseline = qtImage(37, 23, "jpeg");
        const QByteArray libjpeg = libjpegImage(53, 31, {});
        const qsizetype sof = segment(libjpeg, 0xC0);
        const qsizetype sos = segment(libjpeg, 0xDA);
        const qsizetype dqt = segment(libjpeg, 0xDB);
        QVERIFY(sof > 0 && sos > sof && dqt > 0);

        QTest::newRow("jpeg, Qt baseline") << baseline << QSize(37, 23);
        QTest::newRow("jpeg, Qt progressive") << qtImage(101, 57, "jpeg", true) << QSize(101, 57);
        QTest::newRow("jpeg, Qt grey")
            << qtImage(19, 64, "jpeg", false, QImage::Format_Grayscale8) << QSize(19, 64);
        QTest::newRow("jpeg, libjpeg RGB") << libjpeg << QSize(53, 31);
        QTest::newRow("jpeg, CMYK") << libjpegImage(40, 9, { 4 }) << QSize(40, 9);
        QTest::newRow("jpeg, grey, progressive")
            << libjpegImage(17, 300, { 1, false, true }) << QSize(17, 300);
        QTest::newRow("jpeg, restart intervals")
            << libjpegImage(33, 33, { 3, false, false, 1 }) << QSize(33, 33);
        // The size as stored: the image library does not turn it either.
        QTest::newRow("jpeg, Exif turned right")
            << libjpegImage(60, 20, { 3, false, false, 0, true }) << QSize(60, 20);
        QTest::newRow("jpeg, wide side") << libjpegImage(4000, 2, {}) << QSize(4000, 2);
        // Only the header matters: a scan cut short still has its size.
        QTest::newRow("jpeg, scan cut short") << libjpeg.left(sos + 20) << QSize(53, 31);

        // Left to the image library.
        QTest::newRow("jpeg, arithmetic coding") << libjpegImage(45, 12, { 3, true }) << NONE;
        QTest::newRow("jpeg, 12-bit samples") << patched(libjpeg, sof + 4, 12) << NONE;
        QTest::newRow("jpeg, lossless frame") << patched(libjpeg, sof + 1, 0xC3) << NONE;
        QTest::newRow("jpeg, zero width")
            << patched(patched(libjpeg, sof + 7, 0), sof + 8, 0) << NONE;
        QTest::newRow("jpeg, two components") << patched(libjpeg, sof + 9, 2) << NONE;
        QTest::newRow("jpeg, sampling factor 0") << patched(libjpeg, sof + 11, 0x01) << NONE;
        QTest::newRow("jpeg, scan of an unknown component")
            << patched(libjpeg, sos + 5, 0x7F) << NONE;
        QTest::newRow("jpeg, bad table length") << patched(libjpeg, dqt + 3, 0x50) << NONE;
        QTest::newRow("jpeg, table id out of range") << patched(libjpeg, dqt + 4, 0x07) << NONE;
        QTest::newRow("jpeg, cut before the frame") << libjpeg.left(sof + 3) << NONE;
        QTest::newRow("jpeg, cut inside the frame") << libjpeg.left(sof + 10) << NONE;
        QTest::newRow("jpeg, cut before the scan") << libjpeg.left(sos) << NONE;
        QTest::newRow("jpeg, stray byte before a segment")
            << libjpeg.left(dqt) + QByteArray(1, '\x42') + libjpeg.mid(dqt) << NONE;
        QTest::newRow("jpeg, end of image before the frame")
            << libjpeg.left(dqt) + QByteArray("\xFF\xD9", 2) << NONE;
        QTest::newRow("jpeg, SOI alone") << QByteArray("\xFF\xD8", 2) << NONE;

        QTest::newRow("png") << qtImage(5, 7, "png") << QSize(5, 7);
        QTest::newRow("png, cut in the header") << qtImage(5, 7, "png").left(30) << NONE;
        const QByteArray gif = ffmpegGif(10, 4);
        QVERIFY2(!gif.isEmpty(), "ffmpeg makes the GIF");
        QTest::newRow("gif") << gif << QSize(10, 4);
        QTest::newRow("bmp") << qtImage(6, 3, "bmp") << NONE;
        QTest::newRow("not a picture") << QByteArray("hello world, not a picture") << NONE;
    }

    void sizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, header);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(ImageHeader::size(bytes), header);
        // What the image library alone gives, as every size did before.
        const ImageSupport::Operations *images = ImageSupport::operations();
        QVERIFY(images);
        const QSize library = images->size(bytes);
        if (header.isValid())
            QCOMPARE(header, library);
        QCOMPARE(musicInfo::getImageSize_bytes(bytes), library);
    }

    // The images made above are what they claim to be: the library decodes
    // them at the size the header reader gives.
    void madeImagesDecode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("CMYK") << libjpegImage(40, 9, { 4 }) << QSize(40, 9);
        QTest::newRow("progressive") << libjpegImage(17, 30, { 1, false, true }) << QSize(17, 30);
        QTest::newRow("arithmetic") << libjpegImage(45, 12, { 3, true }) << QSize(45, 12);
    }

    void madeImagesDecode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QCOMPARE(QImage::fromData(bytes).size(), size);
    }
};

QTEST_MAIN(TestImageHeader)
#include "tst_imageheader.moc"
