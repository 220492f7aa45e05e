// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel: the desktop program.
#include "databasecorrelation.h"
#include "formloader.h"
#include "mainconstant.h"
#include "mainwindow.h"
#include "othermethods.h"
#include "systemcorrelation.h"
#include "formwidgets.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // The settings tables exist before any window is built.
    DataBaseCorrelation::createTables();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cantorel"));
    QApplication::setApplicationDisplayName(MainConstant::STR_SOFTWARE_NAME);
    QApplication::setApplicationVersion(MainConstant::STR_VERSION_NUMBER);
    QApplication::setWindowIcon(QIcon(MainConstant::STR_LOGO_RESOURCE));
    // Qt's own texts (file dialogs, context menus) in Chinese, as the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    registerWidgets();
    SystemCorrelation::installVolumeRootProvider();

    OtherMethods::clearErrorInfo(1);

    MainWindow window;
    if (!window.formLoaded() || FormLoader::failed())
        return 1;
    window.setWindowTitle(QStringLiteral("%1  - %2").arg(MainConstant::STR_SOFTWARE_NAME,
                                                        MainConstant::STR_VERSION_NUMBER));
    window.showAtStart();
    return app.exec();
}
