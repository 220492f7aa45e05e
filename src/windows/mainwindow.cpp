// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "aboutwindow.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "formloader.h"
#include "mainconstant.h"
#include "musicplayer.h"
#include "mymenuitem.h"
#include "playercommands.h"
#include "playlistcommands.h"
#include "playlistwindow.h"
#include "systemconstant.h"
#include "welcomewindow.h"
#include "windowcommands.h"
#include "wrentreewidget.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

#include <algorithm>

namespace {

using Command = MainWindow::Command;

constexpr int TYPE_NONE = -1;

bool isPlaylist(int type)
{
    return type == SystemConstant::INT_ITEM_TYPE_PLAYLIST;
}

bool isDiskForLabel(int type)
{
    return type == SystemConstant::INT_ITEM_TYPE_REMOVABLE
        || type == SystemConstant::INT_ITEM_TYPE_FIXED;
}

// Which toolbar action a command belongs to (object names of main.ui).
const QList<QPair<Command, const char *>> &actionNames()
{
    static const QList<QPair<Command, const char *>> names = {
        { Command::NewPlaylist, "action_NewPlaylist" },
        { Command::OpenPlaylist, "action_openPlaylist" },
        { Command::RenamePlaylist, "action_renamePlaylist" },
        { Command::DeletePlaylist, "action_DeletePlaylist" },
        { Command::RepairPlaylist, "action_repairMusic" },
        { Command::ConvertPlaylist, "action_convertPlaylist" },
        { Command::PlayPlaylist, "action_play" },
        { Command::CopyPlaylist, "action_copyPlaylist" },
        { Command::HideTree, "action_hidden" },
        { Command::ShowTree, "action_show" },
        { Command::Label, "action_label" },
        { Command::CheckDevice, "action_checkDevice" },
        { Command::SortWindow, "action_sort" },
        { Command::CodeManager, "action_codeManager" },
        { Command::Refresh, "action_refresh" },
        { Command::Analyse, "action_analysisPath" },
        { Command::Setup, "action_setup" },
        { Command::Welcome, "action_welcome" },
        { Command::About, "action_about" },
        { Command::AddIndex, "action_addIndex" },
        { Command::DeleteIndex, "action_deleteIndex" },
        { Command::Bottom, "action_bottom" },
        { Command::Up, "action_up" },
        { Command::Down, "action_down" },
        { Command::Top, "action_top" },
        { Command::Lower, "action_lower" },
        { Command::Higher, "action_higher" },
    };
    return names;
}

bool isMoveCommand(Command c)
{
    return c == Command::Top || c == Command::Up || c == Command::Down || c == Command::Bottom
        || c == Command::Lower || c == Command::Higher;
}

// The toolbar's enabling rule of a command for the current item.
bool toolbarRule(Command c, int type, const QString &countText)
{
    switch (c) {
    case Command::OpenPlaylist:
    case Command::RenamePlaylist:
    case Command::DeletePlaylist:
    case Command::RepairPlaylist:
    case Command::ConvertPlaylist:
    case Command::PlayPlaylist:
    case Command::CopyPlaylist:
    case Command::NotepadPlaylist:
    case Command::Top:
    case Command::Up:
    case Command::Down:
    case Command::Bottom:
    case Command::Lower:
    case Command::Higher:
        return isPlaylist(type);
    case Command::NewPlaylist:
        return type != TYPE_NONE && type != SystemConstant::INT_ITEM_TYPE_CDROM;
    case Command::Analyse:
        return type != TYPE_NONE && !isPlaylist(type);
    case Command::Label:
        return isDiskForLabel(type);
    case Command::CheckDevice:
        return type != TYPE_NONE && !isPlaylist(type)
            && type != SystemConstant::INT_ITEM_TYPE_CDROM;
    case Command::SortWindow:
        return type != TYPE_NONE && !isPlaylist(type) && countText != QLatin1String("-")
            && countText != QLatin1String("0") && !countText.isEmpty();
    case Command::LikeLabel:
        return type == SystemConstant::INT_ITEM_TYPE_REMOVABLE
            || type == SystemConstant::INT_ITEM_TYPE_CDROM
            || type == SystemConstant::INT_ITEM_TYPE_FIXED;
    case Command::HideTree:
    case Command::ShowTree:
    case Command::CodeManager:
    case Command::Refresh:
    case Command::Setup:
    case Command::Welcome:
    case Command::About:
    case Command::AddIndex:
    case Command::DeleteIndex:
    case Command::ExcludePath:
    case Command::LikePath:
        return true;
    }
    return false;
}

struct MenuRow
{
    const char *title;
    const char *icon;
    Command command;
};

// Rows of the tree's popup menu; a title "-" is a separator.
const QList<MenuRow> &treeMenuRows()
{
    static const QList<MenuRow> rows = {
        { "打开播放列表", "open.png", Command::OpenPlaylist },
        { "创建播放列表", "new.png", Command::NewPlaylist },
        { "播放列表更名", "rename.png", Command::RenamePlaylist },
        { "删除播放列表", "delete.png", Command::DeletePlaylist },
        { "-", "", Command::Refresh },
        { "音乐修复定位", "fiex.png", Command::RepairPlaylist },
        { "歌单格式转换", "conver.png", Command::ConvertPlaylist },
        { "播放歌单音乐", "play.png", Command::PlayPlaylist },
        { "用记事本打开", "notepad.png", Command::NotepadPlaylist },
        { "-", "", Command::Refresh },
        { "刷新文件视图", "refresh.png", Command::Refresh },
        { "分析音乐情况", "analysis.png", Command::Analyse },
        { "音乐名排序", "sort.png", Command::SortWindow },
        { "修改磁盘卷标", "label.png", Command::Label },
        { "设备检查", "check.png", Command::CheckDevice },
        { "复制歌单音乐", "copyPl.png", Command::CopyPlaylist },
        { "-", "", Command::Refresh },
        { "添加为“排除路径”", "expPath.png", Command::ExcludePath },
        { "添加为“收藏路径”", "likeDv.png", Command::LikePath },
        { "添加为“收藏卷标”", "likePh.png", Command::LikeLabel },
    };
    return rows;
}

// The popup's own rule where it differs from the toolbar's.
bool popupRule(Command c, int type, int count)
{
    switch (c) {
    case Command::NewPlaylist:
        return type != SystemConstant::INT_ITEM_TYPE_CDROM;
    case Command::SortWindow:
        return !isPlaylist(type) && count > 0;
    default:
        return toolbarRule(c, type, QString::number(count));
    }
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // main() owns the window; closing it ends the event loop.
    if (!FormLoader::openForm(this, QStringLiteral("main.ui"), &MainWindow::find_widgets,
                              m_formLoaded, FormLoader::OnClose::Keep))
        return;

    if (DataBaseCorrelation::getSetting(Setting::Welcome) != 0) {
        auto *welcome = new WelcomeWindow(this);
        if (welcome->formLoaded())
            Dialogs::exec(welcome);
        else
            delete welcome;
    }

    // The tree's header, callbacks and playlist commands, then its drives.
    m_playlistCommands = new PlaylistCommands(this);
    m_playlistCommands->updateDrivesInfo();
    init_widgets();
    runCrashCounter();
    restoreGeometryFromSettings();
    bindingSignal();
    onModeChanged();

    // Control+Q closes the main window from any of the program's windows,
    // with the same questions as its close button.
    auto *quit = new QAction(this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);

    // Commands whose windows live in their own files.
    installWindowCommands(this);
    installPlayerCommands(this);

    if (!DataBaseCorrelation::createTables())
        showMessage(tr("设置数据库无法打开或写入，本次运行中修改的设置将不会被保存！"), 60000);
}

MainWindow::~MainWindow()
{
    // The base class closes and hides the children after this body has run
    // and the members are gone; their signals must not reach us any more.
    if (mdiArea)
        disconnect(mdiArea, nullptr, this, nullptr);
    if (treeWidget_SystemTree)
        disconnect(treeWidget_SystemTree, nullptr, this, nullptr);
}

void MainWindow::find_widgets()
{
    QStringList missing;
    treeWidget_SystemTree
        = FormLoader::need<WrenTreeWidget>(this, "treeWidget_SystemTree", missing);
    mdiArea = FormLoader::need<QMdiArea>(this, "mdiArea", missing);
    splitter = FormLoader::need<QSplitter>(this, "splitter", missing);
    toolBar_Playlist = FormLoader::need<QToolBar>(this, "toolBar_Playlist", missing);
    toolBar_manager = FormLoader::need<QToolBar>(this, "toolBar_manager", missing);
    for (const auto &[command, name] : actionNames()) {
        QAction *a = FormLoader::need<QAction>(this, name, missing);
        if (a)
            m_actions.insert(command, a);
    }
    m_formLoaded = FormLoader::checkFound(QStringLiteral("main.ui"), missing);
}

void MainWindow::init_widgets()
{
    // Splitter: the tree on the left, the sub-windows on the right.
    splitter->setMinimumSize(400, 100);
    splitter->setCollapsible(1, false);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 500, 800 });

    // Switch button with the menu of open sub-windows.
    m_switchMenu = new QMenu(this);
    m_switchButton = new QToolButton(this);
    m_switchButton->setAutoRaise(true);
    m_switchButton->setIconSize(QSize(20, 20));
    m_switchButton->setIcon(QIcon(QStringLiteral(":/toolbar/images/switch.png")));
    m_switchButton->setPopupMode(QToolButton::InstantPopup);
    m_switchButton->setMenu(m_switchMenu);
    m_switchButton->setToolTip(tr("<span style=\"color:red\">切换</span>已打开的子窗口"));
    toolBar_Playlist->insertWidget(m_actions.value(Command::HideTree), m_switchButton);

    // Mode buttons on the ordering toolbar.
    toolBar_manager->setLayoutDirection(Qt::RightToLeft);
    const QString style
        = QStringLiteral("QRadioButton::indicator { width: 0px; height: 0px; }"
                         "QRadioButton { border: 1px solid #aaa; padding: 2px; border-radius: 3px;"
                         " background: #f0f0f0; font-size: 12px; }"
                         "QRadioButton:checked { background: #a27f00; color: white; }");
    m_sortModeButton = new QRadioButton(tr(" 排序"), toolBar_manager);
    m_sortModeButton->setIcon(QIcon(QStringLiteral(":/toolbar/images/sort.png")));
    m_sortModeButton->setToolTip(
        tr("切换到<span style=\"color:red\">排序模式</span>可实现歌单的拖动排序"));
    m_dragModeButton = new QRadioButton(tr(" 拖拽"), toolBar_manager);
    m_dragModeButton->setIcon(QIcon(QStringLiteral(":/toolbar/images/sort2.png")));
    m_dragModeButton->setToolTip(tr(
        "切换到<span style=\"color:red\">拖拽模式</span>可实现歌单的<span style=\"color:purple\">"
        "移动</span>拖拽到其他歌单上时可<span style=\"color:purple\">追加</span>"));
    for (QRadioButton *b : { m_sortModeButton, m_dragModeButton }) {
        b->setStyleSheet(style);
        b->setLayoutDirection(Qt::LeftToRight);
    }
    auto *group = new QButtonGroup(this);
    group->addButton(m_sortModeButton);
    group->addButton(m_dragModeButton);
    toolBar_manager->addWidget(m_sortModeButton);
    toolBar_manager->addWidget(m_dragModeButton);
    m_sortModeButton->setChecked(true);
    if (DataBaseCorrelation::getSetting(Setting::DragModel) != 0)
        m_dragModeButton->setChecked(true);

    rebuildSwitchMenu();

    // Commands this window carries out itself.
    setCommand(Command::HideTree, [this] { hideTreePanel(); });
    setCommand(Command::ShowTree, [this] { showTreePanel(); });
    setCommand(Command::Welcome, [this] {
        auto *w = new WelcomeWindow(this);
        if (w->formLoaded())
            Dialogs::exec(w);
        else
            delete w;
    });
    setCommand(Command::About, [this] {
        auto *w = new AboutWindow(this);
        if (w->formLoaded())
            Dialogs::exec(w);
        else
            delete w;
    });
}

