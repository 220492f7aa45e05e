// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QRadioButton;
class QSplitter;
class QToolBar;
class QToolButton;
class MusicPlayer;
class PlaylistCommands;
class QTreeWidgetItem;
class WrenTreeWidget;

// The shell of the program: the drive tree on the left, the sub-windows
// (playlist editors, sort windows, repair windows, template managers) in a
// multiple-document area on the right, two toolbars and the status bar.
//
// Commands are looked up by name; the subsystems that implement them install
// their handlers with setCommand(). A command without a handler stays
// disabled, in the toolbar and in the tree's popup menu alike.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // One open sub-window: type, content widget, its frame, its argument
    // (the playlist path, the sorted folder, or empty for a template manager).
    struct SubWindow
    {
        int type = 0;
        QPointer<QWidget> window;
        QPointer<QMdiSubWindow> mdiSubWindow;
        QString argument;
    };

    // Sub-window types.
    static constexpr int INT_SUB_EDITOR = 0;
    static constexpr int INT_SUB_REPAIR = 1;
    static constexpr int INT_SUB_TEMPLATE = 2;
    static constexpr int INT_SUB_SORT = 3;
    inline static const QStringList STRS_SUB_WINDOW_TYPE_TEXT
        = { QStringLiteral("播放列表编辑"), QStringLiteral("播放列表修复"),
            QStringLiteral("代码管理器"), QStringLiteral("音乐文件名排序") };
    inline static const QStringList STRS_SUB_WINDOW_TYPE_TEXT_ABBREVIATION
        = { QStringLiteral("编辑"), QStringLiteral("修复"), QStringLiteral("代码管理窗口"),
            QStringLiteral("排序") };
    inline static const QStringList STRS_SUB_WINDOW_TYPE_ICON
        = { QStringLiteral("playlist.png"), QStringLiteral("fiex.png"),
            QStringLiteral("template.png"), QStringLiteral("sort.png") };

    // The commands of the toolbars and the tree's popup menu.
    enum class Command {
        NewPlaylist,
        OpenPlaylist,
        RenamePlaylist,
        DeletePlaylist,
        RepairPlaylist,
        ConvertPlaylist,
        PlayPlaylist,
        CopyPlaylist,
        NotepadPlaylist,
        HideTree,
        ShowTree,
        Label,
        SortWindow,
        CodeManager,
        Refresh,
        Analyse,
        Setup,
        Welcome,
        About,
        AddIndex,
        DeleteIndex,
        Top,
        Up,
        Down,
        Bottom,
        Lower,
        Higher,
        ExcludePath,
        LikePath,
        LikeLabel,
        CheckDevice
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool formLoaded() const { return m_formLoaded; }
    // Shows the window, maximized when it was maximized at its last close.
    void showAtStart();
    // Opens each playlist file given on the command line in an editor; a
    // file that is not there or not a playlist is named in one warning.
    void openPlaylistFiles(const QStringList &files);

    // Interfaces for the sub-windows and dialogs.
    void showMessage(const QString &message, int msesc = 10000);
    void addSubWindow(int type, QWidget *window, QMdiSubWindow *mdiSubWindow,
                      const QString &argument);
    QList<SubWindow> getSubWindow(const QString &path, int type = -1) const;
    void modifySubWindow(QWidget *window, const QString &path);
    void modifySubWindowTitle(QMdiSubWindow *mdiSubWindow, const QString &text);
    void deleteSubWindow(QWidget *window);
    void activeSubWindows(QMdiSubWindow *mdiSubWindow);
    // Puts `content` into a new maximized frame titled after its type and
    // `name`, and registers it. The template manager passes an empty name.
    QMdiSubWindow *openSubWindow(int type, QWidget *content, const QString &name,
                                 const QString &argument);
    void onChangeTreeItem();

    // Playlist checks and tree updates (carried out by PlaylistCommands).
    bool isOpen_playlist(const QString &path) const;
    bool isExist_Playlist(const QString &path);
    void updatePlaylistInfo(QTreeWidgetItem *item, const QString &name = QString(), int count = -1);
    void updatePlaylistInfo_path(const QString &path, const QString &name = QString(),
                                 int count = -1);
    QTreeWidgetItem *path_treeItem(const QString &path) const;
    void addNewPlaylist(const QString &path, int selected = 1);
    // A playlist another tool wrote under a new name (converted, shortened):
    // the tree shows the new file in place of the old one.
    void replacePlaylist(const QString &oldPath, const QString &newPath);
    void updateDrivesInfo();
    PlaylistCommands *playlistCommands() const { return m_playlistCommands; }

    // The music player hand-off: the one player window (mode 0) gets the
    // list; a new one is made when none is open.
    void setMusicTask_Player(const QStringList &musics, int play = 1, int index = 0, int mode = 0);
    // The player calls this when it closes; the next hand-off makes a new one.
    Q_INVOKABLE void clostMusicPlayer();
    QPointer<MusicPlayer> musicPlayer;

    // Installs the handler of a command; the command is enabled by its rule.
    void setCommand(Command command, std::function<void()> handler);
    bool hasCommand(Command command) const;
    QAction *commandAction(Command command) const;
    // Runs a command's handler, when it has one.
    void runCommand(Command command);

    WrenTreeWidget *treeWidget() const { return treeWidget_SystemTree; }
    // The tree item the commands act on: the current item while it is shown
    // selected. After Esc clears the selection the current item stays behind
    // unseen; then there is none and the item commands are disabled.
    QTreeWidgetItem *selectedTreeItem() const;
    QMdiArea *mdi() const { return mdiArea; }
    QMenu *switchMenu() const { return m_switchMenu; }
    // The tree's popup menu for the current item, as it would be shown
    // (null without a current item). The caller owns it.
    QMenu *buildTreeMenu();
    bool isDragMode() const;
    void setDragMode(bool drag);

    QList<SubWindow> subWindows;
    int leftPanelWidth = 300;

    // The stored geometry `wanted` (the window without its frame) moved and,
    // where it must, shrunk so that the window with its frame lies within
    // `available`, a screen's free area. A geometry that fits is kept.
    static QRect fittedGeometry(const QRect &wanted, const QRect &available);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void runCrashCounter();
    void restoreGeometryFromSettings();
    void onModeChanged();
    void rebuildSwitchMenu(QMdiSubWindow *active = nullptr);
    void hideTreePanel();
    void showTreePanel();
    void onTreeFocusIn();
    void showTreeMenu(const QPoint &pos);
    int currentItemType() const;
    int currentItemCount() const;
    QString currentItemCountText() const;
    void setMovesEnabled(bool on);
    void modifySubWindowTitleFor(int type, QMdiSubWindow *frame, const QString &text);

    WrenTreeWidget *treeWidget_SystemTree = nullptr;
    QMdiArea *mdiArea = nullptr;
    QSplitter *splitter = nullptr;
    QToolBar *toolBar_Playlist = nullptr;
    QToolBar *toolBar_manager = nullptr;
    QHash<Command, QAction *> m_actions;
    QHash<Command, std::function<void()>> m_handlers;
    QToolButton *m_switchButton = nullptr;
    QMenu *m_switchMenu = nullptr;
    QRadioButton *m_sortModeButton = nullptr;
    QRadioButton *m_dragModeButton = nullptr;
    PlaylistCommands *m_playlistCommands = nullptr;
    bool m_formLoaded = false;
    bool m_startMaximized = false;
};
