// SPDX-License-Identifier: GPL-3.0-or-later
// Folder analysis: a tree of 100,000 files in 5,000 folders to depth 10,
// analysed into the real drive tree widget (offscreen) to its full depth,
// against `find DIR -type f` over the same tree, both with a warm cache.
// Also reports how often pending events ran during the analysis (a 10 ms
// timer's ticks) and the longest gap between two of them.
#include "benchsupport.h"
#include "databasecorrelation.h"
#include "filesystemtree.h"
#include "wrentreewidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TOPS = 10;
constexpr int CHAINS_PER_TOP = 55; // each 9 folders deep below its top folder
constexpr int EXTRA_PER_TOP = 4;
constexpr int FILES_PER_FOLDER = 20;

const char *const NAMES[]
    = { "a.mp3", "b.flac", "c.wav",     "d.ogg",     "e.m4a", "f.ape", "g.wma",
        "h.aac", "i.mp3",  "j.mp3",     "k.dsf",     "l.MP3", "m.mp3", "n.flac",
        "o.mp3", "p.mp3",  "cover.jpg", "notes.txt", "q.lrc", "r.mp3" };

// Writes the files of one folder, with a playlist when asked; how many.
int fillFolder(const QByteArray &path, bool playlist)
{
    for (int i = 0; i < FILES_PER_FOLDER; ++i) {
        const QByteArray name
            = (playlist && i == 19) ? QByteArray("list.m3u") : QByteArray(NAMES[i]);
        const int fd = ::open((path + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) {
            if (name == "list.m3u")
                (void)!::write(fd, "a.mp3\r\nb.flac\r\n", 15);
            ::close(fd);
        }
    }
    return FILES_PER_FOLDER;
}

double timeFind(const QString &dir)
{
    QElapsedTimer clock;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    clock.start();
    p.start(QStringLiteral("find"), { dir, QStringLiteral("-type"), QStringLiteral("f") });
    p.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Bench::ProgramFolderCopy folder;
    DataBaseCorrelation::setSetting(Setting::ExcludePath, QString());

    // A playlist in every top folder and in every 50th folder of its chains.
    const QString root = folder.path() + QStringLiteral("/drive");
    const Bench::TreeSize size = Bench::buildChainTree(
        root, TOPS, CHAINS_PER_TOP, 9, EXTRA_PER_TOP,
        [](const QByteArray &path, Bench::Place place) {
            return fillFolder(path,
                              place.kind == Bench::Place::Top
                                  || (place.kind == Bench::Place::Chain && place.index % 50 == 0));
        });
    std::printf("tree: %d files in %d folders, depth 10\n", size.files, size.folders);

    WrenTreeWidget tree;
    FileSystemTree::setupTree(&tree);
    tree.resize(400, 600);
    tree.show();

    timeFind(root); // warm the cache
    std::vector<double> finds, analyses;
    int ticks = 0;
    qint64 longestGap = 0;
    QString count;
    for (int run = 0; run < 5; ++run) {
        finds.push_back(timeFind(root));

        tree.clear();
        QTreeWidgetItem *drive = FileSystemTree::insertDrives(&tree, root, QString(),
                                                              QStringLiteral("Local Fixed Disk"));
        QElapsedTimer gap;
        QTimer timer;
        timer.setInterval(10);
        int runTicks = 0;
        qint64 runGap = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++runTicks;
            runGap = std::max(runGap, gap.restart());
        });
        QElapsedTimer clock;
        clock.start();
        gap.start();
        timer.start();
        // The drive is a level of its own: 11 levels reach the deepest folders.
        FileSystemTree::analysisPathMusic(&tree, drive, 11, 1);
        const double ms = clock.nsecsElapsed() / 1e6;
        runGap = std::max(runGap, gap.elapsed());
        timer.stop();
        analyses.push_back(ms);
        ticks = runTicks;
        longestGap = runGap;
        count = drive->text(1);
    }
    const double f = Bench::median(finds);
    const double a = Bench::median(analyses);
    std::printf("find -type f: %.1f ms (median of 5)\n", f);
    std::printf("analysis into the tree widget: %.1f ms (median of 5), music counted: %s\n", a,
                qPrintable(count));
    std::printf("ratio analysis / find: %.2f (target <= 1.5) %s\n", a / f,
                Bench::verdict(a / f <= 1.5));
    std::printf("events ran during the last analysis: %d timer ticks, longest gap %lld ms\n", ticks,
                static_cast<long long>(longestGap));
    return 0;
}
