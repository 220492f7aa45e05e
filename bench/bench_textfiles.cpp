// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a large playlist-like text file, each against the bare
// work underneath it measured in the same run: reading against QFile::readAll
// plus QString::fromUtf8, writing against one QFile::write of bytes encoded
// beforehand. Prints the time of each and the ratio ours/baseline.
#include "filecorrelation.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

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

void report(const char *what, double ours, double base)
{
    std::printf("%-28s ours %9.1f ms   baseline %9.1f ms   ratio %.2f\n", what, ours, base,
                ours / base);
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

        const double save = bestMs([&] { FileCorrelation::saveTextFile(path, text, code); });
        const double write = bestMs([&] {
            QFile f(dir.filePath(QStringLiteral("plain")));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        });
        report("saveTextFile", save, write);

        qsizetype sink = 0;
        const double read = bestMs([&] { sink += FileCorrelation::readTextFile(path).size(); });
        const double given
            = bestMs([&] { sink += FileCorrelation::readTextFile(path, code).size(); });
        const double plain = bestMs([&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            sink += QString::fromUtf8(f.readAll()).size();
        });
        report("readTextFile (detect)", read, plain);
        report("readTextFile (given)", given, plain);
        if (sink == 0)
            std::printf("nothing read\n");
    }
    return 0;
}
