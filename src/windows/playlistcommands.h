// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class MainWindow;
class QTreeWidgetItem;
class WrenTreeWidget;

// The playlist commands of the drive tree: analysing folders, deleting,
// renaming and converting playlists, opening them in the text editor,
// marking excluded and favourite paths, dragging (reordering, merging,
// moving), the order commands, demoting and promoting, and number prefixes;
// plus the checks and tree updates other windows call through the main
// window. It installs its handlers on the main window, which owns it.
//
// Commands that need a window of a later part (editor, repair, copy,
// player) are not installed here and so stay disabled.
class PlaylistCommands : public QObject
{
    Q_OBJECT

public:
    explicit PlaylistCommands(MainWindow *mainWindow);

    // ---- commands ----
    void doubleClicked_tree(QTreeWidgetItem *item);
    void deletePlaylist();
    void renamePlaylist();
    void convertPlaylist();
    void openPlaylist_notepad();
    void analysisPlaylist();
    // mode 0 excluded path, 1 favourite path, 2 favourite volume label.
    void addPath_Volume(int mode);
    void dragPlaylist(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    void moveTop();
    void moveUp();
    void moveDown();
    void moveBottom();
    void moveLower();
    void moveHigher();
    void sortPlaylist();
    void removePlaylistSort();
    bool movePlaylist(QTreeWidgetItem *item, QTreeWidgetItem *target, int selected = 1);
    void modifyDiskLabel();

    // ---- checks and tree hooks ----
    bool isExist_Playlist(const QString &path);
    bool isOpen_playlist(const QString &path) const;
    QTreeWidgetItem *path_treeItem(const QString &path) const;
    void updatePlaylistInfo(QTreeWidgetItem *item, const QString &name = QString(), int count = -1);
    void updatePlaylistInfo_path(const QString &path, const QString &name = QString(),
                                 int count = -1);
    void addNewPlaylist(const QString &path, int selected = 1);
    // The old playlist's item gives way to the new file's (open editors of
    // the old file are not moved: they notice when they save).
    void replacePlaylist(const QString &oldPath, const QString &newPath);
    static QString addPrefixesNumber(const QString &path, int number, int count);
    static QString removePrefixesNumber(const QString &path);
    void updateDrivesInfo();

private:
    // Moves the current playlist within its folder with `move` (one of the
    // tree's moves) and reports `done` when it moved.
    void moveInFolder(int (WrenTreeWidget::*move)(), const QString &done);
    // The current playlist item when it can be moved to another folder in
    // drag mode (it has a folder); null otherwise, after saying why (that
    // none is selected only when `askForOne`).
    QTreeWidgetItem *playlistToMove(bool askForOne);
    void installCommands();
    // Open editors of a playlist renamed on the tree go on with the new file.
    void editorsFollow(const QString &oldPath, const QString &newPath);
    QTreeWidgetItem *currentItem() const;
    // The current playlist item after the existence check; null otherwise.
    QTreeWidgetItem *currentExistingPlaylist();
    void openRenameDialog(int mode);
    void selectItem(QTreeWidgetItem *item);
    // The folder item whose playlists numbering works on; null (after the
    // message) without a current item.
    QTreeWidgetItem *numberingFolder();
    void reportFailedRenames(const QString &title, const QStringList &failed);

    MainWindow *main;
    WrenTreeWidget *tree;
};
