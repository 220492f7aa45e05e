// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's list commands on a large list: 20,000 rows (offscreen) sorted
// by title (pinyin-aware text) and by size, reversed, paired at random and
// cleared of repeats, and the filter's matching of 50,000 paths by
// extension and file name expression. Each figure has a baseline measured
// in the same run: the bare work under the command (a plain table filled
// with the same texts, std::stable_sort of the same keys, std::reverse,
// std::shuffle, a hash set of the paths, a plain matching loop).
#include "benchsupport.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "listcorrelation.h"
#include "matchcorrelation.h"
#include "playlistwindow.h"
#include "wrentablewidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>

namespace {

constexpr int ROWS = 20000;
constexpr int PATHS = 50000;

double millis(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void report(const char *what, double ours, double baseline, const char *baselineWhat)
{
    std::printf("%-16s %8.1f ms   baseline %8.1f ms (%s), ratio %.1f\n", what, ours, baseline,
                baselineWhat, ours / baseline);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Bench::ProgramFolderCopy dir;
    DataBaseCorrelation::insertDefaultTemplates();
    DataBaseCorrelation::setSetting(Setting::ReadInfo, 0);
    DataBaseCorrelation::setSetting(Setting::AutoList, 0);
    DataBaseCorrelation::setSetting(Setting::AddPosition, 2);

    static const char *words[]
        = { "晴天", "Love", "稻香", "10 Song", "2 Song", "夜曲", "Ocean", "七里香" };
    QStringList paths;
    for (int i = 0; i < ROWS; ++i)
        paths << dir.path()
                + QStringLiteral("/music/%1 %2.mp3")
                      .arg(QString::fromUtf8(words[i % 8]))
                      .arg(i % (ROWS / 2));
    PlaylistWindow w(nullptr, dir.path(), 0);
    if (!w.isUsable()) {
        std::fprintf(stderr, "the editor's form did not load\n");
        return 1;
    }
    const double add = millis([&] { w.addMusicToTable(paths); });
    for (int r = 0; r < ROWS; ++r)
        w.updateMusicInfos_id3(r, { QString::fromUtf8(words[(r * 7) % 8]) + QString::number(r) });

    // The baselines' data: the same texts, keys and paths as the table's.
    QStringList titles;
    QList<qint64> sizes;
    for (int r = 0; r < ROWS; ++r) {
        titles << QString::fromUtf8(words[(r * 7) % 8]) + QString::number(r);
        sizes << qint64((r * 7919) % 100003);
    }
    const double addBase = millis([&] {
        QTableWidget plain(0, w.table_musicList->columnCount());
        plain.setRowCount(ROWS);
        for (int r = 0; r < ROWS; ++r) {
            plain.setItem(r, 0, new QTableWidgetItem(paths.at(r)));
            plain.setItem(r, 1, new QTableWidgetItem(titles.at(r)));
        }
    });
    std::vector<int> order(ROWS);
    const double titleBase = millis([&] { ListCorrelation::stringsSortOrder(titles); });
    const double sizeBase = millis([&] {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return sizes.at(a) < sizes.at(b); });
    });
    QStringList reversed = paths;
    const double reverseBase = millis([&] { std::reverse(reversed.begin(), reversed.end()); });
    const double randomBase = millis([&] {
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(1));
    });
    int distinct = 0;
    const double repeatsBase = millis([&] {
        QSet<QString> seen;
        for (const QString &p : paths)
            distinct += seen.contains(p) ? 0 : (seen.insert(p), 1);
    });

    std::printf("rows: %d (missing files)\n", ROWS);
    report("add:", add, addBase, "plain table, same texts");
    report("sort by title:", millis([&] { w.sortMusicslist(7, 0, 1); }), titleBase,
           "stable sort of the keys");
    report("sort by size:", millis([&] { w.sortMusicslist(4, 1, 1); }), sizeBase,
           "std::stable_sort of sizes");
    report("reverse:", millis([&] { w.onMusicsOtherSort(0); }), reverseBase, "std::reverse");
    report("random pairs:", millis([&] { w.onMusicsOtherSort(1); }), randomBase, "std::shuffle");
    Dialogs::answer(QMessageBox::Yes);
    const double repeats = millis([&] { w.deleteMusics(3); });
    report("delete repeats:", repeats, repeatsBase, "hash set of the paths");
    std::printf("                 (%d rows left, %d distinct paths)\n",
                w.table_musicList->rowCount(), distinct);

    QStringList many;
    for (int i = 0; i < PATHS; ++i)
        many << QStringLiteral("/media/stick/f%1/%2 %3.%4")
                    .arg(i % 50)
                    .arg(i % 100, 2, 10, QLatin1Char('0'))
                    .arg(QString::fromUtf8(words[i % 8]))
                    .arg(i % 3 ? QStringLiteral("mp3") : QStringLiteral("m4a"));
    MusicMatchCriteria c;
    c.ticked[MusicMatchCriteria::Extension] = true;
    c.extensions = QStringLiteral("mp3,flac,wav");
    c.ticked[MusicMatchCriteria::Filename] = true;
    c.filename = QStringLiteral("^0\\d");
    int kept = 0;
    const double filter
        = millis([&] { kept = int(MatchCorrelation::filterMusics(many, c)->size()); });
    const QStringList extensions = c.extensions.split(QLatin1Char(','));
    const QRegularExpression name(c.filename);
    int plainKept = 0;
    const double filterBase = millis([&] {
        for (const QString &p : many) {
            const QString file = p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
            const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
            if (extensions.contains(file.mid(dot + 1)) && name.match(file.left(dot)).hasMatch())
                ++plainKept;
        }
    });
    std::printf("filter %d paths by extension and name: %8.1f ms (%d kept)\n", PATHS, filter, kept);
    std::printf(
        "  baseline: a plain loop, extension and expression: %8.1f ms (%d kept), ratio %.1f\n",
        filterBase, plainKept, filter / filterBase);
    return 0;
}
