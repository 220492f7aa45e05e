// SPDX-License-Identifier: GPL-3.0-or-later
// Repair search: 100 missing entries against a start folder of 20,000 files.
// Baseline: one walk of the folder (files in the walk's order) and a plain
// matching loop (every file compared with the same similarity code, the
// candidates kept and sorted). Measured: one listing for the run and the
// bounded matching of every entry on all cores (findMusics), and the same
// one entry at a time on one core (findMusic). All must give identical
// candidate lists; the figures are the ratios of the times.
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

const QStringList WORDS
    = { QStringLiteral("晴天"),   QStringLiteral("稻香"),   QStringLiteral("七里香"),
        QStringLiteral("夜曲"),   QStringLiteral("Love"),   QStringLiteral("Story"),
        QStringLiteral("Blue"),   QStringLiteral("River"),  QStringLiteral("周杰伦"),
        QStringLiteral("林俊杰"), QStringLiteral("Adele"),  QStringLiteral("Queen"),
        QStringLiteral("Night"),  QStringLiteral("Rain"),   QStringLiteral("光年之外"),
        QStringLiteral("Hello"),  QStringLiteral("Summer"), QStringLiteral("告白气球"),
        QStringLiteral("Live"),   QStringLiteral("Remix") };
const QStringList EXTENSIONS
    = { QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("wma"), QStringLiteral("m4a"),
        QStringLiteral("lrc") };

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

// The plain walk: every folder's files, then its sub-folders, names in
// code-point order; the files' full paths in that order.
void walk(const QString &folder, QStringList &files)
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
        if (QFileInfo(path).isDir())
            folders << path;
        else
            files << path;
    }
    for (const QString &f : folders)
        walk(f, files);
}

// The plain matching loop: each file's name (taken once) compared, no
// bounds, no reuse of ratios between equal names.
Candidates plainMatch(const QStringList &files, const QStringList &names, const QString &entry,
                      const QString &base)
{
    const QString entryName = FileCorrelation::getFileName(entry);
    const double threshold = PERCENT / 100.0;
    Candidates found;
    for (qsizetype k = 0; k < files.size(); ++k) {
        const double r = StringCorrelation::getTextSimilarity(entryName, names.at(k));
        if (r >= threshold)
            found.append({ FileCorrelation::getRelativePath(files.at(k), base), files.at(k), r });
    }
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
        QFile f(folder + QLatin1Char('/') + n + QLatin1Char('.')
                + EXTENSIONS.at(int(next(seed) % EXTENSIONS.size())));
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
    QStringList files;
    walk(start, files);
    QStringList names;
    for (const QString &f : files)
        names << FileCorrelation::getFileName(f);
    const qint64 walkNs = timer.nsecsElapsed();
    timer.restart();
    QList<Candidates> baseline;
    for (const QString &e : entries)
        baseline << plainMatch(files, names, e, base);
    const qint64 baselineNs = timer.nsecsElapsed();

    timer.restart();
    const MusicListing listing = MusicListing::listFolder(start);
    const qint64 listingNs = timer.nsecsElapsed();
    timer.restart();
    QList<Candidates> single;
    for (const QString &e : entries)
        single << RepairCorrelation::findMusic(listing, e, base, PERCENT, false);
    const qint64 singleNs = timer.nsecsElapsed();
    timer.restart();
    const QList<Candidates> fast
        = RepairCorrelation::findMusics(listing, entries, base, PERCENT, false);
    const qint64 fastNs = timer.nsecsElapsed();

    qsizetype candidates = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (!same(baseline.at(i), fast.at(i)) || !same(baseline.at(i), single.at(i))) {
            std::printf("bench_repair: candidate lists differ for entry %d\n", i);
            return 1;
        }
        candidates += fast.at(i).size();
    }
    std::printf("bench_repair: %d entries, %d files, %lld candidates\n", int(entries.size()), FILES,
                static_cast<long long>(candidates));
    std::printf("  plain walk (QDirIterator)        %10.1f ms\n", walkNs / 1e6);
    std::printf("  MusicListing::listFolder         %10.1f ms\n", listingNs / 1e6);
    std::printf("  plain matching loop              %10.1f ms\n", baselineNs / 1e6);
    std::printf("  findMusic, one core              %10.1f ms\n", singleNs / 1e6);
    std::printf("  findMusics, all cores            %10.1f ms\n", fastNs / 1e6);
    const double oneCore = double(singleNs) / double(baselineNs);
    const double allCores = double(fastNs) / double(baselineNs);
    std::printf("  matching, one core / plain loop   %8.3f (target <= 0.5) %s\n", oneCore,
                oneCore <= 0.5 ? "ok" : "MISSED");
    std::printf("  matching, all cores / plain loop  %8.3f (target <= 0.1) %s\n", allCores,
                allCores <= 0.1 ? "ok" : "MISSED");
    return 0;
}
