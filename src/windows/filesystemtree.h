// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTreeWidget;
class QTreeWidgetItem;

// The drive tree: drives, network mappings, folders and playlists as items
// of the main window's tree widget, and the music-count analysis of folders
// on them. Stateless: everything is kept in the items.
//
// An item holds its real path as column 0's data, the music count as column
// 1's text ("-" until analysed), the type description as column 2's text and
// the type (SystemConstant::INT_ITEM_TYPE_*) as column 2's data. A drive's
// path is its name followed by one separator ("E:\", "/media/u/STICK/").
class FileSystemTree
{
public:
    struct TypeData
    {
        QString description;
        int type;
        QString icon;
    };
    // The item type and icon of each type description.
    static const QList<TypeData> STRS_TREE_ITEM_TYPE_DATA;
    inline static const QString STR_PLAYLIST_DESCRIPTION = QStringLiteral("播放列表");
    inline static const QString STR_FOLDER_DESCRIPTION = QStringLiteral("文件夹");
    inline static const QString STR_NETWORK_DESCRIPTION = QStringLiteral("网络驱动器");
    inline static const QString STR_MUSIC_COLOR = QStringLiteral("#ff641c");

    // Columns, headers and widths of the tree.
    static void setupTree(QTreeWidget *tree);

    static void updateDrivesInfo(QTreeWidget *tree);
    // Brings the drives of the tree in line with the system's after a mount
    // or unmount: drives that are gone are removed, new ones inserted in
    // inventory order and analysed as at start, and every other item stays
    // as it is (its analysis, its expanded folders). Labels that changed
    // are shown.
    static void syncDrives(QTreeWidget *tree);
    static QString getDriveShowText(const QString &drive, const QString &label);
    // mode 1: the item type of the description, mode 2: its icon file; an
    // unknown description gives type 0 and "usb.png".
    static QVariant getTreeItem_TypeOrIcon(const QString &description, int mode);
    static QTreeWidgetItem *insertDrives(QTreeWidget *tree, const QString &drive,
                                         const QString &label, const QString &description);
    static QTreeWidgetItem *insertFolder(QTreeWidget *tree, QTreeWidgetItem *parent,
                                         const QString &name,
                                         const QString &count = QStringLiteral("-"));
    static QTreeWidgetItem *insertPlaylist(QTreeWidget *tree, QTreeWidgetItem *parent,
                                           const QString &fileName);
    // Number of playlists at the head of the item's children.
    static int getPlaylistCount(QTreeWidgetItem *item);
    // Reveals the folder in the tree (inserting the folder items that are
    // missing) and analyses it. False when the folder does not exist or no
    // drive of the tree holds it.
    static bool openPath(QTreeWidget *tree, const QString &path, int depth);
    // Analyses the item's folder; nothing happens when it was analysed.
    static void analysisPathMusic(QTreeWidget *tree, QTreeWidgetItem *item, int depth = 0,
                                  int add = 0);

    // ---- item facts ----
    static QString itemPath(const QTreeWidgetItem *item);
    static int itemType(const QTreeWidgetItem *item); // -1 for no item
    static bool isPlaylistItem(const QTreeWidgetItem *item);
    // The path as the excluded paths of the settings name it.
    static bool isExcludedPath(const QString &path);
    // The drive item that holds `path`: the top-level item whose path is the
    // longest folder prefix of it (compared as the case says).
    static QTreeWidgetItem *driveItemOf(QTreeWidget *tree, const QString &path,
                                        Qt::CaseSensitivity cs);
    // The path's folder names below that drive.
    static QStringList partsBelow(const QTreeWidgetItem *drive, const QString &path);
    // The last component of an item's path.
    static QString lastComponent(const QString &path);
};
