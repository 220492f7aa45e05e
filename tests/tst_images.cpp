// SPDX-License-Identifier: GPL-3.0-or-later
// Scaled sizes, pictures made ready for display, and the clipboard: text,
// images and file lists (the CF_HDROP block and the Linux file managers' form).
#include "clipboardcorrelation.h"
#include "imagecorrelation.h"
#include "testenv.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <cmath>

class TestImages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scaleOnRect_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("wide fit") << QSize(1000, 500) << QSize(300, 300) << 0 << QSize(300, 150);
        QTest::newRow("wide fill") << QSize(1000, 500) << QSize(300, 300) << 1 << QSize(600, 300);
        QTest::newRow("width limit decides")
            << QSize(400, 500) << QSize(100, 500) << 0 << QSize(100, 125);
        QTest::newRow("tall fit") << QSize(400, 500) << QSize(300, 300) << 0 << QSize(240, 300);
        QTest::newRow("square into wide fit")
            << QSize(500, 500) << QSize(400, 200) << 0 << QSize(200, 200);
        QTest::newRow("square into wide fill")
            << QSize(500, 500) << QSize(400, 200) << 1 << QSize(400, 400);
        QTest::newRow("equal proportions")
            << QSize(200, 100) << QSize(50, 25) << 0 << QSize(50, 25);
        QTest::newRow("enlarges") << QSize(10, 20) << QSize(100, 100) << 0 << QSize(50, 100);
        QTest::newRow("truncates") << QSize(3, 7) << QSize(24, 24) << 0 << QSize(10, 24);
        QTest::newRow("zero size") << QSize(0, 7) << QSize(24, 24) << 0 << QSize();
    }
    void scaleOnRect()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(int, mode);
        QFETCH(QSize, expected);
        QCOMPARE(ImageCorrelation::scaleOnRect(source.width(), source.height(), box.width(),
                                               box.height(), mode),
                 expected);
    }

    void qimageForm_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("limits");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("icon of a cover")
            << QSize(1000, 500) << int(QImage::Format_RGB32) << QSize(24, 24) << QSize(24, 12);
        QTest::newRow("no limits")
            << QSize(37, 5) << int(QImage::Format_RGB888) << QSize(0, 0) << QSize(37, 5);
        QTest::newRow("one limit only")
            << QSize(37, 5) << int(QImage::Format_Grayscale8) << QSize(24, 0) << QSize(37, 5);
        QTest::newRow("thin strip keeps a pixel")
            << QSize(5000, 2) << int(QImage::Format_ARGB32) << QSize(24, 24) << QSize(24, 1);
        QTest::newRow("enlarged") << QSize(3, 3) << int(QImage::Format_ARGB32) << QSize(24, 24)
                                  << QSize(24, 24);
    }
    void qimageForm()
    {
        QFETCH(QSize, source);
        QFETCH(int, format);
        QFETCH(QSize, limits);
        QFETCH(QSize, expected);
        QImage image(source, QImage::Format(format));
        image.fill(QColor(10, 200, 30));
        image.setDevicePixelRatio(2.0);
        const QImage result
            = ImageCorrelation::image_to_QImage(image, limits.width(), limits.height());
        QCOMPARE(result.size(), expected);
        QCOMPARE(result.format(), QImage::Format_RGBA8888);
        QCOMPARE(result.devicePixelRatio(), 1.0);
        QCOMPARE(result.bytesPerLine(), qsizetype(expected.width()) * 4);
        // A plain colour stays that colour at any scale.
        const QColor c = result.pixelColor(expected.width() / 2, expected.height() / 2);
        QCOMPARE(c.alpha(), 255);
        QVERIFY(qAbs(c.green() - (format == QImage::Format_Grayscale8 ? c.red() : 200)) <= 1);
    }

    void nullImage() { QVERIFY(ImageCorrelation::image_to_QImage(QImage(), 24, 24).isNull()); }

    void ownsItsPixels()
    {
        QImage image(4, 4, QImage::Format_RGBA8888);
        image.fill(Qt::blue);
        const QImage result = ImageCorrelation::image_to_QImage(image);
        image.fill(Qt::red);
        QCOMPARE(result.pixelColor(1, 1), QColor(Qt::blue));
    }

    void resampleMatchesDirectFilter_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        // Halving (the cover case in small), odd factors, a tall strip whose
        // filter covers many rows, and enlarging, where filters overlap.
        QTest::newRow("halve") << QSize(120, 120) << QSize(60, 60);
        QTest::newRow("odd factors") << QSize(97, 61) << QSize(23, 17);
        QTest::newRow("tall strip") << QSize(9, 400) << QSize(3, 7);
        QTest::newRow("enlarge") << QSize(13, 11) << QSize(40, 35);
        QTest::newRow("rows only") << QSize(50, 80) << QSize(50, 33);
    }

    void resampleMatchesDirectFilter()
    {
        // The resampler keeps only a strip of widened rows; the result must
        // be the plain two-dimensional Lanczos-3 filter of the picture, with
        // premultiplied alpha, to within rounding.
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QImage image(from, QImage::Format_RGBA8888);
        quint32 seed = 12345;
        for (int y = 0; y < from.height(); ++y) {
            for (int x = 0; x < from.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                const int a = (x + y) % 5 == 0 ? 0 : int((seed >> 24) & 0xff);
                image.setPixelColor(
                    x, y, QColor(int((seed >> 8) & 0xff), (x * 7) & 0xff, (y * 11) & 0xff, a));
            }
        }
        const QImage result = ImageCorrelation::resampleLanczos(image, to);
        QCOMPARE(result.size(), to);

        const auto kernel = [](double x) {
            const auto sinc
                = [](double v) { return v == 0.0 ? 1.0 : std::sin(v * M_PI) / (v * M_PI); };
            return std::abs(x) >= 3.0 ? 0.0 : sinc(x) * sinc(x / 3.0);
        };
        // Normalised weights of the source pixels of each target pixel.
        const auto weights = [&](int source, int target) {
            QList<QList<QPair<int, double>>> out(target);
            const double scale = double(source) / target;
            const double widen = std::max(scale, 1.0);
            for (int t = 0; t < target; ++t) {
                const double centre = (t + 0.5) * scale;
                double total = 0.0;
                for (int s = 0; s < source; ++s) {
                    const double w = kernel((s + 0.5 - centre) / widen);
                    if (w != 0.0) {
                        out[t].append({ s, w });
                        total += w;
                    }
                }
                for (auto &p : out[t])
                    p.second /= total;
            }
            return out;
        };
        const auto wx = weights(from.width(), to.width());
        const auto wy = weights(from.height(), to.height());
        int worst = 0;
        for (int ty = 0; ty < to.height(); ++ty) {
            for (int tx = 0; tx < to.width(); ++tx) {
                double acc[4] = { 0, 0, 0, 0 };
                for (const auto &[sy, vy] : wy[ty]) {
                    for (const auto &[sx, vx] : wx[tx]) {
                        const QColor c = image.pixelColor(sx, sy);
                        const double a = c.alpha() / 255.0;
                        acc[0] += vx * vy * c.red() * a;
                        acc[1] += vx * vy * c.green() * a;
                        acc[2] += vx * vy * c.blue() * a;
                        acc[3] += vx * vy * c.alpha();
                    }
                }
                const double alpha = std::clamp(acc[3], 0.0, 255.0);
                const QColor got = result.pixelColor(tx, ty);
                worst = std::max(worst, std::abs(got.alpha() - int(std::lround(alpha))));
                // Colour under (nearly) transparent pixels carries no
                // information and is not compared.
                if (alpha < 8.0)
                    continue;
                const int want[3]
                    = { int(std::clamp(std::lround(acc[0] * 255.0 / alpha), 0L, 255L)),
                        int(std::clamp(std::lround(acc[1] * 255.0 / alpha), 0L, 255L)),
                        int(std::clamp(std::lround(acc[2] * 255.0 / alpha), 0L, 255L)) };
                worst
                    = std::max({ worst, std::abs(got.red() - want[0]),
                                 std::abs(got.green() - want[1]), std::abs(got.blue() - want[2]) });
            }
        }
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    }

    void shrinkingAveragesFineDetail()
    {
        // One-pixel stripes: a filter that samples instead of averaging
        // (nearest, or bilinear at a large factor) returns black or white.
        QImage stripes(240, 240, QImage::Format_RGB32);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x)
                stripes.setPixel(x, y, (x % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        const QImage small = ImageCorrelation::image_to_QImage(stripes, 24, 24);
        for (int x = 2; x < 22; ++x)
            QVERIFY2(qAbs(small.pixelColor(x, 12).red() - 128) <= 3,
                     qPrintable(QString::number(small.pixelColor(x, 12).red())));
    }

    void paletteTransparencyKept()
    {
        TestEnv env;
        // A palette picture: transparent left half, opaque red right half.
        QImage palette(64, 64, QImage::Format_Indexed8);
        palette.setColorTable({ qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 255) });
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                palette.setPixel(x, y, x < 32 ? 0 : 1);
        const QString file = env.file(QStringLiteral("p.png"));
        QVERIFY(palette.save(file, "PNG"));
        const QImage loaded(file);
        QCOMPARE(loaded.format(), QImage::Format_Indexed8);

        for (const QSize limits : { QSize(0, 0), QSize(16, 16) }) {
            const QImage result
                = ImageCorrelation::image_to_QImage(loaded, limits.width(), limits.height());
            const int w = result.width();
            QCOMPARE(result.pixelColor(1, 1).alpha(), 0);
            QCOMPARE(result.pixelColor(w - 2, 1), QColor(255, 0, 0));
            // Next to the edge the red is not darkened by the transparent black.
            const QColor edge = result.pixelColor(w / 2, 5);
            QVERIFY(edge.alpha() > 0);
            QCOMPARE(edge.red(), 255);
            QCOMPARE(edge.green(), 0);
        }
    }

    void fileListBlock()
    {
        const QByteArray block = ClipboardCorrelation::getClipboardFilesData(
            { QStringLiteral("C:/a.mp3"), QStringLiteral("D:/b c.mp3") });
        QByteArray expected = QByteArray::fromHex("14000000"
                                                  "00000000"
                                                  "00000000"
                                                  "00000000"
                                                  "01000000");
        for (const char *name : { "C:\\a.mp3", "D:\\b c.mp3" }) {
            for (const char *c = name; *c; ++c)
                expected.append(*c).append('\0');
            expected.append(2, '\0');
        }
        expected.append(2, '\0');
        QCOMPARE(block.size(), 62);
        QCOMPARE(block, expected);
    }

    void fileListDecoded_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("round trip") << ClipboardCorrelation::getClipboardFilesData(
            { QStringLiteral("E:/音乐/晴天.mp3"), QStringLiteral("\\\\srv\\x\\a.mp3") })
                                    << QStringList { "E:\\音乐\\晴天.mp3", "\\\\srv\\x\\a.mp3" };
        QTest::newRow("empty list")
            << ClipboardCorrelation::getClipboardFilesData({}) << QStringList {};
        const QByteArray ansiHeader
            = QByteArray::fromHex("140000000000000000000000000000000000000000");
        QTest::newRow("8-bit names")
            << ansiHeader.left(20) + QByteArray("C:\\a.mp3\0D:\\b.mp3\0\0", 19)
            << QStringList { "C:\\a.mp3", "D:\\b.mp3" };
        QByteArray cut = ClipboardCorrelation::getClipboardFilesData(
            { QStringLiteral("C:/a.mp3"), QStringLiteral("D:/b.mp3") });
        cut.chop(7);
        QTest::newRow("cut off block keeps whole names") << cut << QStringList { "C:\\a.mp3" };
        QByteArray farOffset
            = ClipboardCorrelation::getClipboardFilesData({ QStringLiteral("C:/a.mp3") });
        farOffset[0] = char(0x7f);
        QTest::newRow("offset outside the block") << farOffset << QStringList {};
        QTest::newRow("shorter than a header") << QByteArray(12, '\0') << QStringList {};
        QByteArray odd = ClipboardCorrelation::getClipboardFilesData({ QStringLiteral("C:/a") });
        odd.chop(2);
        odd.append('\0');
        QTest::newRow("odd length") << odd << QStringList { "C:\\a" };
    }
    void fileListDecoded()
    {
        QFETCH(QByteArray, block);
        QFETCH(QStringList, expected);
        QCOMPARE(ClipboardCorrelation::decodeClipboardFilesData(block), expected);
    }

    void filesThroughTheClipboard()
    {
        const QStringList paths { QStringLiteral("/media/usb/音乐/晴天.mp3"),
                                  QStringLiteral("/tmp/a b#1%.mp3"),
                                  QStringLiteral("\\media\\usb\\x.flac") };
        QVERIFY(ClipboardCorrelation::setClipboardFiles(paths));
        const QStringList expected { QStringLiteral("/media/usb/音乐/晴天.mp3"),
                                     QStringLiteral("/tmp/a b#1%.mp3"),
                                     QStringLiteral("/media/usb/x.flac") };
        QCOMPARE(ClipboardCorrelation::getClipboardFiles(), expected);
        // What a Linux file manager reads.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->urls().size(), 3);
        QCOMPARE(data->urls().at(1).toLocalFile(), expected.at(1));
        const QByteArray gnome = data->data(QStringLiteral("x-special/gnome-copied-files"));
        QCOMPARE(gnome,
                 QByteArray("copy\nfile:///media/usb/%E9%9F%B3%E4%B9%90/%E6%99%B4%E5%A4%A9.mp3\n"
                            "file:///tmp/a%20b%231%25.mp3\nfile:///media/usb/x.flac"));
    }

    void filesFromAFileManager_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("uri list")
            << "text/uri-list"
            << QByteArray("file:///home/u/a%20b.mp3\r\nhttp://x/y.mp3\r\nfile:///c.ogg\r\n")
            << QStringList { "/home/u/a b.mp3", "/c.ogg" };
        QTest::newRow("gnome cut")
            << "x-special/gnome-copied-files" << QByteArray("cut\nfile:///home/u/%E6%AD%8C.mp3\n")
            << QStringList { "/home/u/歌.mp3" };
        QTest::newRow("text only") << "text/plain" << QByteArray("/home/u/a.mp3") << QStringList {};
    }
    void filesFromAFileManager()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        auto *data = new QMimeData;
        data->setData(format, content);
        QGuiApplication::clipboard()->setMimeData(data);
        QCOMPARE(ClipboardCorrelation::getClipboardFiles(), expected);
    }

    void textAndImages()
    {
        TestEnv env;
        ClipboardCorrelation::setClipboardText(QStringLiteral("周杰伦 - 晴天"));
        QCOMPARE(ClipboardCorrelation::getClipboardText(), QStringLiteral("周杰伦 - 晴天"));
        QVERIFY(ClipboardCorrelation::getClipboardImage().isNull());

        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(QColor(1, 2, 3));
        ClipboardCorrelation::setClipboardImage(picture);
        QCOMPARE(ClipboardCorrelation::getClipboardImage().size(), QSize(8, 6));

        // The format comes from the contents, not from a misleading name.
        const QString file = env.file(QStringLiteral("cover.jpg"));
        QVERIFY(picture.save(file, "PNG"));
        ClipboardCorrelation::setClipboardImage_file(file);
        const QImage fromFile = ClipboardCorrelation::getClipboardImage();
        QCOMPARE(fromFile.size(), QSize(8, 6));
        QCOMPARE(fromFile.pixelColor(3, 3), QColor(1, 2, 3));

        env.writeFile(QStringLiteral("broken.png"), "not a picture");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("broken.png")));
        ClipboardCorrelation::setClipboardImage_file(env.file(QStringLiteral("broken.png")));
        QVERIFY(ClipboardCorrelation::getClipboardImage().isNull());
    }
};

QTEST_MAIN(TestImages)
#include "tst_images.moc"
