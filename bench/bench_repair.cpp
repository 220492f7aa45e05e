// SPDX-License-Identifier: GPL-3.0-or-later
// Repair search: 100 missing entries against a start folder of 20,000 files.
// Baseline: the per-entry walk (the whole folder walked again for each
// entry, every file compared with the same similarity code). Measured: one
// listing for the run and the bounded matching. Both must give identical
// candidate lists; the figure is the ratio of the two times.
#include "filecorrelation.h"
#include "repaircorrelation.h"
#include "stringcorrelation.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int FILES = 20000;
constexpr int ENTRIES = 100;
constexpr int PERCENT = 70;

const QStringList WORDS = {
    QStringLiteral("晴天"), QStringLiteral("稻香"), QStringLiteral("七里香"), QStringLiteral("夜曲"),
    QStringLiteral("Love"), QStringLiteral("Story"), QStringLiteral("Blue"), QStringLiteral("River"),
    QStringLiteral("周杰伦"), QStringLiteral("林俊杰"), QStringLiteral("Adele"), QStringLiteral("Queen"),
    QStringLiteral("Night"), QStringLiteral("Rain"), QStringLiteral("光年之外"), QStringLiteral("Hello"),
    QStringLiteral("Summer"), QStringLiteral("告白气球"), QStringLiteral("Live"), QStringLiteral("Remix")};
const QStringList EXTENSIONS = {QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("wma"),
                                QStringLiteral("m4a"), QStringLiteral("lrc")};

quint32 next(quint32 &seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

QString name(quint32 &seed, int i)
{
    QString n = WORDS.at(int(next(seed) % WORDS.size())) + QStringLiteral(" - ")
        + WORDS.at(int(next(seed) % WORDS.size()));
    if (next(seed) % 2)
        n += QLatin1Char(' ') + WORDS.at(int(next(seed) % WORDS.size()));
    return QStringLiteral("%1 ").arg(i % 97, 2, 10, QLatin1Char('0')) + n;
}

using Candidates = QList<RepairCorrelation::Candidate>;

// The per-entry walk: every folder's files, then its sub-folders, names in
// code-point order, each file compared as it is met.
void walk(const QString &folder, const QString &entryName, const QString &base, double threshold, Candidates &found)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    std::sort(names.begin(), names.end());
    QStringList folders;
    for (const QString &n : names) {
        const QString path = folder + QLatin1Char('/') + n;
        const QFileInfo info(path);
        if (info.isDir()) {
            folders << path;
            continue;
        }
        const double r = StringCorrelation::getTextSimilarity(entryName, FileCorrelation::getFileName(path));
        if (r >= threshold)
            found.append({FileCorrelation::getRelativePath(path, base), path, r});
    }
    for (const QString &f : folders)
        walk(f, entryName, base, threshold, found);
}

Candidates perEntry(const QString &start, const QString &entry, const QString &base)
{
    Candidates found;
    walk(start, FileCorrelation::getFileName(entry), base, PERCENT / 100.0, found);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.similarity > b.similarity; });
    return found;
}

bool same(const Candidates &a, const Candidates &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).path != b.at(i).path || a.at(i).similarity != b.at(i).similarity)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString start = dir.path() + QStringLiteral("/music");
    quint32 seed = 20240601u;
    QStringList entries;
    for (int i = 0; i < FILES; ++i) {
        const QString folder = start + QStringLiteral("/d%1/s%2").arg(i % 40).arg(i % 7);
        QDir().mkpath(folder);
        const QString n = name(seed, i);
        QFile f(folder + QLatin1Char('/') + n + QLatin1Char('.') + EXTENSIONS.at(int(next(seed) % EXTENSIONS.size())));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // Missing entries: names like some of the files, slightly changed.
        if (i % (FILES / ENTRIES) == 0)
            entries << QStringLiteral("..\\old\\") + n + (i % 3 ? QStringLiteral("x") : QString())
                    + QStringLiteral(".mp3");
    }
    const QString base = dir.path() + QStringLiteral("/lists");
    QDir().mkpath(base);

    QElapsedTimer timer;
    timer.start();
    QList<Candidates> baseline;
    for (const QString &e : entries)
        baseline << perEntry(start, e, base);
    const qint64 baselineNs = timer.nsecsElapsed();

    timer.restart();
    QList<Candidates> fast;
    const MusicListing listing = MusicListing::listFolder(start);
    for (const QString &e : entries)
        fast << RepairCorrelation::findMusic(listing, e, base, PERCENT, false);
    const qint64 fastNs = timer.nsecsElapsed();

    qsizetype candidates = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (!same(baseline.at(i), fast.at(i))) {
            std::printf("bench_repair: candidate lists differ for entry %d\n", i);
            return 1;
        }
        candidates += fast.at(i).size();
    }
    std::printf("bench_repair: %d entries, %d files, %lld candidates\n", int(entries.size()), FILES,
                static_cast<long long>(candidates));
    std::printf("  per-entry walk  %10.1f ms\n", baselineNs / 1e6);
    std::printf("  one listing     %10.1f ms\n", fastNs / 1e6);
    std::printf("  ratio           %10.1f x (target >= 20)\n", double(baselineNs) / double(fastNs));
    return 0;
}
