// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's list commands on a large list: 20,000 rows (offscreen) sorted
// by title (pinyin-aware text) and by size, reversed, paired at random and
// cleared of repeats, and the filter's matching of 50,000 paths by
// extension and file name expression.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "formwidgets.h"
#include "matchcorrelation.h"
#include "playlistwindow.h"
#include "programfolder.h"
#include "wrentablewidget.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int ROWS = 20000;
constexpr int PATHS = 50000;

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
    }
}

double millis(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    copyTree(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/resour"),
             dir.path() + QStringLiteral("/resour"));
    ProgramFolder::setProgramFolderForTests(dir.path());
    registerWidgets();
    Dialogs::setScripted(true);
    DataBaseCorrelation::createTables();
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

    std::printf("rows: %d (missing files)\n", ROWS);
    std::printf("add:            %8.1f ms\n", add);
    std::printf("sort by title:  %8.1f ms\n", millis([&] { w.sortMusicslist(7, 0, 1); }));
    std::printf("sort by size:   %8.1f ms\n", millis([&] { w.sortMusicslist(4, 1, 1); }));
    std::printf("reverse:        %8.1f ms\n", millis([&] { w.onMusicsOtherSort(0); }));
    std::printf("random pairs:   %8.1f ms\n", millis([&] { w.onMusicsOtherSort(1); }));
    Dialogs::answer(QMessageBox::Yes);
    const double repeats = millis([&] { w.deleteMusics(3); });
    std::printf("delete repeats: %8.1f ms (%d rows left)\n", repeats,
                w.table_musicList->rowCount());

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
    std::printf("filter %d paths by extension and name: %8.1f ms (%d kept)\n", PATHS, filter, kept);
    return 0;
}