void MainWindow::bindingSignal()
{
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        const Command c = it.key();
        connect(it.value(), &QAction::triggered, this, [this, c] { runCommand(c); });
    }
    connect(treeWidget_SystemTree, &QTreeWidget::itemSelectionChanged, this,
            &MainWindow::onChangeTreeItem);
    connect(treeWidget_SystemTree, &QTreeWidget::currentItemChanged, this,
            &MainWindow::onChangeTreeItem);
    connect(treeWidget_SystemTree, &QWidget::customContextMenuRequested, this,
            &MainWindow::showTreeMenu);
    connect(treeWidget_SystemTree, &WrenTreeWidget::getFocusIn, this, &MainWindow::onTreeFocusIn);
    connect(mdiArea, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow *w) { rebuildSwitchMenu(w); });
    connect(m_sortModeButton, &QRadioButton::clicked, this, &MainWindow::onModeChanged);
    connect(m_dragModeButton, &QRadioButton::clicked, this, &MainWindow::onModeChanged);
}

void MainWindow::runCrashCounter()
{
    const int count = DataBaseCorrelation::getSetting(Setting::ErrCount);
    if (count > 2 && DataBaseCorrelation::getSetting(Setting::ReadInfo) != 0) {
        const auto answer
            = Dialogs::question(this, tr("频繁退出"),
                                tr("检测到软件多次异常退出，是否要关闭“添加音乐时自动读取音乐信息”"
                                   "功能，大部分异常退出因此发生，"
                                   "禁用后会影响音乐排序的便利性，但仍可手动读取音乐信息。"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            DataBaseCorrelation::setSetting(Setting::ReadInfo, 0);
    } else {
        DataBaseCorrelation::setSetting(Setting::ErrCount, count + 1);
    }
}

QRect MainWindow::fittedGeometry(const QRect &wanted, const QRect &available)
{
    // The window manager's frame is not known before the window is shown:
    // room is kept for a title bar above and a thin border around.
    const QMargins frame(8, 32, 8, 8);
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty())
        return wanted;
    QRect r = wanted;
    r.setWidth(std::min(std::max(r.width(), 1), room.width()));
    r.setHeight(std::min(std::max(r.height(), 1), room.height()));
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() - r.height() + 1));
    return r;
}

