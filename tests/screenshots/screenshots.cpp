// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the screenshots of the program at work, on a real display (the
// scripts/screenshots script runs it under Xvfb with a window manager).
//
//   cantorel_screenshots readme OUTDIR STICK
//       the drive tree with the folder STICK as a stick, analysed, and an
//       editor on STICK/流行/流行精选.m3u with its covers read:
//       OUTDIR/screenshot.png
//   cantorel_screenshots windows OUTDIR
//       the windows that must open in place: the settings window, a
//       question, the progress window and the player, each over the main
//       window: OUTDIR/welcome.png, settings.png, question.png, progress.png,
//       player.png
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "filesystemtree.h"
#include "fixturedrives.h"
#include "formwidgets.h"
#include "mainwindow.h"
#include "playlistwindow.h"
#include "progresswindow.h"
#include "setupwindow.h"
#include "systemconstant.h"
#include "systemcorrelation.h"
#include "testenv.h"
#include "welcomewindow.h"
#include "wrentreewidget.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

// Lets the events run for `ms` milliseconds (painting, the tag reader).
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool grab(const QString &file)
{
    settle(400);
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

void prepareSettings(int readInfo)
{
    DataBaseCorrelation::createTables();
    DataBaseCorrelation::insertDefaultTemplates();
    DataBaseCorrelation::setSetting(Setting::Welcome, 0);
    DataBaseCorrelation::setSetting(Setting::ReadInfo, readInfo);
}

int readme(const QString &out, const QString &stickSource)
{
    TestEnv env;
    Dialogs::setScripted(false);
    FixtureDrives drives;
    // The fixture's mount table names the stick folder itself (a short
    // path such as /media/MUSIC) as the stick's mount point, and / as the
    // system's disk.
    const QString point = drives.addDrive(QStringLiteral("MUSIC"), FixtureDrives::Removable,
                                          QStringLiteral("MUSIC"));
    const QString systemDisk = drives.addDrive(QStringLiteral("system"), FixtureDrives::Fixed);
    const QString stick = QDir(stickSource).absolutePath();
    {
        QFile table(drives.path() + QStringLiteral("/mountinfo"));
        if (!table.open(QIODevice::ReadOnly))
            return 1;
        QByteArray text = table.readAll();
        table.close();
        text.replace(QFile::encodeName(point) + ' ', QFile::encodeName(stick) + ' ');
        text.replace(QFile::encodeName(systemDisk) + ' ', "/ ");
        if (!table.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || table.write(text) != text.size())
            return 1;
    }
    prepareSettings(1);

    MainWindow w;
    if (!w.formLoaded())
        return 1;
    w.setWindowTitle(QStringLiteral("Cantorel  - V5.5.0"));
    w.showMaximized();
    settle(800);
    QTreeWidget *tree = w.findChild<QTreeWidget *>(QStringLiteral("treeWidget_SystemTree"));
    FileSystemTree::openPath(tree, stick, 2);
    for (QTreeWidgetItem *item :
         tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
        if (FileSystemTree::itemPath(item).startsWith(FileCorrelation::nativePath(stick)))
            item->setExpanded(true);
    }
    tree->resizeColumnToContents(0);
    PlaylistWindow::createNewPlaylist(
        &w, FileCorrelation::nativePath(stick + QStringLiteral("/流行/流行精选.m3u")),
        SystemConstant::INT_ITEM_TYPE_PLAYLIST, 1, 0);
    if (!w.subWindows.isEmpty() && w.subWindows.first().mdiSubWindow)
        w.subWindows.first().mdiSubWindow->showMaximized();
    // The tag reader hands its first records over after 3 s.
    settle(6000);
    const bool ok = grab(out + QStringLiteral("/screenshot.png"));
    for (const auto &r : std::as_const(w.subWindows)) {
        if (auto *editor = qobject_cast<PlaylistWindow *>(r.window.data()))
            editor->isSaveTip = false;
    }
    Dialogs::setScripted(true);
    w.close();
    return ok ? 0 : 1;
}

// Runs `open` (which shows a modal window) and grabs the screen while it is up.
bool grabWhileOpen(const QString &file, const std::function<void()> &open)
{
    bool ok = false;
    QTimer::singleShot(1200, [&] {
        ok = grab(file);
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    open();
    return ok;
}

int windows(const QString &out)
{
    TestEnv env;
    Dialogs::setScripted(false);
    FixtureDrives drives;
    drives.addDrive(QStringLiteral("MUSIC"), FixtureDrives::Removable, QStringLiteral("MUSIC"));
    prepareSettings(0);
    MainWindow w;
    if (!w.formLoaded())
        return 1;
    w.showAtStart();
    settle(800);
    bool ok = grabWhileOpen(out + QStringLiteral("/welcome.png"), [&] {
        auto *welcome = new WelcomeWindow(&w);
        Dialogs::exec(welcome);
    });
    ok = grabWhileOpen(out + QStringLiteral("/settings.png"), [&] { SetupWindow::open(&w); }) && ok;
    ok = grabWhileOpen(out + QStringLiteral("/question.png"),
                       [&] {
                           Dialogs::question(&w, QStringLiteral("删除"),
                                             QStringLiteral("确定要删除选中的音乐吗？"));
                       })
        && ok;
    {
        ProgressWindow progress(QStringLiteral("正在分析文件夹"), 1, 100, &w);
        progress.show();
        progress.setValue(40, 1);
        progress.setMessage(QStringLiteral("/media/MUSIC/流行"), 1);
        ok = grab(out + QStringLiteral("/progress.png")) && ok;
        progress.closeWindow();
    }
    w.setMusicTask_Player({}, 0, 0, 0);
    settle(500);
    ok = grab(out + QStringLiteral("/player.png")) && ok;
    w.close();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    registerWidgets();
    SystemCorrelation::installVolumeRootProvider();
    if (args.size() == 3 && args.at(0) == QLatin1String("readme"))
        return readme(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == QLatin1String("windows"))
        return windows(args.at(1));
    std::fputs("Usage: cantorel_screenshots readme OUTDIR STICK | windows OUTDIR\n", stderr);
    return 2;
}
