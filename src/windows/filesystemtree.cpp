// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystemtree.h"

#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "folderanalysis.h"
#include "playlistcorrelation.h"
#include "progresswindow.h"
#include "systemconstant.h"
#include "systemcorrelation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QTreeWidget>

#include <memory>

const QList<FileSystemTree::TypeData> FileSystemTree::STRS_TREE_ITEM_TYPE_DATA = {
    { QStringLiteral("可移动磁盘"), SystemConstant::INT_ITEM_TYPE_REMOVABLE,
      QStringLiteral("usb.png") },
    { QStringLiteral("removable"), SystemConstant::INT_ITEM_TYPE_REMOVABLE,
      QStringLiteral("usb.png") },
    { QStringLiteral("Removable Disk"), SystemConstant::INT_ITEM_TYPE_REMOVABLE,
      QStringLiteral("usb.png") },
    { QStringLiteral("光盘"), SystemConstant::INT_ITEM_TYPE_CDROM, QStringLiteral("cd.png") },
    { QStringLiteral("本地固定磁盘"), SystemConstant::INT_ITEM_TYPE_FIXED,
      QStringLiteral("disk.png") },
    { QStringLiteral("Local Fixed Disk"), SystemConstant::INT_ITEM_TYPE_FIXED,
      QStringLiteral("disk.png") },
    { QStringLiteral("网络映射"), SystemConstant::INT_ITEM_TYPE_NETWORK,
      QStringLiteral("net.png") },
    { QStringLiteral("本地磁盘"), SystemConstant::INT_ITEM_TYPE_FIXED, QStringLiteral("disk.png") },
    { QStringLiteral("光盘驱动器"), SystemConstant::INT_ITEM_TYPE_CDROM, QStringLiteral("cd.png") },
    { QStringLiteral("网络驱动器"), SystemConstant::INT_ITEM_TYPE_NETWORK,
      QStringLiteral("net.png") },
    { QStringLiteral("播放列表"), SystemConstant::INT_ITEM_TYPE_PLAYLIST,
      QStringLiteral("list.png") },
    { QStringLiteral("文件夹"), SystemConstant::INT_ITEM_TYPE_FOLDER, QStringLiteral("dir.png") },
};

namespace {

const QString NOT_ANALYSED = FolderAnalysis::STR_NOT_ANALYSED;
// Column 1's data: true once the folder itself was listed (its text may
// show a count from below before that).
constexpr int ANALYSED_ROLE = Qt::UserRole;

// Icons are shared: building one per item would cost more than the item.
QIcon treeIcon(const QString &file)
{
    static QHash<QString, QIcon> icons;
    auto it = icons.find(file);
    if (it == icons.end())
        it = icons.insert(file, QIcon(QStringLiteral(":/tree/images/") + file));
    return *it;
}

QString slashForm(const QString &path)
{
    return FileCorrelation::standardPathSeparator(path, 0);
}

QTreeWidgetItem *newItem(const QString &text, const QString &path, const QString &count,
                         const QString &description)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, Qt::UserRole, path);
    item->setText(1, count);
    item->setText(2, description);
    item->setData(2, Qt::UserRole, FileSystemTree::getTreeItem_TypeOrIcon(description, 1).toInt());
    item->setIcon(0, treeIcon(FileSystemTree::getTreeItem_TypeOrIcon(description, 2).toString()));
    item->setTextAlignment(1, Qt::AlignCenter);
    return item;
}

// The drive tree as the analysis sees it. The progress window of a long
// top-level folder is modal, so the events it lets run cannot reach the tree.
class WidgetModel : public AnalysisModel
{
public:
    explicit WidgetModel(QTreeWidget *tree)
        : m_tree(tree)
    {
    }

    static QTreeWidgetItem *item(Node n) { return static_cast<QTreeWidgetItem *>(n); }