void MainWindow::restoreGeometryFromSettings()
{
    QRect wanted(DataBaseCorrelation::getSetting(Setting::X),
                 DataBaseCorrelation::getSetting(Setting::Y),
                 DataBaseCorrelation::getSetting(Setting::Width),
                 DataBaseCorrelation::getSetting(Setting::Height));
    // The screen the window opens on: the one under its centre, else the
    // primary one (a stored place on a screen that is gone).
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        wanted = fittedGeometry(wanted, screen->availableGeometry());
    setGeometry(wanted);
    m_startMaximized = DataBaseCorrelation::getSetting(Setting::Maximum) != 0;
}

void MainWindow::showAtStart()
{
    if (m_startMaximized)
        showMaximized();
    else
        show();
}

void MainWindow::openPlaylistFiles(const QStringList &files)
{
    QStringList refused;
    for (const QString &given : files) {
        const QFileInfo info(given);
        const bool playlist = info.isFile()
            && MainConstant::STRS_PLAYLIST_EXTENSIONS.contains(info.suffix().toLower());
        if (!playlist) {
            refused << given;
            continue;
        }
        PlaylistWindow::createNewPlaylist(this,
                                          FileCorrelation::nativePath(info.absoluteFilePath()),
                                          SystemConstant::INT_ITEM_TYPE_PLAYLIST, 1, 0);
    }
    if (!refused.isEmpty()) {
        Dialogs::warning(this, tr("打开播放列表"),
                         tr("以下文件不存在或不是支持的播放列表（%1），未能打开：\n%2")
                             .arg(MainConstant::STRS_PLAYLIST_EXTENSIONS.join(QStringLiteral("、")),
                                  refused.join(QLatin1Char('\n'))));
    }
}

