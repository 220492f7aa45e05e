// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: time from the start of main() to the first shown main window,
// and the resident memory then. Runs offscreen in a temporary program folder
// holding a copy of the run-time folder, so the user's settings are untouched.
#include "benchsupport.h"
#include "mainwindow.h"
#include "othermethods.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Bench::ProgramFolderCopy folder; // the welcome window is not waited for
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
        std::printf("resident memory then: %ld KiB\n", Bench::residentKiB());
        window.close();
        app.quit();
    });
    return app.exec();
}
