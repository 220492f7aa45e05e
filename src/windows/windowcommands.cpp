// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowcommands.h"

#include "codemanager.h"
#include "mainwindow.h"
#include "setupwindow.h"

void installWindowCommands(MainWindow *main)
{
    main->setCommand(MainWindow::Command::CodeManager, [main] { CodeManager::open(main); });
    main->setCommand(MainWindow::Command::Setup, [main] { SetupWindow::open(main); });
}