bool MainWindow::isDragMode() const
{
    return m_dragModeButton && m_dragModeButton->isChecked();
}

void MainWindow::setDragMode(bool drag)
{
    if (!m_formLoaded)
        return;
    (drag ? m_dragModeButton : m_sortModeButton)->setChecked(true);
    onModeChanged();
}

void MainWindow::onModeChanged()
{
    const bool drag = isDragMode();
    treeWidget_SystemTree->setDragModel(drag ? 1 : 0);
    showMessage(
        drag ? tr(
            "已切换到“播放列表移动模式”，可改变播放列表的保存位置，甚至可以追加到其他播放列表中！")
             : tr("已切换到“播放列表排序模式”，可拖拽播放列表改变期位置！"));
    onChangeTreeItem();
}

void MainWindow::showMessage(const QString &message, int msesc)
{
    if (statusBar())
        statusBar()->showMessage(message, msesc);
}

// ---- enabling rules ----

QTreeWidgetItem *MainWindow::selectedTreeItem() const
{
    QTreeWidgetItem *item = treeWidget_SystemTree ? treeWidget_SystemTree->currentItem() : nullptr;
    return item && item->isSelected() ? item : nullptr;
}

int MainWindow::currentItemType() const
{
    QTreeWidgetItem *item = selectedTreeItem();
    if (!item)
        return TYPE_NONE;
    bool ok = false;
    const int type = item->data(2, Qt::UserRole).toInt(&ok);
    return ok ? type : TYPE_NONE;
}

