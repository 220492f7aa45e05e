// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowcommands.h"

#include "codemanager.h"
#include "mainwindow.h"
#include "playlistwindow.h"
#include "repaircommands.h"
#include "setupwindow.h"

void installWindowCommands(MainWindow *main)
{
    main->setCommand(MainWindow::Command::CodeManager, [main] { CodeManager::open(main); });
    main->setCommand(MainWindow::Command::Setup, [main] { SetupWindow::open(main); });
    installRepairCopyCommands(main);
    PlaylistWindow::installCommands(main);
}
