// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a large playlist-like text file, each against the bare
// work underneath it measured in the same run: reading against QFile::readAll
// plus a plain decode of the same bytes (QString::fromUtf8 for UTF-8, ICU's
// converter for GBK), writing against writing the same bytes, encoded
// beforehand, with one write() and the same fsync() the safe write makes (so
// the flush to the disk is in both). Prints the time of each and the ratio
// ours/baseline; saving has a target of at most 2.
#include "filecorrelation.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unicode/ucnv.h>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The bytes decoded by ICU's converter alone: the least a GBK read does.
QString icuDecode(const QByteArray &bytes, const char *encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(encoding, &status);
    if (U_FAILURE(status))
        return QString();
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const int32_t units
        = ucnv_toUChars(converter, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                        bytes.constData(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    out.resize(U_FAILURE(status) ? 0 : units);
    return out;
}

double bestMs(const std::function<void()> &run, int rounds = 3)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char *what, double ours, double base, double target = 0)
{
    std::printf("%-28s ours %9.1f ms   baseline %9.1f ms   ratio %.2f", what, ours, base,
                ours / base);
    if (target > 0)
        std::printf("   target <= %.1f %s", target, ours / base <= target ? "ok" : "MISSED");
    std::printf("\n");
}

// The bare write: one write() of the bytes and an fsync(), checked.
void plainWrite(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (fd >= 0 && left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
    if (fd < 0 || left != 0 || ::fsync(fd) != 0)
        std::printf("baseline write failed\n");
    if (fd >= 0)
        ::close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    const QString line
        = QStringLiteral("#EXTINF:269,周杰伦 - 晴天\n音乐\\周杰伦\\晴天 - 第一百首.mp3\n");
    QString text;
    QString crlf;
    QString crlfLine = line;
    crlfLine.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    while (text.size() * 2 < megabytes * 1024 * 1024) {
        text += line;
        crlf += crlfLine;
    }

    for (const QString &code : { QStringLiteral("UTF-8"), QStringLiteral("GBK") }) {
        const QString path = dir.filePath(code + QStringLiteral(".m3u"));
        bool ok = false;
        const QByteArray bytes = TextCodec::encode(crlf, code, &ok);
        std::printf("%s, %.1f MB on disk\n", qPrintable(code), bytes.size() / 1048576.0);

        // Five rounds each: the time of an fsync varies with what else the
        // disk is doing, and the best of each side is compared.
        const double save = bestMs(
            [&] {
                if (!FileCorrelation::saveTextFile(path, text, code))
                    std::printf("saveTextFile failed\n");
            },
            5);
        const double write
            = bestMs([&] { plainWrite(dir.filePath(QStringLiteral("plain")), bytes); }, 5);
        report("saveTextFile", save, write, 2.0);
        if (FileCorrelation::readTextFile(path, code) != text)
            std::printf("saveTextFile wrote other text\n");

        qsizetype sink = 0;
        const double read = bestMs([&] { sink += FileCorrelation::readTextFile(path).size(); });
        const double given
            = bestMs([&] { sink += FileCorrelation::readTextFile(path, code).size(); });
        const double plain = bestMs([&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QByteArray raw = f.readAll();
            sink += (code == QLatin1String("GBK") ? icuDecode(raw, "GBK") : QString::fromUtf8(raw))
                        .size();
        });
        report("readTextFile (detect)", read, plain);
        report("readTextFile (given)", given, plain);
        if (sink == 0)
            std::printf("nothing read\n");
    }
    return 0;
}
