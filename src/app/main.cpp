// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel: the desktop program.
#include "databasecorrelation.h"
#include "formloader.h"
#include "formwidgets.h"
#include "mainconstant.h"
#include "mainwindow.h"
#include "othermethods.h"
#include "systemcorrelation.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

const char *const USAGE = "Usage: cantorel [FILE...]\n"
                          "       cantorel --help | --version\n"
                          "\n"
                          "Opens the playlist files given (m3u, m3u8, pls, wpl) in editors.\n"
                          "The command-line companion is cantorel-cli.\n";

// --help and --version are answered before anything of the GUI is started,
// so they work without a display. Gives the exit status, or -1 to start.
int answerWithoutGui(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            break;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("%s %s\n", MainConstant::STR_SOFTWARE_NAME.toUtf8().constData(),
                        MainConstant::STR_VERSION_NUMBER.toUtf8().constData());
            return 0;
        }
    }
    return -1;
}

// The words left after Qt took its own options: the files to open. Another
// option is bad usage.
bool filesToOpen(const QStringList &words, QStringList *files)
{
    bool optionsEnded = false;
    for (const QString &w : words) {
        if (!optionsEnded && w == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && w.startsWith(QLatin1Char('-')) && w.size() > 1) {
            std::fprintf(stderr, "cantorel: unknown option: %s\n%s", w.toLocal8Bit().constData(),
                         USAGE);
            return false;
        } else {
            files->append(w);
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const int answered = answerWithoutGui(argc, argv);
    if (answered >= 0)
        return answered;

    // The settings tables exist before any window is built.
    DataBaseCorrelation::createTables();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cantorel"));
    QApplication::setApplicationDisplayName(MainConstant::STR_SOFTWARE_NAME);
    QApplication::setApplicationVersion(MainConstant::STR_VERSION_NUMBER);
    QApplication::setDesktopFileName(QStringLiteral("cantorel"));
    QApplication::setWindowIcon(QIcon(MainConstant::STR_LOGO_RESOURCE));
    QStringList files;
    if (!filesToOpen(QApplication::arguments().mid(1), &files))
        return 2;
    // Qt's own texts (file dialogs, context menus) in Chinese, as the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    registerWidgets();
    SystemCorrelation::installVolumeRootProvider();

    // The error log is reset at start, but only by the one running copy:
    // a second copy started meanwhile keeps writing to the first one's log.
    // The lock is held while the program runs; a copy that ended without
    // releasing it (killed) leaves a stale lock that the next start takes.
    QLockFile logLock(OtherMethods::errorLogPath() + QStringLiteral(".lock"));
    logLock.setStaleLockTime(0);
    if (logLock.tryLock(0))
        OtherMethods::clearErrorInfo(1);

    MainWindow window;
    if (!window.formLoaded() || FormLoader::failed())
        return 1;
    window.setWindowTitle(
        QStringLiteral("%1  - %2")
            .arg(MainConstant::STR_SOFTWARE_NAME, MainConstant::STR_VERSION_NUMBER));
    window.showAtStart();
    if (!files.isEmpty())
        window.openPlaylistFiles(files);
    return app.exec();
}
