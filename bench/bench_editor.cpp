// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor under load, offscreen:
//  1. adding 10,000 musics from a folder tree until the rows are shown,
//     against the bare directory walk of the same tree, the peak memory with
//     that editor open, and its list commands at 10,000 rows;
//  2. tags of 1,000 real music files in the table after the request (with the
//     product's delays), and the longest event-loop gap meanwhile;
//  3. one keystroke in the template panel of that 1,000-music editor until the
//     code panel is rendered again (warm tag cache);
//  4. opening a 100,000-entry playlist on a folder tree of real music files:
//     rows shown, all tags shown, the longest event-loop gap while the tags
//     arrive, the peak memory; then the list commands at 100,000 rows
//     (delete 1,000 selected rows, sort by title, a keystroke's render, one
//     tag batch of 1,000 records);
//  5. reducing a 6000x6000 cover to 3000x3000: memory beyond the two images,
//     in a child process of its own so the editor's memory does not count.
// Every line with a target ends in "ok" or "MISSED".
#include "benchsupport.h"
#include "databasecorrelation.h"
#include "imagecorrelation.h"
#include "musicinfo.h"
#include "musicinfocache.h"
#include "playlistcorrelation.h"
#include "playlistwindow.h"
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
#include <unistd.h>

namespace {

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

// The child process of part 5: resamples a 6000x6000 picture to 3000x3000 and
// prints the peak memory it took beyond what it held before, and the bytes
// of the two pictures.
int reduceCoverChild()
{
    QImage source(6000, 6000, QImage::Format_RGBA8888);
    for (int y = 0; y < source.height(); ++y) {
        uchar *line = source.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            line[x * 4 + 0] = uchar(x);
            line[x * 4 + 1] = uchar(y);
            line[x * 4 + 2] = uchar(x ^ y);
            line[x * 4 + 3] = 255;
        }
    }
    const long before = Bench::residentKiB();
    QElapsedTimer clock;
    clock.start();
    const QImage small = ImageCorrelation::resampleLanczos(source, QSize(3000, 3000));
    const qint64 ms = clock.elapsed();
    const long peak = Bench::peakKiB();
    std::printf("%ld %lld %lld %lld\n", peak - before, static_cast<long long>(source.sizeInBytes()),
                static_cast<long long>(small.sizeInBytes()), static_cast<long long>(ms));
    return small.isNull() ? 1 : 0;
}

