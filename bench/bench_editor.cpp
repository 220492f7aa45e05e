// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor under load, offscreen:
//  1. adding 10,000 musics from a folder tree until the rows are shown,
//     against the bare directory walk of the same tree;
//  2. tags of 1,000 real music files in the table after the request (with the
//     product's delays), and the longest event-loop gap meanwhile;
//  3. one keystroke in the template panel of that 1,000-music editor until the
//     code panel is rendered again (warm tag cache);
//  4. the peak memory of the process with the 10,000-row editor open.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "formwidgets.h"
#include "musicinfo.h"
#include "musicinfocache.h"
#include "playlistwindow.h"
#include "programfolder.h"
#include "wrentablewidget.h"
#include "wrentextbrowser.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>

namespace {

QString sourceRoot()
{
    QDir d = QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir();
    d.cdUp();
    return d.absolutePath();
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
    }
}

long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The longest gap between runs of a 5 ms timer while `done` is false.
struct LatencyProbe
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer timer;
    void start()
    {
        clock.start();
        last = 0;
        worst = 0;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        timer.start();
    }
};

bool allTitled(const WrenTableWidget *t)
{
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem *i = t->item(r, 7);
        if (!i || i->text().isEmpty())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir program;
    QTemporaryDir data;
    copyTree(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/resour"),
             program.path() + QStringLiteral("/resour"));
    ProgramFolder::setProgramFolderForTests(program.path());
    Dialogs::setScripted(true);
    registerWidgets();
    DataBaseCorrelation::createTables();
    DataBaseCorrelation::insertDefaultTemplates();
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    // ---- 1. 10,000 musics from a folder tree ----
    const QString tree = data.path() + QStringLiteral("/tree");
    for (int d = 0; d < 100; ++d) {
        const QString folder = tree + QStringLiteral("/d%1/sub").arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < 100; ++i) {
            QFile f(folder + QStringLiteral("/%1 song.mp3").arg(i));
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        }
    }
    QElapsedTimer walkClock;
    walkClock.start();
    int walked = 0;
    QDirIterator walk(tree, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        ++walked;
    }
    const qint64 walkMs = walkClock.elapsed();

    DataBaseCorrelation::setSetting(Setting::ReadInfo, 0);
    long peak10k = 0;
    {
        PlaylistWindow big(nullptr, data.path(), 0);
        big.resize(1200, 700);
        big.show();
        QCoreApplication::processEvents();
        QElapsedTimer addClock;
        addClock.start();
        const QStringList musics = PlaylistWindow::getMusicsFromPath(tree, 1);
        const qint64 scanMs = addClock.elapsed();
        const int added = big.addMusicToTable(musics);
        const qint64 rowsMs = addClock.elapsed() - scanMs;
        big.setSaveTip();
        QCoreApplication::processEvents();
        const qint64 addMs = addClock.elapsed();
        peak10k = peakKb();
        std::printf("  (folder scan %lld ms, rows %lld ms, first render %lld ms)\n",
                    static_cast<long long>(scanMs), static_cast<long long>(rowsMs),
                    static_cast<long long>(addMs - scanMs - rowsMs));
        std::printf("add 10,000 from a folder tree: %d rows shown in %lld ms (bare walk of %d files: "
                    "%lld ms, ratio %.1f); target <= 2000 ms\n",
                    added, static_cast<long long>(addMs), walked, static_cast<long long>(walkMs),
                    walkMs > 0 ? double(addMs) / double(walkMs) : 0.0);
        std::printf("peak memory with the 10,000-row editor open: %.1f MB; target <= 300 MB\n",
                    peak10k / 1024.0);
        big.isSaveTip = false;
        big.close();
    }

    // ---- 2. tags of 1,000 real music files ----
    const QString made = data.path() + QStringLiteral("/made");
    QProcess gen;
    gen.start(QStringLiteral("/usr/bin/python3"),
              {sourceRoot() + QStringLiteral("/tests/fixtures/make_music.py"), made,
               QStringLiteral("--formats"), QStringLiteral("mp3,flac")});
    gen.waitForFinished(120000);
    if (gen.exitCode() != 0) {
        std::fprintf(stderr, "make_music.py failed: %s\n", gen.readAllStandardError().constData());
        return 1;
    }
    QStringList files;
    const QString tagged = data.path() + QStringLiteral("/tagged");
    QDir().mkpath(tagged);
    for (int i = 0; i < 1000; ++i) {
        const QString src = made + (i % 2 ? QStringLiteral("/flac.flac") : QStringLiteral("/mp3.mp3"));
        const QString dst = tagged + QStringLiteral("/%1.%2").arg(i).arg(QFileInfo(src).suffix());
        QFile::copy(src, dst);
        files << dst;
    }
    MusicInfoCache::clear();
    DataBaseCorrelation::setSetting(Setting::ReadInfo, 1);
    PlaylistWindow editor(nullptr, data.path(), 0);
    editor.resize(1200, 700);
    editor.show();
    editor.setAddPosition(2);
    QCoreApplication::processEvents();
    LatencyProbe probe;
    QElapsedTimer tagClock;
    tagClock.start();
    probe.start();
    editor.addMusicToTable(files);
    while (!allTitled(editor.table_musicList) && tagClock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const qint64 tagMs = tagClock.elapsed();
    probe.timer.stop();
    std::printf("tags of 1,000 files in the table: %lld ms after the request (first hand-over at "
                "3000 ms); longest event-loop gap %lld ms; target <= 5000 ms, gap < 50 ms\n",
                static_cast<long long>(tagMs), static_cast<long long>(probe.worst));

    // ---- 3. a keystroke in the template panel ----
    editor.updatePlaylistContent(); // warms the cache for every music
    const int rounds = 20;
    QElapsedTimer keyClock;
    qint64 worstKey = 0;
    qint64 totalKey = 0;
    for (int i = 0; i < rounds; ++i) {
        QTextCursor c = editor.textBrowser->textCursor();
        c.movePosition(QTextCursor::End);
        keyClock.start();
        c.insertText(QStringLiteral("x"));
        const qint64 ms = keyClock.elapsed();
        worstKey = std::max(worstKey, ms);
        totalKey += ms;
    }
    std::printf("keystroke re-render, 1,000 musics, warm cache: mean %.1f ms, worst %lld ms over %d "
                "keys; target <= 50 ms (code panel %d lines)\n",
                double(totalKey) / rounds, static_cast<long long>(worstKey), rounds,
                editor.plainTextEdit->document()->blockCount());
    editor.isSaveTip = false;
    editor.close();
    return 0;
}