QString MainWindow::currentItemCountText() const
{
    QTreeWidgetItem *item = selectedTreeItem();
    return item ? item->text(1) : QString();
}

int MainWindow::currentItemCount() const
{
    bool ok = false;
    const int n = currentItemCountText().toInt(&ok);
    return ok ? n : 0;
}

void MainWindow::onChangeTreeItem()
{
    if (!m_formLoaded)
        return;
    const int type = currentItemType();
    const QString countText = currentItemCountText();
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
        it.value()->setEnabled(hasCommand(it.key()) && toolbarRule(it.key(), type, countText));
    treeWidget_SystemTree->setRemovable(isPlaylist(type));
}

void MainWindow::setMovesEnabled(bool on)
{
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        if (isMoveCommand(it.key()))
            it.value()->setEnabled(on && hasCommand(it.key()));
    }
    treeWidget_SystemTree->setRemovable(on);
}

void MainWindow::onTreeFocusIn()
{
    if (isPlaylist(currentItemType()))
        setMovesEnabled(true);
}

void MainWindow::setCommand(Command command, std::function<void()> handler)
{
    if (handler)
        m_handlers.insert(command, std::move(handler));
    else
        m_handlers.remove(command);
    onChangeTreeItem();
}

bool MainWindow::hasCommand(Command command) const
{
    return m_handlers.contains(command);
}

QAction *MainWindow::commandAction(Command command) const
{
    return m_actions.value(command);
}

void MainWindow::runCommand(Command command)
{
    const auto it = m_handlers.constFind(command);
    if (it != m_handlers.constEnd())
        (*it)();
}

// ---- playlist checks and tree hooks ----

bool MainWindow::isOpen_playlist(const QString &path) const
{
    return m_playlistCommands && m_playlistCommands->isOpen_playlist(path);
}

bool MainWindow::isExist_Playlist(const QString &path)
{
    return m_playlistCommands && m_playlistCommands->isExist_Playlist(path);
}

void MainWindow::updatePlaylistInfo(QTreeWidgetItem *item, const QString &name, int count)
{
    if (m_playlistCommands)
        m_playlistCommands->updatePlaylistInfo(item, name, count);
}

void MainWindow::updatePlaylistInfo_path(const QString &path, const QString &name, int count)
{
    if (m_playlistCommands)
        m_playlistCommands->updatePlaylistInfo_path(path, name, count);
}

QTreeWidgetItem *MainWindow::path_treeItem(const QString &path) const
{
    return m_playlistCommands ? m_playlistCommands->path_treeItem(path) : nullptr;
}

void MainWindow::addNewPlaylist(const QString &path, int selected)
{
    if (m_playlistCommands)
        m_playlistCommands->addNewPlaylist(path, selected);
}

void MainWindow::replacePlaylist(const QString &oldPath, const QString &newPath)
{
    if (m_playlistCommands)
        m_playlistCommands->replacePlaylist(oldPath, newPath);
}

void MainWindow::updateDrivesInfo()
{
    if (m_playlistCommands)
        m_playlistCommands->updateDrivesInfo();
}

// ---- the tree's popup menu ----

