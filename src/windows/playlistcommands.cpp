// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistcommands.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "excludelike.h"
#include "filecorrelation.h"
#include "filesystemtree.h"
#include "folderanalysis.h"
#include "mainwindow.h"
#include "modifylabel.h"
#include "mountwatcher.h"
#include "othermethods.h"
#include "playlistcorrelation.h"
#include "playlistorganiser.h"
#include "playlistpaths.h"
#include "playlistrename.h"
#include "playlistwindow.h"
#include "systemconstant.h"
#include "systemcorrelation.h"
#include "wrentreewidget.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

namespace {

using Command = MainWindow::Command;

QString fileNameOf(const QString &path)
{
    return PlaylistPaths::baseName(path);
}

// The folder part of a path, with its trailing separator.
QString folderPart(const QString &path)
{
    const qsizetype cut
        = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

// The folder of a file as a folder path: no trailing separator unless it
// is a root ("/", "E:\").
QString folderOfFile(const QString &path)
{
    QString folder = folderPart(path);
    if (folder.size() > 1 && !folder.endsWith(QLatin1String(":\\"))
        && !folder.endsWith(QLatin1String(":/")))
        folder.chop(1);
    return folder;
}

bool existsOnDisk(const QString &path)
{
    const QFileInfo info(FileCorrelation::nativePath(path));
    return info.exists() || info.isSymLink();
}

QList<QTreeWidgetItem *> playlistChildren(QTreeWidgetItem *folder)
{
    QList<QTreeWidgetItem *> list;
    for (int i = 0; i < folder->childCount(); ++i) {
        if (FileSystemTree::isPlaylistItem(folder->child(i)))
            list << folder->child(i);
    }
    return list;
}

} // namespace

PlaylistCommands::PlaylistCommands(MainWindow *mainWindow)
    : QObject(mainWindow)
    , main(mainWindow)
    , tree(mainWindow->treeWidget())
{
    FileSystemTree::setupTree(tree);
    tree->setDragFunc([this](QTreeWidgetItem *s, QTreeWidgetItem *t) { dragPlaylist(s, t); });
    tree->setMoveLowerFunc([this] { moveLower(); });
    tree->setMoveHigherFunc([this] { moveHigher(); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { doubleClicked_tree(item); });
    installCommands();
    // A stick plugged in or pulled out appears in or leaves the tree by itself.
    auto *mounts = new MountWatcher(this);
    connect(mounts, &MountWatcher::mountsChanged, this, [this] {
        FileSystemTree::syncDrives(tree);
        main->onChangeTreeItem();
    });
}

void PlaylistCommands::installCommands()
{
    main->setCommand(Command::RenamePlaylist, [this] { renamePlaylist(); });
    main->setCommand(Command::ConvertPlaylist, [this] { convertPlaylist(); });
    main->setCommand(Command::DeletePlaylist, [this] { deletePlaylist(); });
    main->setCommand(Command::NotepadPlaylist, [this] { openPlaylist_notepad(); });
    main->setCommand(Command::Refresh, [this] { updateDrivesInfo(); });
    main->setCommand(Command::Analyse, [this] { analysisPlaylist(); });
    main->setCommand(Command::Label, [this] { modifyDiskLabel(); });
    main->setCommand(Command::AddIndex, [this] { sortPlaylist(); });
    main->setCommand(Command::DeleteIndex, [this] { removePlaylistSort(); });
    main->setCommand(Command::Top, [this] { moveTop(); });
    main->setCommand(Command::Up, [this] { moveUp(); });
    main->setCommand(Command::Down, [this] { moveDown(); });
    main->setCommand(Command::Bottom, [this] { moveBottom(); });
    main->setCommand(Command::Lower, [this] { moveLower(); });
    main->setCommand(Command::Higher, [this] { moveHigher(); });
    main->setCommand(Command::ExcludePath, [this] { addPath_Volume(0); });
    main->setCommand(Command::LikePath, [this] { addPath_Volume(1); });
    main->setCommand(Command::LikeLabel, [this] { addPath_Volume(2); });
}

QTreeWidgetItem *PlaylistCommands::currentItem() const
{
    return main->selectedTreeItem();
}

QTreeWidgetItem *PlaylistCommands::currentExistingPlaylist()
{
    QTreeWidgetItem *item = currentItem();
    if (!FileSystemTree::isPlaylistItem(item))
        return nullptr;
    if (!isExist_Playlist(FileSystemTree::itemPath(item)))
        return nullptr;
    return item;
}

void PlaylistCommands::selectItem(QTreeWidgetItem *item)
{
    tree->clearSelection();
    tree->setCurrentItem(item);
    item->setSelected(true);
    main->onChangeTreeItem();
}

// ---- checks and hooks ----

bool PlaylistCommands::isExist_Playlist(const QString &path)
{
    if (QFileInfo(FileCorrelation::nativePath(path)).isFile())
        return true;
    const auto answer = Dialogs::question(
        main, tr("文件未找到"),
        tr("可能播放列表已移动、更名或删除，请刷新系统文件视图。是否现在刷新系统文件视图？"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        updateDrivesInfo();
    return false;
}

void PlaylistCommands::editorsFollow(const QString &oldPath, const QString &newPath)
{
    const QString p = FileCorrelation::standardPathSeparator(oldPath, 0);
    QList<PlaylistWindow *> editors;
    for (const MainWindow::SubWindow &r : main->subWindows) {
        if (r.type == MainWindow::INT_SUB_EDITOR
            && FileCorrelation::standardPathSeparator(r.argument, 0) == p) {
            if (auto *editor = qobject_cast<PlaylistWindow *>(r.window))
                editors << editor;
        }
    }
    // Collected first: following changes the records being walked.
    for (PlaylistWindow *editor : std::as_const(editors))
        editor->followRename(newPath);
}

bool PlaylistCommands::isOpen_playlist(const QString &path) const
{
    const QString p = FileCorrelation::standardPathSeparator(path, 0);
    for (const MainWindow::SubWindow &r : main->subWindows) {
        if (FileCorrelation::standardPathSeparator(r.argument, 0) == p)
            return true;
    }
    return false;
}

QTreeWidgetItem *PlaylistCommands::path_treeItem(const QString &path) const
{
    QTreeWidgetItem *current = FileSystemTree::driveItemOf(tree, path, Qt::CaseInsensitive);
    if (!current)
        return nullptr;
    const QStringList parts = FileSystemTree::partsBelow(current, path);
    const QString wanted = FolderAnalysis::comparablePath(path);
    for (int i = 0; i < parts.size(); ++i) {
        QTreeWidgetItem *entered = nullptr;
        for (int c = 0; c < current->childCount(); ++c) {
            QTreeWidgetItem *child = current->child(c);
            if (FileSystemTree::isPlaylistItem(child)) {
                if (FolderAnalysis::comparablePath(FileSystemTree::itemPath(child)) == wanted)
                    return child;
            } else if (!entered
                       && FileSystemTree::lastComponent(FileSystemTree::itemPath(child))
                               .compare(parts.at(i), Qt::CaseInsensitive)
                           == 0) {
                entered = child;
            }
        }
        if (!entered)
            return nullptr;
        current = entered;
    }
    return current;
}

void PlaylistCommands::updatePlaylistInfo(QTreeWidgetItem *item, const QString &name, int count)
{
    if (!item)
        return;
    if (!name.isEmpty()) {
        const QString oldPath = FileSystemTree::itemPath(item);
        const QString newPath = folderPart(oldPath) + name;
        item->setText(0, name);
        item->setData(0, Qt::UserRole, newPath);
        if (FileSystemTree::isPlaylistItem(item) && newPath != oldPath)
            editorsFollow(oldPath, newPath);
    }
    if (count >= 0)
        item->setText(1, QString::number(count));
}

void PlaylistCommands::updatePlaylistInfo_path(const QString &path, const QString &name, int count)
{
    QTreeWidgetItem *item = path_treeItem(path);
    if (FileSystemTree::isPlaylistItem(item))
        updatePlaylistInfo(item, name, count);
}

void PlaylistCommands::addNewPlaylist(const QString &path, int selected)
{
    QTreeWidgetItem *folder = path_treeItem(folderOfFile(path));
    if (!folder || FileSystemTree::isPlaylistItem(folder))
        return;
    // A playlist saved again under a name the tree shows already is updated.
    const QString wanted = FolderAnalysis::comparablePath(path);
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < folder->childCount() && !item; ++i) {
        QTreeWidgetItem *child = folder->child(i);
        if (FileSystemTree::isPlaylistItem(child)
            && FolderAnalysis::comparablePath(FileSystemTree::itemPath(child)) == wanted)
            item = child;
    }
    if (item)
        updatePlaylistInfo(item, QString(), PlaylistCorrelation::getMusicCountFromPlaylist(path));
    else
        item = FileSystemTree::insertPlaylist(tree, folder, fileNameOf(path));
    if (selected == 1)
        selectItem(item);
}

void PlaylistCommands::replacePlaylist(const QString &oldPath, const QString &newPath)
{
    QTreeWidgetItem *old = path_treeItem(oldPath);
    const bool wasCurrent = old && old == tree->currentItem();
    if (FileSystemTree::isPlaylistItem(old) && !existsOnDisk(oldPath)) {
        delete old;
        main->onChangeTreeItem();
    }
    addNewPlaylist(newPath, wasCurrent ? 1 : 0);
}

QString PlaylistCommands::addPrefixesNumber(const QString &path, int number, int count)
{
    return PlaylistOrganiser::addPrefixesNumber(path, number, count);
}

QString PlaylistCommands::removePrefixesNumber(const QString &path)
{
    return FileCorrelation::removePathPrefixesNumber(path);
}

void PlaylistCommands::updateDrivesInfo()
{
    FileSystemTree::updateDrivesInfo(tree);
    // Collapsing a drive whose children were removed leaves their rows
    // painted on some displays until the next full repaint.
    tree->viewport()->update();
    main->onChangeTreeItem();
}

// ---- commands ----

void PlaylistCommands::doubleClicked_tree(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (FileSystemTree::isPlaylistItem(item)) {
        if (main->hasCommand(Command::OpenPlaylist))
            main->runCommand(Command::OpenPlaylist);
        return;
    }
    if (FileSystemTree::isExcludedPath(FileSystemTree::itemPath(item))) {
        main->showMessage(tr("当前路径被排除分析，如需要可到软件设置中取消后重试。"));
        return;
    }
    if (FileSystemTree::itemType(item) == SystemConstant::INT_ITEM_TYPE_REMOVABLE)
        FileSystemTree::analysisPathMusic(tree, item, 1, 1);
    else
        FileSystemTree::analysisPathMusic(tree, item, 0, 0);
    main->onChangeTreeItem();
}

void PlaylistCommands::analysisPlaylist()
{
    QTreeWidgetItem *item = currentItem();
    if (!item || FileSystemTree::isPlaylistItem(item))
        return;
    FileSystemTree::analysisPathMusic(tree, item, 0, 0);
    main->onChangeTreeItem();
}

void PlaylistCommands::deletePlaylist()
{
    QTreeWidgetItem *item = currentExistingPlaylist();
    if (!item)
        return;
    const QString path = FileSystemTree::itemPath(item);
    const auto answer = Dialogs::question(
        main, tr("删播放列表"), tr("确定要删除当前播放列表“%1”吗？").arg(fileNameOf(path)),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    QFile::remove(FileCorrelation::nativePath(path));
    if (existsOnDisk(path)) {
        main->showMessage(tr("播放列表删除失败！"));
        return;
    }
    delete item;
    main->showMessage(tr("播放列表删除成功！"));
    main->onChangeTreeItem();
}

void PlaylistCommands::openRenameDialog(int mode)
{
    QTreeWidgetItem *item = currentExistingPlaylist();
    if (!item)
        return;
    auto *dialog = new PlaylistRename(main, FileSystemTree::itemPath(item), mode);
    if (!dialog->formLoaded()) {
        delete dialog;
        return;
    }
    Dialogs::exec(dialog);
}

void PlaylistCommands::renamePlaylist()
{
    openRenameDialog(0);
}

void PlaylistCommands::convertPlaylist()
{
    openRenameDialog(1);
}

void PlaylistCommands::openPlaylist_notepad()
{
    QTreeWidgetItem *item = currentExistingPlaylist();
    if (!item)
        return;
    const QString path = FileSystemTree::itemPath(item);
    if (OtherMethods::notepadOpenFile(FileCorrelation::nativePath(path)))
        main->showMessage(tr("已调用记事本打开“%1”歌单！").arg(fileNameOf(path)));
    else
        main->showMessage(tr("无法调用记事本打开“%1”歌单！").arg(fileNameOf(path)));
}

void PlaylistCommands::addPath_Volume(int mode)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    const QString path = FileSystemTree::itemPath(item);
    const QString value = mode == 2 ? SystemCorrelation::getVolumeFromPath(path) : path;
    QPointer<MainWindow> window = main;
    auto *dialog = new ExcludeLike(main, mode, value, [window](const QString &message) {
        if (window)
            window->showMessage(message);
    });
    if (!dialog->formLoaded()) {
        delete dialog;
        return;
    }
    Dialogs::exec(dialog);
}

void PlaylistCommands::modifyDiskLabel()
{
    QPointer<MainWindow> window = main;
    ModifyLabel::modifyDiskLabel(main, currentItem(), [window](const QString &message) {
        if (window)
            window->showMessage(message);
    });
}

void PlaylistCommands::dragPlaylist(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    if (!dragged || !target || dragged == target)
        return;
    if (!FileSystemTree::isPlaylistItem(dragged)) {
        main->showMessage(tr("只能拖拽播放列表！"));
        return;
    }
    if (FileSystemTree::itemType(target) == SystemConstant::INT_ITEM_TYPE_CDROM) {
        main->showMessage(tr("不能拖拽到光盘！"));
        return;
    }
    if (main->isDragMode() && FileSystemTree::isPlaylistItem(target)) {
        const QString from = FileSystemTree::itemPath(dragged);
        const QString into = FileSystemTree::itemPath(target);
        // Merging a playlist that is gone would write a wrong target.
        if (!isExist_Playlist(from) || !isExist_Playlist(into))
            return;
        const auto answer = Dialogs::question(
            main, tr("追加音乐"),
            tr("是否要将“%1”中的音乐追加到“%2”歌单中！").arg(fileNameOf(from), fileNameOf(into)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
        const PlaylistCorrelation::MergeResult merged = PlaylistCorrelation::mergePlaylists(
            into, from, DataBaseCorrelation::pathSeparator(), 1);
        if (merged.saved) {
            main->showMessage(tr("已成功将“%1”中的音乐追加到“%2”歌单中！")
                                  .arg(fileNameOf(from), fileNameOf(into)));
            updatePlaylistInfo(target, QString(),
                               PlaylistCorrelation::getMusicCountFromPlaylist(into));
        } else {
            Dialogs::warning(main, tr("追加音乐"),
                             tr("未能将“%1”中的音乐追加到“%2”歌单中：%3")
                                 .arg(fileNameOf(from), fileNameOf(into),
                                      merged.refusal.isEmpty() ? merged.error : merged.refusal));
        }
        return;
    }
    movePlaylist(dragged, target);
}

bool PlaylistCommands::movePlaylist(QTreeWidgetItem *item, QTreeWidgetItem *target, int selected)
{
    if (!item || !target || !item->parent())
        return false;
    const QString oldPath = FileSystemTree::itemPath(item);
    // A playlist that is gone would be written out empty.
    if (!isExist_Playlist(oldPath))
        return false;
    if (isOpen_playlist(oldPath)) {
        Dialogs::warning(main, tr("移动播放列表"),
                         tr("当前播放列表“%1”已在打开位置，请关闭后再移动！").arg(oldPath));
        return false;
    }
    const bool drag = main->isDragMode();
    const QString fileName = fileNameOf(oldPath);
    const bool ontoPlaylist = FileSystemTree::isPlaylistItem(target);
    QTreeWidgetItem *destination = ontoPlaylist ? target->parent() : target;
    if (!destination)
        return false;
    if (!ontoPlaylist && !drag) {
        main->showMessage(tr("排序模式下，不能移动到目录，可尝试使用键盘移动。"));
        return false;
    }
    const QString folder = ontoPlaylist ? folderOfFile(FileSystemTree::itemPath(target))
                                        : FileSystemTree::itemPath(target);
    const QString newPath = FolderAnalysis::joinPath(folder, fileName);
    if (drag && existsOnDisk(newPath)) {
        Dialogs::warning(main, tr("移动播放列表"), tr("目标位置已存在“%1”文件！").arg(fileName));
        return false;
    }
    QString error;
    const std::optional<bool> written = PlaylistCorrelation::movePlaylists(
        oldPath, folder, DataBaseCorrelation::pathSeparator(), &error);
    if (written && !*written) {
        // The old playlist stays where it was: nothing is deleted.
        Dialogs::warning(main, tr("移动播放列表"),
                         tr("播放列表“%1”移动失败：%2").arg(fileName, error));
        return false;
    }

    QTreeWidgetItem *parent = item->parent();
    parent->takeChild(parent->indexOfChild(item));
    if (written)
        item->setData(0, Qt::UserRole, newPath);
    if (ontoPlaylist)
        destination->insertChild(destination->indexOfChild(target) + 1, item);
    else
        destination->insertChild(FileSystemTree::getPlaylistCount(destination), item);
    if (written && !QFile::remove(FileCorrelation::nativePath(oldPath)))
        qWarning().noquote() << "move: the old playlist" << oldPath << "could not be deleted";

    if (drag)
        main->showMessage(
            tr("播放列表“%1”已成功移动“%2”位置！").arg(fileName, FileSystemTree::itemPath(target)));
    else
        main->showMessage(tr("播放列表“%1”排序位置已改变！").arg(fileName));
    if (selected == 1)
        selectItem(item);
    return true;
}

void PlaylistCommands::moveInFolder(int (WrenTreeWidget::*move)(), const QString &done)
{
    if ((tree->*move)() > 0)
        main->showMessage(done);
}

void PlaylistCommands::moveTop()
{
    moveInFolder(&WrenTreeWidget::moveTop, tr("已成功将当前播放列表置顶！"));
}

void PlaylistCommands::moveUp()
{
    moveInFolder(&WrenTreeWidget::moveUp, tr("已成功将当前播放列表上移！"));
}

void PlaylistCommands::moveDown()
{
    moveInFolder(&WrenTreeWidget::moveDown, tr("已成功将当前播放列表下移！"));
}

void PlaylistCommands::moveBottom()
{
    moveInFolder(&WrenTreeWidget::moveBottom, tr("已成功将当前播放列表置底！"));
}

QTreeWidgetItem *PlaylistCommands::playlistToMove(bool askForOne)
{
    QTreeWidgetItem *item = currentItem();
    if (!main->isDragMode() || !item) {
        if (main->isDragMode() && askForOne)
            main->showMessage(tr("请先选中播放列表！"));
        return nullptr;
    }
    if (!FileSystemTree::isPlaylistItem(item)) {
        main->showMessage(tr("只能移动播放列表！"));
        return nullptr;
    }
    return item->parent() ? item : nullptr;
}

void PlaylistCommands::moveLower()
{
    QTreeWidgetItem *item = playlistToMove(true);
    if (!item)
        return;
    QTreeWidgetItem *folder = item->parent();
    if (!folder->parent()) {
        main->showMessage(tr("当前播放列表已在驱动器根目录，无法继续降级移动！"));
        return;
    }
    movePlaylist(item, folder->parent());
}

void PlaylistCommands::moveHigher()
{
    QTreeWidgetItem *item = playlistToMove(false);
    if (!item)
        return;
    QTreeWidgetItem *folder = item->parent();
    QTreeWidgetItem *sub = nullptr;
    for (int i = 0; i < folder->childCount() && !sub; ++i) {
        if (!FileSystemTree::isPlaylistItem(folder->child(i)))
            sub = folder->child(i);
    }
    if (!sub) {
        main->showMessage(tr("当前播放列表所在目录未发现有子目录，无法继续升级移动！"));
        return;
    }
    movePlaylist(item, sub);
}

QTreeWidgetItem *PlaylistCommands::numberingFolder()
{
    QTreeWidgetItem *item = currentItem();
    if (!item) {
        main->showMessage(tr("请选指定要排序播放列表的位置（或者选择其中的播放列表）！"));
        return nullptr;
    }
    return FileSystemTree::isPlaylistItem(item) ? item->parent() : item;
}

void PlaylistCommands::reportFailedRenames(const QString &title, const QStringList &failed)
{
    Dialogs::warning(main, title,
                     tr("以下播放列表更名失败（文件可能正在使用、已被移动，或目标文件名已存在），"
                        "已保留原文件名，其余播放列表已处理：\n")
                         + failed.join(QLatin1Char('\n')));
}

void PlaylistCommands::sortPlaylist()
{
    QTreeWidgetItem *folder = numberingFolder();
    if (!folder)
        return;
    const QList<QTreeWidgetItem *> items = playlistChildren(folder);
    if (items.size() < 2) {
        Dialogs::warning(main, tr("播放列表排序"), tr("当前路径中未发现多个播放列表！"));
        return;
    }
    QStringList paths;
    for (QTreeWidgetItem *item : items)
        paths << FileSystemTree::itemPath(item);
    const QList<PlaylistOrganiser::Rename> results = PlaylistOrganiser::numberPlaylists(paths);
    QStringList failed;
    for (int i = 0; i < results.size(); ++i) {
        if (results.at(i).ok)
            updatePlaylistInfo(items.at(i), fileNameOf(results.at(i).to));
        else
            failed << fileNameOf(results.at(i).from) + tr("：") + results.at(i).error;
    }
    if (failed.isEmpty())
        main->showMessage(tr("已成功将播放列表按当前顺序添加前缀序号，完成歌单排序！"));
    else
        reportFailedRenames(tr("播放列表排序"), failed);
}

void PlaylistCommands::removePlaylistSort()
{
    QTreeWidgetItem *folder = numberingFolder();
    if (!folder)
        return;
    QHash<QString, QTreeWidgetItem *> byPath;
    QStringList paths;
    for (QTreeWidgetItem *item : playlistChildren(folder)) {
        paths << FileSystemTree::itemPath(item);
        byPath.insert(paths.last(), item);
    }
    int count = 0;
    QStringList failed;
    for (const PlaylistOrganiser::Rename &r : PlaylistOrganiser::unnumberPlaylists(paths)) {
        if (r.ok) {
            updatePlaylistInfo(byPath.value(r.from), fileNameOf(r.to));
            ++count;
        } else {
            failed << fileNameOf(r.from) + tr("：") + r.error;
        }
    }
    if (count > 0)
        main->showMessage(tr("已成功将") + QString::number(count)
                          + tr("个播放列表的前缀序号清除！"));
    else if (failed.isEmpty())
        main->showMessage(tr("未发现有需要清除前缀序号的播放列表！"));
    if (!failed.isEmpty())
        reportFailedRenames(tr("清除前缀序号"), failed);
}