// The list commands of the editor at its current size.
void benchCommands(PlaylistWindow &w, const char *label, double sortTarget, double deleteTarget,
                   double keyTarget, double batchTarget)
{
    WrenTableWidget *t = w.table_musicList;
    const int rows = t->rowCount();
    QElapsedTimer clock;

    clock.start();
    w.sortMusicslist(7, 0, 1);
    const qint64 sortMs = clock.elapsed();
    std::printf("%s: sort by title %lld ms; target <= %.0f ms %s\n", label,
                static_cast<long long>(sortMs), sortTarget, Bench::verdict(sortMs <= sortTarget));

    // One batch of 1,000 records as the hand-over applies it: the setting
    // read once, then each record into the rows of its music.
    QList<MusicInfoRecord> batch;
    for (int r = 0; r < rows && batch.size() < 1000; r += std::max(1, rows / 1000)) {
        MusicInfoRecord record;
        record.path = t->item(r, 0)->data(Qt::UserRole).toString();
        record.facts.readable = true;
        record.facts.title = QStringLiteral("Batch %1").arg(r);
        record.facts.artist = QStringLiteral("Artist");
        record.facts.length = 180.0 + r % 60;
        record.facts.bitrate = QStringLiteral("320 KB");
        batch << record;
    }
    clock.start();
    DataBaseCorrelation::getSetting(Setting::ReadInfo);
    for (const MusicInfoRecord &record : std::as_const(batch))
        w.applyMusicInfo(record);
    const qint64 batchMs = clock.elapsed();
    std::printf("%s: one tag batch of %d records %lld ms; target <= %.0f ms %s\n", label,
                int(batch.size()), static_cast<long long>(batchMs), batchTarget,
                Bench::verdict(batchMs <= batchTarget));

    // A keystroke with a template that shows tags; every music's tags are
    // known (warm), so the render looks at no file.
    w.textBrowser->setPlainText(
        QStringLiteral("#EXTM3U\n{{---#EXTINF:[!Length],[!Artist] - [!Title]\n[!Path2]---}}"));
    w.updatePlaylistContent(); // warms the cache
    qint64 worstKey = 0;
    qint64 totalKey = 0;
    const int rounds = 5;
    for (int i = 0; i < rounds; ++i) {
        QTextCursor c = w.textBrowser->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("x"));
        // The render the delay would run, run now.
        clock.start();
        w.updatePlaylistContent();
        const qint64 ms = clock.elapsed();
        worstKey = std::max(worstKey, ms);
        totalKey += ms;
    }
    {
        // Where a render's time goes: the template engine, and what filling
        // the code panel costs once it is shown (a hidden panel of a large
        // playlist is filled only then).
        const QStringList musics = w.getMusicsFromTable();
        const MusicFactsReader known = [](const QString &) {
            MusicFacts f;
            f.readable = true;
            f.title = QStringLiteral("T");
            f.artist = QStringLiteral("A");
            f.length = 200;
            return f;
        };
        clock.start();
        const QString text = PlaylistCorrelation::createPlaylistContent(
            musics, w.textBrowser->toPlainText(), w.path, QStringLiteral("x"),
            DataBaseCorrelation::pathSeparator(), known);
        const qint64 engineMs = clock.elapsed();
        clock.start();
        w.plainTextEdit->setPlainText(text);
        const qint64 panelMs = clock.elapsed();
        std::printf(
            "  (render parts: template engine %lld ms; filling a shown code panel %lld ms)\n",
            static_cast<long long>(engineMs), static_cast<long long>(panelMs));
    }
    std::printf(
        "%s: keystroke re-render after the delay, warm: mean %.1f ms, worst %lld ms; target <= "
        "%.0f ms %s\n",
        label, double(totalKey) / rounds, static_cast<long long>(worstKey), keyTarget,
        Bench::verdict(worstKey <= keyTarget));

    QList<int> selected;
    for (int r = 0; r < rows && selected.size() < 1000; r += std::max(1, rows / 1000))
        selected << r;
    t->selectRows(selected);
    clock.start();
    w.deleteMusics(0);
    const qint64 deleteMs = clock.elapsed();
    std::printf(
        "%s: delete %d selected rows %lld ms (%d left); target <= %.0f ms %s\n", label,
        int(selected.size()), static_cast<long long>(deleteMs), t->rowCount(), deleteTarget,
        Bench::verdict(deleteMs <= deleteTarget && t->rowCount() == rows - int(selected.size())));
    QCoreApplication::processEvents();
}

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
    if (argc > 1 && qstrcmp(argv[1], "--reduce-cover") == 0) {
        QCoreApplication core(argc, argv);
        return reduceCoverChild();
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Bench::ProgramFolderCopy program;
    QTemporaryDir data;
    DataBaseCorrelation::insertDefaultTemplates();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        // The first few warnings only: the 10,000 files of part 1 are no
        // music, and each render that reads them says so.
        static int shown = 0;
        if (type != QtInfoMsg && type != QtDebugMsg && ++shown <= 10)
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
        peak10k = Bench::peakKiB();
        std::printf("  (folder scan %lld ms, rows %lld ms, first render %lld ms)\n",
                    static_cast<long long>(scanMs), static_cast<long long>(rowsMs),
                    static_cast<long long>(addMs - scanMs - rowsMs));
        std::printf(
            "add 10,000 from a folder tree: %d rows shown in %lld ms (bare walk of %d files: "
            "%lld ms, ratio %.1f); target <= 2000 ms %s\n",
            added, static_cast<long long>(addMs), walked, static_cast<long long>(walkMs),
            walkMs > 0 ? double(addMs) / double(walkMs) : 0.0, Bench::verdict(addMs <= 2000));
        std::printf("peak memory with the 10,000-row editor open: %.1f MB; target <= 300 MB %s\n",
                    peak10k / 1024.0, Bench::verdict(peak10k / 1024.0 <= 300));
        benchCommands(big, "10,000 rows", 150, 300, 100, 50);
        big.isSaveTip = false;
        big.setAttribute(Qt::WA_DeleteOnClose, false);
        big.close();
    }

    // ---- 2. tags of 1,000 real music files ----
    const QString made = data.path() + QStringLiteral("/made");
    if (!Bench::makeMusic(made, QStringLiteral("mp3,flac")))
        return 1;
    QStringList files;
    const QString tagged = data.path() + QStringLiteral("/tagged");
    QDir().mkpath(tagged);
    for (int i = 0; i < 1000; ++i) {
        const QString src
            = made + (i % 2 ? QStringLiteral("/flac.flac") : QStringLiteral("/mp3.mp3"));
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
                "3000 ms); longest event-loop gap %lld ms; target <= 5000 ms, gap < 50 ms %s\n",
                static_cast<long long>(tagMs), static_cast<long long>(probe.worst),
                Bench::verdict(tagMs <= 5000 && probe.worst < 50));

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
        // The key itself only starts the delay; the render it asks for is
        // run at once here, so the figure holds both.
        editor.updatePlaylistContent();
        const qint64 ms = keyClock.elapsed();
        worstKey = std::max(worstKey, ms);
        totalKey += ms;
    }
    std::printf(
        "keystroke re-render, 1,000 musics, warm cache: mean %.1f ms, worst %lld ms over %d "
        "keys; target <= 50 ms (code panel %d lines) %s\n",
        double(totalKey) / rounds, static_cast<long long>(worstKey), rounds,
        editor.plainTextEdit->document()->blockCount(), Bench::verdict(worstKey <= 50));
    editor.isSaveTip = false;
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    editor.close();

    // ---- 4. a 100,000-entry playlist on real music files ----
    // 1,000 distinct tagged musics, each under 100 names (hard links: real
    // files with their own paths, without 1.5 GB of copies).
    const QString sources = data.path() + QStringLiteral("/sources");
    QDir().mkpath(sources);
    QStringList distinct;
    for (int i = 0; i < 1000; ++i) {
        const QString src
            = made + (i % 2 ? QStringLiteral("/flac.flac") : QStringLiteral("/mp3.mp3"));
        const QString dst = sources + QStringLiteral("/%1.%2").arg(i).arg(QFileInfo(src).suffix());
        QFile::copy(src, dst);
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner);
        musicInfo info(dst);
        const MusicObject m = info.openMusic(1);
        info.writeMusic_title(m, QStringLiteral("Title %1").arg((i * 7919) % 1000));
        info.saveMusicInfo(m);
        distinct << dst;
    }
    const QString big = data.path() + QStringLiteral("/big");
    QStringList entries;
    entries.reserve(100000);
    for (int d = 0; d < 100; ++d) {
        const QString folder = big + QStringLiteral("/disc%1").arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < 1000; ++i) {
            const QString &src = distinct.at(i);
            const QString name = QStringLiteral("%1 song.%2").arg(i).arg(QFileInfo(src).suffix());
            const QString dst = folder + QLatin1Char('/') + name;
            if (::link(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) != 0)
                QFile::copy(src, dst);
            entries << QStringLiteral("big/disc%1/").arg(d) + name;
        }
    }
    const QString list = data.path() + QStringLiteral("/big.m3u");
    {
        QFile f(list);
        if (f.open(QIODevice::WriteOnly))
            f.write(entries.join(QStringLiteral("\r\n")).toUtf8());
    }
    entries.clear();
    MusicInfoCache::clear();
    DataBaseCorrelation::setSetting(Setting::ReadInfo, 1);
    {
        const long rssBefore = Bench::residentKiB();
        QElapsedTimer openClock;
        openClock.start();
        PlaylistWindow huge(nullptr, list, 0);
        huge.resize(1200, 700);
        huge.show();
        huge.openPlaylist();
        QCoreApplication::processEvents();
        const qint64 shownMs = openClock.elapsed();
        std::printf(
            "open a 100,000-entry playlist: %d rows shown in %lld ms; target <= 2000 ms %s\n",
            huge.table_musicList->rowCount(), static_cast<long long>(shownMs),
            Bench::verdict(shownMs <= 2000 && huge.table_musicList->rowCount() == 100000));
        LatencyProbe gaps;
        gaps.start();
        while (huge.isReadingMusicInfos() && openClock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const qint64 tagsMs = openClock.elapsed();
        gaps.timer.stop();
        int titled = 0;
        for (int r = 0; r < huge.rowModel().count(); ++r)
            titled += huge.rowModel().at(r).factsShown ? 1 : 0;
        std::printf("  (reader threads start after 1000 ms, first hand-over at 3000 ms)\n");
        std::printf("all tags of 100,000 rows shown: %d rows in %lld ms; target <= 30000 ms %s\n",
                    titled, static_cast<long long>(tagsMs),
                    Bench::verdict(tagsMs <= 30000 && titled == 100000));
        std::printf("longest event-loop gap while the tags arrive: %lld ms; target <= 100 ms %s\n",
                    static_cast<long long>(gaps.worst), Bench::verdict(gaps.worst <= 100));
        const long peak = Bench::peakKiB();
        std::printf(
            "peak memory with the 100,000-row editor open: %.1f MB (%.1f MB before it); target "
            "<= 1024 MB %s\n",
            peak / 1024.0, rssBefore / 1024.0, Bench::verdict(peak / 1024.0 <= 1024));
        benchCommands(huge, "100,000 rows", 1500, 300, 100, 50);
        huge.isSaveTip = false;
        huge.setAttribute(Qt::WA_DeleteOnClose, false);
        huge.close();
    }

    // ---- 5. a 6000x6000 cover reduced to 3000x3000 ----
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--reduce-cover") });
    child.waitForFinished(300000);
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() == 4) {
        const double extraMb = f.at(0).toDouble() / 1024.0;
        const double imagesMb = (f.at(1).toDouble() + f.at(2).toDouble()) / (1024.0 * 1024.0);
        std::printf("reduce a 6000x6000 cover to 3000x3000: %.1f MB beyond the source (the two "
                    "pictures: %.1f MB; a full-height float buffer would be %.1f MB) in %s ms; "
                    "target <= %.1f MB (the result and 32 MB of working rows) %s\n",
                    extraMb, imagesMb, 6000.0 * 3000 * 16 / (1024.0 * 1024.0), f.at(3).constData(),
                    f.at(2).toDouble() / (1024.0 * 1024.0) + 32,
                    Bench::verdict(extraMb <= f.at(2).toDouble() / (1024.0 * 1024.0) + 32));
    } else {
        std::printf("reduce a 6000x6000 cover: the child gave no figures MISSED\n");
    }
    return 0;
}
