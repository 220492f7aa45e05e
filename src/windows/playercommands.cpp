// SPDX-License-Identifier: GPL-3.0-or-later
#include "playercommands.h"

#include "filesystemtree.h"
#include "mainwindow.h"
#include "playlistcorrelation.h"
#include "systemconstant.h"
#include "wrentreewidget.h"

#include <QCoreApplication>

void installPlayerCommands(MainWindow *main)
{
    main->setCommand(MainWindow::Command::PlayPlaylist, [main] {
        const QTreeWidgetItem *item = main->selectedTreeItem();
        if (!item || FileSystemTree::itemType(item) != SystemConstant::INT_ITEM_TYPE_PLAYLIST)
            return;
        const QString path = FileSystemTree::itemPath(item);
        if (!main->isExist_Playlist(path))
            return;
        // Full paths in file order, missing ones included: the player warns
        // when it comes to one.
        const QStringList musics
            = PlaylistCorrelation::getMusicsListFromPlaylist(path, 1, 0).entries;
        if (musics.isEmpty()) {
            main->showMessage(
                QCoreApplication::translate("MainWindow", "当前播放列表中未发现有音乐！"));
            return;
        }
        main->setMusicTask_Player(musics, 1, 0);
    });
}