    QString path(Node n) const override { return FileSystemTree::itemPath(item(n)); }
    QString countText(Node n) const override { return item(n)->text(1); }
    void setCountText(Node n, const QString &count) override { item(n)->setText(1, count); }
    Node parent(Node n) const override { return item(n)->parent(); }
    QList<Node> children(Node n) const override
    {
        QList<Node> list;
        for (int i = 0; i < item(n)->childCount(); ++i)
            list.append(item(n)->child(i));
        return list;
    }
    bool isPlaylist(Node n) const override { return FileSystemTree::isPlaylistItem(item(n)); }
    Node insertFolder(Node parentNode, const QString &name, const QString &) override
    {
        return FileSystemTree::insertFolder(m_tree, item(parentNode), name);
    }
    Node insertPlaylist(Node parentNode, const QString &name, const QString &) override
    {
        return FileSystemTree::insertPlaylist(m_tree, item(parentNode), name);
    }
    bool isAnalysed(Node n) const override { return item(n)->data(1, ANALYSED_ROLE).toBool(); }
    void setOwnMusicCount(Node n, int count) override
    {
        item(n)->setData(1, ANALYSED_ROLE, true);
        if (count > 0) {
            const QColor colour(FileSystemTree::STR_MUSIC_COLOR);
            item(n)->setForeground(0, colour);
            item(n)->setForeground(1, colour);
        }
    }
    void expand(Node n) override { item(n)->setExpanded(true); }

    void openProgress(int maximum, const QString &message) override
    {
        m_progress = std::make_unique<ProgressWindow>(
            QCoreApplication::translate("FileSystemTree", "分析音乐情况..."), 1, maximum,
            m_tree ? m_tree->window() : nullptr);
        if (!m_progress->formLoaded()) {
            m_progress.reset();
            return;
        }
        m_progress->show();
        m_progress->setValue(1);
        m_progress->setMessage(message, 1);
        m_clock.start();
    }
    void setProgress(int value, const QString &message) override
    {
        if (!m_progress)
            return;
        m_progress->setValue(value);
        m_progress->setMessage(message, 1);
        m_clock.restart();
    }
    bool isCancelled() const override { return m_progress && !m_progress->isRunning; }
    void closeProgress() override
    {
        if (m_progress)
            m_progress->closeWindow();
        m_progress.reset();
    }
    void keepResponsive() override
    {
        // Deep below one top-level entry the progress does not move; the
        // window is still repainted and a cancel still noticed.
        if (m_progress && m_clock.elapsed() > 100) {
            QCoreApplication::processEvents();
            m_clock.restart();
        }
    }

private:
    QTreeWidget *m_tree;
    std::unique_ptr<ProgressWindow> m_progress;
    QElapsedTimer m_clock;
};

QList<int> levels(const QString &text)
{
    QList<int> list;
    for (const QString &part : text.split(QLatin1Char('|')))
        list << part.trimmed().toInt();
    while (list.size() < 4)
        list << 0;
    return list;
}

