// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowcommands.h"

#include "codemanager.h"
#include "filesystemtree.h"
#include "mainwindow.h"
#include "playlistwindow.h"
#include "repaircommands.h"
#include "setupwindow.h"
#include "stickcheckwindow.h"
#include "wrentreewidget.h"

void installWindowCommands(MainWindow *main)
{
    main->setCommand(MainWindow::Command::CodeManager, [main] { CodeManager::open(main); });
    main->setCommand(MainWindow::Command::Setup, [main] { SetupWindow::open(main); });
    main->setCommand(MainWindow::Command::CheckDevice, [main] {
        const QTreeWidgetItem *item = main->selectedTreeItem();
        if (item && !FileSystemTree::isPlaylistItem(item))
            StickCheckWindow::open(main, FileSystemTree::itemPath(item));
    });
    installRepairCopyCommands(main);
    PlaylistWindow::installCommands(main);
}