QMenu *MainWindow::buildTreeMenu()
{
    if (!selectedTreeItem())
        return nullptr;
    const int type = currentItemType();
    const int count = currentItemCount();
    auto *menu = new QMenu(this);
    for (const MenuRow &row : treeMenuRows()) {
        const QString title = QString::fromUtf8(row.title);
        auto *action = new QWidgetAction(menu);
        if (title == QLatin1String("-")) {
            auto *item = new MyMenuItem(menu, title);
            action->setDefaultWidget(item);
            action->setEnabled(false);
            action->setSeparator(false);
            menu->addAction(action);
            continue;
        }
        auto *item = new MyMenuItem(
            menu, title,
            QIcon(QStringLiteral(":/toolbar/images/") + QString::fromLatin1(row.icon)));
        action->setDefaultWidget(item);
        action->setText(title);
        const bool enabled = hasCommand(row.command) && popupRule(row.command, type, count);
        action->setEnabled(enabled);
        item->setEnabled(enabled);
        const Command c = row.command;
        connect(action, &QAction::triggered, this, [this, c] { runCommand(c); });
        menu->addAction(action);
    }
    return menu;
}

void MainWindow::showTreeMenu(const QPoint &pos)
{
    QMenu *menu = buildTreeMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(treeWidget_SystemTree->viewport()->mapToGlobal(pos));
}

// ---- sub-windows ----

QMdiSubWindow *MainWindow::openSubWindow(int type, QWidget *content, const QString &name,
                                         const QString &argument)
{
    auto *frame = new QMdiSubWindow(mdiArea);
    frame->setWidget(content);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    mdiArea->addSubWindow(frame);
    if (type == INT_SUB_TEMPLATE)
        frame->setWindowTitle(QStringLiteral("【") + STRS_SUB_WINDOW_TYPE_TEXT.value(type)
                              + QStringLiteral("】"));
    else
        modifySubWindowTitleFor(type, frame, name);
    frame->showMaximized();
    addSubWindow(type, content, frame, argument);
    return frame;
}

void MainWindow::addSubWindow(int type, QWidget *window, QMdiSubWindow *mdiSubWindow,
                              const QString &argument)
{
    subWindows.append(SubWindow { type, window, mdiSubWindow, argument });
    rebuildSwitchMenu(mdiSubWindow);
}

QList<MainWindow::SubWindow> MainWindow::getSubWindow(const QString &path, int type) const
{
    QList<SubWindow> found;
    for (const SubWindow &r : subWindows) {
        if (r.argument == path && (type < 0 || r.type == type))
            found.append(r);
    }
    return found;
}

void MainWindow::modifySubWindow(QWidget *window, const QString &path)
{
    for (SubWindow &r : subWindows) {
        if (r.window == window) {
            r.argument = path;
            if (r.mdiSubWindow)
                modifySubWindowTitle(r.mdiSubWindow, path);
        }
    }
    rebuildSwitchMenu(mdiArea ? mdiArea->activeSubWindow() : nullptr);
}

void MainWindow::modifySubWindowTitle(QMdiSubWindow *mdiSubWindow, const QString &text)
{
    for (const SubWindow &r : subWindows) {
        if (r.mdiSubWindow == mdiSubWindow) {
            modifySubWindowTitleFor(r.type, mdiSubWindow, text);
            return;
        }
    }
}

void MainWindow::modifySubWindowTitleFor(int type, QMdiSubWindow *frame, const QString &text)
{
    frame->setWindowTitle(QStringLiteral("【") + STRS_SUB_WINDOW_TYPE_TEXT.value(type)
                          + QStringLiteral("】 ") + text);
}

void MainWindow::deleteSubWindow(QWidget *window)
{
    for (int i = 0; i < subWindows.size(); ++i) {
        if (subWindows.at(i).window == window) {
            if (QMdiSubWindow *frame = subWindows.at(i).mdiSubWindow) {
                frame->hide();
                frame->deleteLater();
            }
            subWindows.removeAt(i);
            break;
        }
    }
    rebuildSwitchMenu(mdiArea ? mdiArea->activeSubWindow() : nullptr);
}

void MainWindow::activeSubWindows(QMdiSubWindow *mdiSubWindow)
{
    if (!mdiSubWindow || !mdiArea || !mdiArea->subWindowList().contains(mdiSubWindow))
        return;
    mdiSubWindow->setFocus();
    mdiArea->setActiveSubWindow(mdiSubWindow);
}