QStringList nonEmpty(const QStringList &list)
{
    QStringList out;
    for (const QString &s : list) {
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

} // namespace

void FileSystemTree::setupTree(QTreeWidget *tree)
{
    tree->setColumnCount(3);
    tree->setHeaderLabels({ QCoreApplication::translate("FileSystemTree", "路径"),
                            QCoreApplication::translate("FileSystemTree", "音乐"),
                            QCoreApplication::translate("FileSystemTree", "描述") });
    QHeaderView *header = tree->header();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    // The description ("Local Fixed Disk", "Removable Disk") shown whole.
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    tree->setColumnWidth(0, 150);
    tree->setColumnWidth(1, 50);
    // A double click is a command, not an expand.
    tree->setExpandsOnDoubleClick(false);
}

void FileSystemTree::updateDrivesInfo(QTreeWidget *tree)
{
    const QList<int> level = levels(DataBaseCorrelation::getSetting(Setting::AnalyLevel));
    const QStringList likesName
        = nonEmpty(DataBaseCorrelation::getSetting(Setting::LikesName).split(QLatin1Char('|')));
    const int likeDiskLevel = DataBaseCorrelation::getSetting(Setting::LikeDiskLevel);
    const QStringList likesPath
        = nonEmpty(DataBaseCorrelation::getSetting(Setting::LikesPath).split(QLatin1Char('|')));
    const int likePathLevel = DataBaseCorrelation::getSetting(Setting::LikePathLevel);

    tree->clear();
    for (const DriveRecord &d : SystemCorrelation::getSystemDrives()) {
        QTreeWidgetItem *item = insertDrives(tree, d.drive, d.label, d.description);
        const int type = itemType(item);
        const int depth = type <= SystemConstant::INT_ITEM_TYPE_FIXED ? level.value(type) : 0;
        if (depth > 0)
            analysisPathMusic(tree, item, depth, 1);
        else if (likeDiskLevel > 0 && likesName.contains(d.label))
            analysisPathMusic(tree, item, likeDiskLevel, 1);
    }
    for (const NetmapRecord &n : SystemCorrelation::getNetmapDrives()) {
        QTreeWidgetItem *item = insertDrives(tree, n.drive, n.remote, STR_NETWORK_DESCRIPTION);
        if (level.value(SystemConstant::INT_ITEM_TYPE_NETWORK) > 0)
            analysisPathMusic(tree, item, level.value(SystemConstant::INT_ITEM_TYPE_NETWORK), 1);
    }
    for (const QString &path : likesPath)
        openPath(tree, path, likePathLevel);
}

void FileSystemTree::syncDrives(QTreeWidget *tree)
{
    struct Wanted
    {
        QString drive;
        QString label;
        QString description;
    };
    QList<Wanted> wanted;
    for (const DriveRecord &d : SystemCorrelation::getSystemDrives())
        wanted.append({ d.drive, d.label, d.description });
    for (const NetmapRecord &n : SystemCorrelation::getNetmapDrives())
        wanted.append({ n.drive, n.remote, STR_NETWORK_DESCRIPTION });
    const auto pathOf = [](const QString &drive) {
        QString path = drive;
        if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
            path += FileCorrelation::isPosixFullPath(path) ? QLatin1Char('/') : QLatin1Char('\\');
        return path;
    };
    QHash<QString, int> wantedIndex;
    for (int i = 0; i < wanted.size(); ++i)
        wantedIndex.insert(pathOf(wanted.at(i).drive), i);

    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        if (!wantedIndex.contains(itemPath(tree->topLevelItem(i))))
            delete tree->takeTopLevelItem(i);
    }
    QHash<QString, QTreeWidgetItem *> present;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        present.insert(itemPath(tree->topLevelItem(i)), tree->topLevelItem(i));

    const QList<int> level = levels(DataBaseCorrelation::getSetting(Setting::AnalyLevel));
    const QStringList likesName
        = nonEmpty(DataBaseCorrelation::getSetting(Setting::LikesName).split(QLatin1Char('|')));
    const int likeDiskLevel = DataBaseCorrelation::getSetting(Setting::LikeDiskLevel);
    const QStringList likesPath
        = nonEmpty(DataBaseCorrelation::getSetting(Setting::LikesPath).split(QLatin1Char('|')));
    const int likePathLevel = DataBaseCorrelation::getSetting(Setting::LikePathLevel);

    // The drives that stay keep their order, so each new one goes in at its
    // place in the inventory.
    for (int i = 0; i < wanted.size(); ++i) {
        const Wanted &w = wanted.at(i);
        const QString path = pathOf(w.drive);
        if (QTreeWidgetItem *item = present.value(path)) {
            const QString text = getDriveShowText(w.drive, w.label);
            if (item->text(0) != text)
                item->setText(0, text);
            continue;
        }
        QTreeWidgetItem *item = insertDrives(tree, w.drive, w.label, w.description);
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
        tree->insertTopLevelItem(qMin(i, tree->topLevelItemCount()), item);
        const int type = itemType(item);
        const int depth = type <= SystemConstant::INT_ITEM_TYPE_NETWORK ? level.value(type) : 0;
        if (depth > 0)
            analysisPathMusic(tree, item, depth, 1);
        else if (type != SystemConstant::INT_ITEM_TYPE_NETWORK && likeDiskLevel > 0
                 && likesName.contains(w.label))
            analysisPathMusic(tree, item, likeDiskLevel, 1);
        for (const QString &favourite : likesPath) {
            if (driveItemOf(tree, favourite, Qt::CaseSensitive) == item)
                openPath(tree, favourite, likePathLevel);
        }
    }
}

QString FileSystemTree::getDriveShowText(const QString &drive, const QString &label)
{
    return SystemCorrelation::getDriveShowText(drive, label);
}

QVariant FileSystemTree::getTreeItem_TypeOrIcon(const QString &description, int mode)
{
    for (const TypeData &d : STRS_TREE_ITEM_TYPE_DATA) {
        if (d.description == description)
            return mode == 1 ? QVariant(d.type) : QVariant(d.icon);
    }
    return mode == 1 ? QVariant(SystemConstant::INT_ITEM_TYPE_REMOVABLE)
                     : QVariant(QStringLiteral("usb.png"));
}

QTreeWidgetItem *FileSystemTree::insertDrives(QTreeWidget *tree, const QString &drive,
                                              const QString &label, const QString &description)
{
    QString path = drive;
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += FileCorrelation::isPosixFullPath(path) ? QLatin1Char('/') : QLatin1Char('\\');
    QTreeWidgetItem *item
        = newItem(getDriveShowText(drive, label), path, NOT_ANALYSED, description);
    tree->addTopLevelItem(item);
    return item;
}

