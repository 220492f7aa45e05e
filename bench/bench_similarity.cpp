// SPDX-License-Identifier: GPL-3.0-or-later
// Similarity of one million music file-name pairs, against Python's difflib
// (Debian's /usr/bin/python3) on a subset of the same pairs, timed inside
// Python around the loop alone and scaled; each side the best of three runs. The subset's ratios
// must be identical. A plain C++ loop of the same algorithm (difflib's, written out with standard
// containers and nothing more) runs on all the pairs too, and its ratios must be identical as well.
#include "plaindifflib.h"
#include "stringcorrelation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int PAIRS = 1000000;
constexpr int PYTHON_PAIRS = 100000;

QString pick(QRandomGenerator &rng, const QStringList &from)
{
    return from.at(rng.bounded(int(from.size())));
}

QString fileName(QRandomGenerator &rng)
{
    static const QStringList artists {
        QStringLiteral("周杰伦"),          QStringLiteral("王菲"),
        QStringLiteral("陈奕迅"),          QStringLiteral("邓紫棋"),
        QStringLiteral("林俊杰"),          QStringLiteral("Taylor Swift"),
        QStringLiteral("Adele"),           QStringLiteral("Coldplay"),
        QStringLiteral("Beyond"),          QStringLiteral("张学友"),
        QStringLiteral("Michael Jackson"), QStringLiteral("五月天")
    };
    static const QStringList titles {
        QStringLiteral("晴天"),       QStringLiteral("稻香"),
        QStringLiteral("十年"),       QStringLiteral("红豆"),
        QStringLiteral("海阔天空"),   QStringLiteral("光年之外"),
        QStringLiteral("Love Story"), QStringLiteral("Hello"),
        QStringLiteral("Yellow"),     QStringLiteral("Billie Jean"),
        QStringLiteral("吻别"),       QStringLiteral("倔强"),
        QStringLiteral("七里香"),     QStringLiteral("Rolling in the Deep"),
        QStringLiteral("江南"),       QStringLiteral("后来")
    };
    static const QStringList extensions { QStringLiteral(".mp3"), QStringLiteral(".flac"),
                                          QStringLiteral(".m4a"), QStringLiteral(".wma") };
    switch (rng.bounded(3)) {
    case 0:
        return QStringLiteral("%1 %2 - %3%4")
            .arg(rng.bounded(1, 100), 2, 10, QLatin1Char('0'))
            .arg(pick(rng, artists), pick(rng, titles), pick(rng, extensions));
    case 1:
        return pick(rng, titles) + QStringLiteral(" - ") + pick(rng, artists)
            + pick(rng, extensions);
    default:
        return pick(rng, artists) + QStringLiteral("-") + pick(rng, titles)
            + QStringLiteral(" (Live)") + pick(rng, extensions);
    }
}

QString edited(QRandomGenerator &rng, QString name)
{
    const int edits = rng.bounded(4);
    for (int e = 0; e < edits && !name.isEmpty(); ++e) {
        const int at = rng.bounded(int(name.size()));
        if (rng.bounded(2))
            name.remove(at, 1);
        else
            name.insert(at, QChar(u'a' + rng.bounded(26)));
    }
    return name;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QRandomGenerator rng(42);
    QList<QPair<QString, QString>> pairs;
    pairs.reserve(PAIRS);
    for (int k = 0; k < PAIRS; ++k) {
        const QString a = fileName(rng);
        pairs.append({ a, rng.bounded(2) ? edited(rng, a) : fileName(rng) });
    }

    // Best of three runs on both sides.
    std::vector<double> ours(PAIRS);
    double oursSeconds = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < PAIRS; ++k)
            ours[size_t(k)]
                = StringCorrelation::getTextSimilarity(pairs.at(k).first, pairs.at(k).second);
        oursSeconds = std::min(oursSeconds, timer.nsecsElapsed() / 1e9);
    }
    std::printf("getTextSimilarity: %d pairs in %.3f s (%.0f pairs/s)\n", PAIRS, oursSeconds,
                PAIRS / oursSeconds);

    // The plain C++ loop of the same algorithm, once, on the same pairs.
    int plainDiffering = 0;
    QElapsedTimer plainTimer;
    plainTimer.start();
    for (int k = 0; k < PAIRS; ++k)
        plainDiffering
            += PlainDifflib::plainRatio(pairs.at(k).first, pairs.at(k).second) != ours[size_t(k)];
    const double plainSeconds = plainTimer.nsecsElapsed() / 1e9;
    std::printf("plain C++ loop of the same algorithm: %d pairs in %.3f s, %d ratios differ\n",
                PAIRS, plainSeconds, plainDiffering);
    std::printf("throughput ratio ours/plain C++: %.1fx\n", plainSeconds / oursSeconds);

    QTemporaryDir dir;
    QJsonArray json;
    for (int k = 0; k < PYTHON_PAIRS; ++k)
        json.append(QJsonArray { pairs.at(k).first, pairs.at(k).second });
    QFile file(dir.filePath(QStringLiteral("pairs.json")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    file.close();
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
          QStringLiteral("import difflib, json, sys, time\n"
                         "pairs = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                         "best = None\n"
                         "for run in range(3):\n"
                         "    t = time.perf_counter()\n"
                         "    r = [difflib.SequenceMatcher(None, a, b).ratio() for a, b in pairs]\n"
                         "    t = time.perf_counter() - t\n"
                         "    best = t if best is None else min(best, t)\n"
                         "print(best)\n"
                         "print('\\n'.join(repr(x) for x in r))\n"),
          file.fileName() });
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::fprintf(stderr, "/usr/bin/python3 with difflib could not run: %s\n",
                     python.readAllStandardError().constData());
        return 1;
    }
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    const double pythonSeconds = lines.value(0).toDouble();
    int differing = 0;
    for (int k = 0; k < PYTHON_PAIRS; ++k)
        differing += lines.value(k + 1).toDouble() != ours[size_t(k)];
    const double pythonScaled = pythonSeconds * PAIRS / PYTHON_PAIRS;
    std::printf("difflib: %d pairs in %.3f s, scaled to %d pairs: %.3f s (%.0f pairs/s)\n",
                PYTHON_PAIRS, pythonSeconds, PAIRS, pythonScaled, PYTHON_PAIRS / pythonSeconds);
    std::printf("results differing from difflib: %d of %d\n", differing, PYTHON_PAIRS);
    const double vsDifflib = pythonScaled / oursSeconds;
    std::printf("throughput ratio ours/difflib: %.1fx (target >= 30x) %s\n", vsDifflib,
                vsDifflib >= 30 ? "ok" : "MISSED");
    return differing == 0 && plainDiffering == 0 ? 0 : 1;
}
