// SPDX-License-Identifier: GPL-3.0-or-later
#include "repaircommands.h"

#include "copymusics.h"
#include "dialogs.h"
#include "filesystemtree.h"
#include "mainwindow.h"
#include "playlistpaths.h"
#include "repairplaylist.h"
#include "systemconstant.h"
#include "wrentreewidget.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// The path of the tree's current item when it is a playlist.
QString currentPlaylist(MainWindow *main)
{
    const QTreeWidgetItem *item = main->selectedTreeItem();
    if (!item || FileSystemTree::itemType(item) != SystemConstant::INT_ITEM_TYPE_PLAYLIST)
        return QString();
    return FileSystemTree::itemPath(item);
}

void repairPlaylist(MainWindow *main)
{
    const QString path = currentPlaylist(main);
    if (path.isEmpty() || !main->isExist_Playlist(path))
        return;
    for (const MainWindow::SubWindow &r : main->subWindows) {
        if (r.argument != path)
            continue;
        if (r.mdiSubWindow)
            main->activeSubWindows(r.mdiSubWindow);
        Dialogs::information(
            r.window ? r.window.data() : main, tr("打开播放列表"),
            tr("“%1”播放列表已打开，请关闭后再尝试！").arg(PlaylistPaths::baseName(path)));
        return;
    }
    auto *window = new RepairPlaylist(main, path);
    if (!window->formLoaded()) {
        window->deleteLater();
        return;
    }
    main->openSubWindow(MainWindow::INT_SUB_REPAIR, window, PlaylistPaths::baseName(path), path);
}

void copyPlaylistMusics(MainWindow *main)
{
    const QString path = currentPlaylist(main);
    if (path.isEmpty())
        return;
    auto *dialog = new CopyMusics(main, path, [main](int copied) {
        if (copied == 0)
            main->showMessage(tr("复制音乐失败！"));
        else
            main->showMessage(tr("已成功复制%1首音乐！").arg(copied));
    });
    if (!dialog->formLoaded()) {
        dialog->deleteLater();
        return;
    }
    Dialogs::exec(dialog);
}

} // namespace

void installRepairCopyCommands(MainWindow *main)
{
    main->setCommand(MainWindow::Command::RepairPlaylist, [main] { repairPlaylist(main); });
    main->setCommand(MainWindow::Command::CopyPlaylist, [main] { copyPlaylistMusics(main); });
}