QTreeWidgetItem *FileSystemTree::insertFolder(QTreeWidget *, QTreeWidgetItem *parent,
                                              const QString &name, const QString &count)
{
    QTreeWidgetItem *item = newItem(name, FolderAnalysis::joinPath(itemPath(parent), name), count,
                                    STR_FOLDER_DESCRIPTION);
    parent->addChild(item);
    return item;
}

QTreeWidgetItem *FileSystemTree::insertPlaylist(QTreeWidget *, QTreeWidgetItem *parent,
                                                const QString &fileName)
{
    const QString path = FolderAnalysis::joinPath(itemPath(parent), fileName);
    QTreeWidgetItem *item = newItem(
        fileName, path, QString::number(PlaylistCorrelation::getMusicCountFromPlaylist(path)),
        STR_PLAYLIST_DESCRIPTION);
    parent->insertChild(getPlaylistCount(parent), item);
    return item;
}

int FileSystemTree::getPlaylistCount(QTreeWidgetItem *item)
{
    if (!item)
        return 0;
    int i = 0;
    while (i < item->childCount() && isPlaylistItem(item->child(i)))
        ++i;
    return i;
}

bool FileSystemTree::openPath(QTreeWidget *tree, const QString &path, int depth)
{
    if (!QFileInfo(FileCorrelation::nativePath(path)).isDir())
        return false;
    QTreeWidgetItem *current = driveItemOf(tree, path, Qt::CaseSensitive);
    if (!current)
        return false;
    current->setExpanded(true);
    const QStringList parts = partsBelow(current, path);
    for (int i = 0; i < parts.size(); ++i) {
        QTreeWidgetItem *found = nullptr;
        for (int c = 0; c < current->childCount() && !found; ++c) {
            QTreeWidgetItem *child = current->child(c);
            if (!isPlaylistItem(child) && lastComponent(itemPath(child)) == parts.at(i))
                found = child;
        }
        if (!found) {
            for (int j = i; j < parts.size(); ++j) {
                current = insertFolder(tree, current, parts.at(j));
                current->setExpanded(true);
            }
            break;
        }
        current = found;
        current->setExpanded(true);
    }
    analysisPathMusic(tree, current, depth, 1);
    return true;
}

void FileSystemTree::analysisPathMusic(QTreeWidget *tree, QTreeWidgetItem *item, int depth, int add)
{
    WidgetModel model(tree);
    if (!item || model.isAnalysed(item))
        return;
    FolderAnalysis::analysisPathMusic(
        model, item, depth, add,
        DataBaseCorrelation::getSetting(Setting::ExcludePath).split(QLatin1Char('|')));
}

QString FileSystemTree::itemPath(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

int FileSystemTree::itemType(const QTreeWidgetItem *item)
{
    if (!item)
        return -1;
    bool ok = false;
    const int type = item->data(2, Qt::UserRole).toInt(&ok);
    return ok ? type : -1;
}

bool FileSystemTree::isPlaylistItem(const QTreeWidgetItem *item)
{
    return itemType(item) == SystemConstant::INT_ITEM_TYPE_PLAYLIST;
}

bool FileSystemTree::isExcludedPath(const QString &path)
{
    return FolderAnalysis::isExcluded(
        path, DataBaseCorrelation::getSetting(Setting::ExcludePath).split(QLatin1Char('|')));
}

QTreeWidgetItem *FileSystemTree::driveItemOf(QTreeWidget *tree, const QString &path,
                                             Qt::CaseSensitivity cs)
{
    const QString p = slashForm(path);
    QTreeWidgetItem *best = nullptr;
    qsizetype bestLength = -1;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        QString drive = slashForm(itemPath(top));
        if (!drive.endsWith(QLatin1Char('/')))
            drive += QLatin1Char('/');
        const bool holds
            = p.startsWith(drive, cs) || QString::compare(p + QLatin1Char('/'), drive, cs) == 0;
        if (holds && drive.size() > bestLength) {
            best = top;
            bestLength = drive.size();
        }
    }
    return best;
}

QStringList FileSystemTree::partsBelow(const QTreeWidgetItem *drive, const QString &path)
{
    QString d = slashForm(itemPath(drive));
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    const QString p = slashForm(path);
    if (p.size() < d.size())
        return {};
    return p.mid(d.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString FileSystemTree::lastComponent(const QString &path)
{
    const QStringList parts = slashForm(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}
