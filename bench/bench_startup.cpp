// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: time from the start of main() to the first shown main window,
// and the resident memory then. Runs offscreen in a temporary program folder
// holding a copy of the run-time folder, so the user's settings are untouched.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "formwidgets.h"
#include "mainwindow.h"
#include "othermethods.h"
#include "programfolder.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void copyResour(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files);
    while (it.hasNext()) {
        const QString src = it.next();
        QFile::copy(src, to + QLatin1Char('/') + it.fileName());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    QApplication app(argc, argv);
    copyResour(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/resour"),
               folder.path() + QStringLiteral("/resour"));
    ProgramFolder::setProgramFolderForTests(folder.path());
    Dialogs::setScripted(true); // the welcome window is not waited for
    DataBaseCorrelation::createTables();
    registerWidgets();
    OtherMethods::clearErrorInfo(1);

    MainWindow window;
    if (!window.formLoaded()) {
        std::fprintf(stderr, "main window could not be built\n");
        return 1;
    }
    window.showAtStart();
    QTimer::singleShot(0, &app, [&] {
        const double ms = clock.nsecsElapsed() / 1e6;
        std::printf("start-up to shown main window: %.1f ms\n", ms);
        std::printf("resident memory then: %ld KiB\n", residentKiB());
        window.close();
        app.quit();
    });
    return app.exec();
}