void MainWindow::rebuildSwitchMenu(QMdiSubWindow *active)
{
    if (!m_switchMenu)
        return;
    m_switchMenu->clear();
    if (subWindows.isEmpty()) {
        auto *action = new QWidgetAction(m_switchMenu);
        auto *item = new MyMenuItem(m_switchMenu, tr("无子窗口"));
        item->setEnabled(false);
        action->setDefaultWidget(item);
        action->setText(tr("无子窗口"));
        action->setEnabled(false);
        m_switchMenu->addAction(action);
        return;
    }
    for (const SubWindow &r : subWindows) {
        QString title = STRS_SUB_WINDOW_TYPE_TEXT_ABBREVIATION.value(r.type);
        switch (r.type) {
        case INT_SUB_EDITOR: {
            const QFileInfo info(r.argument);
            title += QStringLiteral(" [") + (info.isFile() ? info.fileName() : tr("新建歌单"))
                + QStringLiteral("]");
            break;
        }
        case INT_SUB_REPAIR:
            title += QStringLiteral(" [") + QFileInfo(r.argument).fileName() + QStringLiteral("]");
            break;
        case INT_SUB_SORT:
            title += QStringLiteral(" [") + r.argument + QStringLiteral("]");
            break;
        default:
            break;
        }
        auto *action = new QWidgetAction(m_switchMenu);
        auto *item = new MyMenuItem(
            m_switchMenu, title,
            QIcon(QStringLiteral(":/toolbar/images/") + STRS_SUB_WINDOW_TYPE_ICON.value(r.type)),
            true);
        item->setCheckState(active && r.mdiSubWindow == active);
        action->setDefaultWidget(item);
        action->setText(title);
        action->setCheckable(true);
        action->setChecked(active && r.mdiSubWindow == active);
        QPointer<QMdiSubWindow> frame = r.mdiSubWindow;
        connect(action, &QAction::triggered, this, [this, frame] { activeSubWindows(frame); });
        m_switchMenu->addAction(action);
    }
}

// ---- tree panel ----

void MainWindow::hideTreePanel()
{
    const QList<int> sizes = splitter->sizes();
    if (!sizes.isEmpty() && sizes.first() > 0)
        leftPanelWidth = sizes.first();
    splitter->setSizes({ 0, 100 });
}

void MainWindow::showTreePanel()
{
    splitter->setSizes({ leftPanelWidth, 100 });
}

// ---- closing ----

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_formLoaded) {
        event->accept();
        return;
    }
    const bool maximized = isMaximized();
    DataBaseCorrelation::setSetting(Setting::Maximum, maximized ? 1 : 0);
    DataBaseCorrelation::setSetting(Setting::DragModel, isDragMode() ? 1 : 0);
    DataBaseCorrelation::setSetting(Setting::ErrCount, 0);
    if (!maximized) {
        const QRect g = geometry();
        DataBaseCorrelation::setSetting(Setting::X, g.x());
        DataBaseCorrelation::setSetting(Setting::Y, g.y());
        DataBaseCorrelation::setSetting(Setting::Width, g.width());
        DataBaseCorrelation::setSetting(Setting::Height, g.height());
    }

    // Each window that really closes removes its own record, so work on a copy.
    const QList<SubWindow> records = subWindows;
    for (const SubWindow &r : records) {
        if (r.window)
            r.window->close();
    }
    for (const SubWindow &r : subWindows) {
        if (r.type == INT_SUB_EDITOR || r.type == INT_SUB_REPAIR) {
            event->ignore();
            return;
        }
    }
    // The player goes with the main window (it may still ask to save lyrics).
    if (musicPlayer)
        musicPlayer->close();
    event->accept();
}

// ---- music player ----

void MainWindow::setMusicTask_Player(const QStringList &musics, int play, int index, int mode)
{
    if (!musicPlayer) {
        musicPlayer = new MusicPlayer(this, musics, play, index, mode);
        connect(musicPlayer, &MusicPlayer::message, this,
                [this](const QString &text) { showMessage(text); });
    } else {
        musicPlayer->setPlayMusicTask(musics, play, index);
    }
    musicPlayer->show();
    musicPlayer->raise();
    musicPlayer->activateWindow();
}

void MainWindow::clostMusicPlayer()
{
    musicPlayer = nullptr;
}
