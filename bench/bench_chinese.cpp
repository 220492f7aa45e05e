// SPDX-License-Identifier: GPL-3.0-or-later
// Traditional/simplified conversion of 10 MB of text against the `opencc`
// command (Debian's opencc, s2t.json and t2s.json) on the same file. Ours is
// timed twice: the library call with reading and writing the file, and the
// cantorel-cli command, which like opencc includes starting up.
#include "benchsupport.h"
#include "convertcorrelation.h"
#include "zhwiki.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr qsizetype TEXT_BYTES = 10 * 1024 * 1024;

// Simplified text made of the table's own phrases and characters, with
// punctuation, some Latin and digits, and line breaks: phrase-dense, the
// hard case for a phrase matcher.
QByteArray sampleText()
{
    QStringList words;
    for (const char *const *chunk = ZhWiki::zh2HantData(); *chunk; ++chunk) {
        for (const QString &line :
             QString::fromUtf8(*chunk).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            words << line.section(QLatin1Char('\t'), 0, 0);
    }
    const QStringList common
        = QString::fromUtf8(
              "的一是不了人我在有他这为之大来以个中上们到说国和地也子时道出而要于就下得可你年生")
              .split(QString(), Qt::SkipEmptyParts);
    const QStringList punctuation { QStringLiteral("，"),     QStringLiteral("。"),
                                    QStringLiteral("、"),     QStringLiteral("！"),
                                    QStringLiteral("？"),     QStringLiteral("："),
                                    QStringLiteral(" 2024 "), QStringLiteral(" MP3 ") };
    QRandomGenerator rng(11);
    QString text;
    QByteArray bytes;
    while (bytes.size() < TEXT_BYTES) {
        text.clear();
        for (int line = 0; line < 200; ++line) {
            const int length = rng.bounded(5, 60);
            for (int w = 0; w < length; ++w) {
                text += rng.bounded(3) == 0 ? common.at(rng.bounded(int(common.size())))
                                            : words.at(rng.bounded(int(words.size())));
                if (rng.bounded(7) == 0)
                    text += punctuation.at(rng.bounded(int(punctuation.size())));
            }
            text += QStringLiteral("。\n");
        }
        bytes += text.toUtf8();
    }
    return bytes.left(bytes.lastIndexOf('\n') + 1);
}

double bestOf(int runs, const std::function<bool()> &job)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        if (!job())
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

bool runCommand(const QString &program, const QStringList &args, const QString &in,
                const QString &out)
{
    QProcess p;
    p.setStandardInputFile(in);
    p.setStandardOutputFile(out);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Share of characters that are the same in both texts, position by position.
double agreement(const QByteArray &x, const QByteArray &y)
{
    const QList<uint> a = QString::fromUtf8(x).toUcs4();
    const QList<uint> b = QString::fromUtf8(y).toUcs4();
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype same = 0;
    for (qsizetype k = 0; k < n; ++k)
        same += a.at(k) == b.at(k);
    return n == std::max(a.size(), b.size()) && n > 0 ? double(same) / double(n) : 0.0;
}

int direction(const QTemporaryDir &dir, const QString &name, const QString &in,
              const QString &config, QString (*convert)(const QString &), const QString &op)
{
    const QString opencc = QStandardPaths::findExecutable(QStringLiteral("opencc"));
    if (opencc.isEmpty()) {
        std::fprintf(stderr, "the opencc command is missing (Debian package opencc)\n");
        return 1;
    }
    const QString openccOut = dir.filePath(name + QStringLiteral(".opencc"));
    const QString oursOut = dir.filePath(name + QStringLiteral(".ours"));
    const QString cliOut = dir.filePath(name + QStringLiteral(".cli"));
    const double openccSeconds = bestOf(3, [&] {
        return runCommand(opencc,
                          { QStringLiteral("-c"), config, QStringLiteral("-i"), in,
                            QStringLiteral("-o"), openccOut },
                          QString(), QString());
    });
    const double oursSeconds = bestOf(3, [&] {
        const QByteArray result = convert(QString::fromUtf8(readAll(in))).toUtf8();
        QFile f(oursOut);
        return f.open(QIODevice::WriteOnly) && f.write(result) == result.size();
    });
    const QString cli
        = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/cantorel-cli");
    const double cliSeconds = bestOf(3, [&] {
        return runCommand(cli,
                          { QStringLiteral("--db"), dir.filePath(QStringLiteral("system.db")),
                            QStringLiteral("text"), QStringLiteral("convert"), op },
                          in, cliOut);
    });
    if (openccSeconds < 0 || oursSeconds < 0) {
        std::fprintf(stderr, "%s: a conversion failed\n", qPrintable(name));
        return 1;
    }
    const double mb = double(QFile(in).size()) / (1024.0 * 1024.0);
    std::printf("%s on %.1f MB: opencc %.3f s (%.1f MB/s), ours %.3f s (%.1f MB/s)",
                qPrintable(name), mb, openccSeconds, mb / openccSeconds, oursSeconds,
                mb / oursSeconds);
    if (cliSeconds > 0)
        std::printf(", cantorel-cli %.3f s", cliSeconds);
    std::printf("\n  time ratio ours/opencc: %.2f", oursSeconds / openccSeconds);
    if (cliSeconds > 0)
        std::printf(", cantorel-cli/opencc: %.2f", cliSeconds / openccSeconds);
    std::printf(" (target <= 1.0) %s; characters as opencc: %.2f%%\n",
                Bench::verdict(oursSeconds / openccSeconds <= 1.0),
                100.0 * agreement(readAll(oursOut), readAll(openccOut)));
    if (cliSeconds > 0 && readAll(cliOut) != readAll(oursOut)) {
        std::fprintf(stderr, "cantorel-cli and the library disagree\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString simplified = dir.filePath(QStringLiteral("simplified.txt"));
    {
        QFile f(simplified);
        if (!f.open(QIODevice::WriteOnly) || f.write(sampleText()) < 0)
            return 1;
    }
    // The tables are built on first use; that belongs to no single run.
    ConvertCorrelation::convert_S2T(QStringLiteral("头发"));
    ConvertCorrelation::convert_T2S(QStringLiteral("頭髮"));
    int failed = direction(dir, QStringLiteral("s2t"), simplified, QStringLiteral("s2t.json"),
                           &ConvertCorrelation::convert_S2T, QStringLiteral("s2t"));
    // The traditional text is opencc's own output of the first run.
    const QString traditional = dir.filePath(QStringLiteral("s2t.opencc"));
    failed |= direction(dir, QStringLiteral("t2s"), traditional, QStringLiteral("t2s.json"),
                        &ConvertCorrelation::convert_T2S, QStringLiteral("t2s"));
    return failed;
}
