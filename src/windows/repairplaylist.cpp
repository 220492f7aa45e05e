// SPDX-License-Identifier: GPL-3.0-or-later
#include "repairplaylist.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "folderanalysis.h"
#include "formloader.h"
#include "mainwindow.h"
#include "playlistcorrelation.h"
#include "playlistpaths.h"
#include "progresswindow.h"
#include "repaircorrelation.h"
#include "tagconstant.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

const QString FORM = QStringLiteral("repairPlaylist.ui");
const QString TREE_ICONS = QStringLiteral(":/tree/images/");
const QString TOOLBAR_ICONS = QStringLiteral(":/toolbar/images/");

constexpr int STATE_ROLE = Qt::UserRole;
constexpr int COLUMN_PATH = 0;
constexpr int COLUMN_STATE = 1;
constexpr int COLUMN_BUTTONS = 2;

QIcon toolbarIcon(const char *name)
{
    return QIcon(TOOLBAR_ICONS + QString::fromLatin1(name));
}

int entryPosition(const QTreeWidgetItem *item)
{
    return item->data(COLUMN_STATE, STATE_ROLE).toInt();
}

int origin(const QTreeWidgetItem *item)
{
    return item->data(COLUMN_BUTTONS, STATE_ROLE).toInt();
}

QString fileNameOf(const QString &path)
{
    return PlaylistPaths::baseName(path);
}

} // namespace

RepairPlaylist::RepairPlaylist(MainWindow *master_, const QString &playlist_, QWidget *parent)
    : QWidget(parent)
    , playlist(playlist_)
    , master(master_)
{
    // The content of a sub-window frame: the frame and the main window's
    // bookkeeping decide when it goes.
    if (!FormLoader::openForm(this, FORM, &RepairPlaylist::find_widgets, m_formLoaded,
                              FormLoader::OnClose::Keep))
        return;
    if (master_) {
        const QPointer<MainWindow> m = master_;
        m_playerHandOff = [m](const QStringList &musics, int play, int index) {
            if (m)
                m->setMusicTask_Player(musics, play, index);
        };
        m_treeUpdate = [m](const QString &path, int count) {
            if (m)
                m->updatePlaylistInfo_path(path, QString(), count);
        };
    }
    isShowCorrecMusic = DataBaseCorrelation::getSetting(Setting::ShowCorrect) != 0;
    isLockFormat = DataBaseCorrelation::getSetting(Setting::LockFormat) != 0;
    init_widgets();
    bindingSignal();
    QTimer::singleShot(INT_DELAY_TIME, this, &RepairPlaylist::refreshPlaylist);
}

void RepairPlaylist::find_widgets()
{
    QStringList missing;
    treeWidget = FormLoader::need<QTreeWidget>(this, "treeWidget", missing);
    spinBox_Similarity = FormLoader::need<QSpinBox>(this, "spinBox_Similarity", missing);
    lineEdit_startPath = FormLoader::need<QLineEdit>(this, "lineEdit_startPath", missing);
    toolButton_start = FormLoader::need<QToolButton>(this, "toolButton_start", missing);
    toolButton_refresh = FormLoader::need<QToolButton>(this, "toolButton_refresh", missing);
    toolButton_see = FormLoader::need<QToolButton>(this, "toolButton_see", missing);
    toolButton_lock = FormLoader::need<QToolButton>(this, "toolButton_lock", missing);
    pushButton_start = FormLoader::need<QPushButton>(this, "pushButton_start", missing);
    pushButton_showItem = FormLoader::need<QPushButton>(this, "pushButton_showItem", missing);
    pushButton_clear = FormLoader::need<QPushButton>(this, "pushButton_clear", missing);
    pushButton_reload = FormLoader::need<QPushButton>(this, "pushButton_reload", missing);
    pushButton_save = FormLoader::need<QPushButton>(this, "pushButton_save", missing);
    label_countError = FormLoader::need<QLabel>(this, "label_countError", missing);
    label_countRepair = FormLoader::need<QLabel>(this, "label_countRepair", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void RepairPlaylist::init_widgets()
{
    setWindowTitle(tr("《%1》——播放列表修复器").arg(fileNameOf(playlist)));
    treeWidget->setColumnCount(3);
    treeWidget->setHeaderLabels({ tr("音乐路径"), tr("状态"), tr("操作") });
    QHeaderView *header = treeWidget->header();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(COLUMN_PATH, QHeaderView::Stretch);
    header->setSectionResizeMode(COLUMN_STATE, QHeaderView::Fixed);
    header->setSectionResizeMode(COLUMN_BUTTONS, QHeaderView::Fixed);
    treeWidget->setColumnWidth(COLUMN_STATE, 80);
    treeWidget->setColumnWidth(COLUMN_BUTTONS, 85);
    treeWidget->setSelectionMode(QAbstractItemView::NoSelection);
    treeWidget->setMouseTracking(true);

    spinBox_Similarity->setRange(1, 100);
    spinBox_Similarity->setValue(DataBaseCorrelation::getSetting(Setting::Similarity));
    lineEdit_startPath->setText(PlaylistPaths::folderOf(playlist));
    toolButton_lock->setIcon(toolbarIcon(isLockFormat ? "lock.png" : "unlock.png"));
    updateShowButtons();
    updateCountLabels();
}

void RepairPlaylist::bindingSignal()
{
    connect(treeWidget, &QTreeWidget::itemChanged, this, &RepairPlaylist::checkItemChanger);
    connect(treeWidget, &QTreeWidget::itemEntered, this, &RepairPlaylist::onItemEntered);
    connect(treeWidget, &QTreeWidget::itemClicked, this, &RepairPlaylist::onMouseClicked);
    connect(treeWidget, &QAbstractItemView::viewportEntered, this,
            [this] { treeWidget->viewport()->setCursor(Qt::ArrowCursor); });
    connect(toolButton_see, &QToolButton::clicked, this, &RepairPlaylist::triggerShowCorrectMusic);
    connect(pushButton_showItem, &QPushButton::clicked, this,
            &RepairPlaylist::triggerShowCorrectMusic);
    connect(toolButton_lock, &QToolButton::clicked, this, &RepairPlaylist::triggerLockMusicFormat);
    connect(pushButton_clear, &QPushButton::clicked, this, &RepairPlaylist::clearErrorMusics);
}

void RepairPlaylist::setPlayerHandOff(PlayerHandOff handOff)
{
    m_playerHandOff = std::move(handOff);
    if (!treeWidget)
        return;
    for (QToolButton *b :
         treeWidget->findChildren<QToolButton *>(QStringLiteral("toolButton_play")))
        b->setEnabled(bool(m_playerHandOff));
}

void RepairPlaylist::setTreeUpdate(TreeUpdate update)
{
    m_treeUpdate = std::move(update);
}

// ---- items ----

int RepairPlaylist::itemState(const QTreeWidgetItem *item)
{
    return item ? item->data(COLUMN_PATH, STATE_ROLE).toInt() : -1;
}

void RepairPlaylist::setItemState(QTreeWidgetItem *item, int state)
{
    item->setData(COLUMN_PATH, STATE_ROLE, state);
    item->setText(COLUMN_STATE, STRS_MUSIC_STATUS_TEXT.value(state));
    const QBrush brush { QColor(STRS_MUSIC_STATUS_COLOR.value(state)) };
    for (int c = 0; c < 3; ++c)
        item->setForeground(c, brush);
    item->setIcon(COLUMN_PATH, QIcon(TREE_ICONS + STRS_MUSIC_STATUS_ICON.value(state)));
    item->setTextAlignment(COLUMN_STATE, Qt::AlignCenter);
}

bool RepairPlaylist::holds(const QTreeWidgetItem *item) const
{
    if (!item || !treeWidget)
        return false;
    const QTreeWidgetItem *top = item->parent() ? item->parent() : item;
    if (treeWidget->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(top)) < 0)
        return false;
    return !item->parent() || top->indexOfChild(const_cast<QTreeWidgetItem *>(item)) >= 0;
}

namespace {

QToolButton *rowButton(QWidget *parent, const char *icon, const QString &tip, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(toolbarIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(24, 24);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    return b;
}

QWidget *buttonRow(QWidget *parent, int leftMargin)
{
    auto *w = new QWidget(parent);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(leftMargin, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Over the buttons the pointer is an arrow, whatever the row shows.
    w->setCursor(Qt::ArrowCursor);
    return w;
}

} // namespace

// The buttons call back with the item; the item may have gone since the
// row was built, so each command first checks that it is still in the tree.
QWidget *RepairPlaylist::entryButtons(QTreeWidgetItem *item)
{
    QWidget *w = buttonRow(treeWidget, 0);
    QToolButton *search
        = rowButton(w, "search.png", tr("查找匹配本首错误音乐"), "toolButton_search");
    QToolButton *appoint
        = rowButton(w, "appoint.png", tr("手动指定替换音乐"), "toolButton_appoint");
    QToolButton *remove = rowButton(w, "delFile.png", tr("删除本首错误音乐"), "toolButton_delete");
    for (QToolButton *b : { search, appoint, remove })
        w->layout()->addWidget(b);
    connect(search, &QToolButton::clicked, this, [this, item] {
        if (holds(item))
            findLocationMusic_one(item);
    });
    connect(appoint, &QToolButton::clicked, this, [this, item] {
        if (holds(item))
            browserMusicPath(item);
    });
    connect(remove, &QToolButton::clicked, this, [this, item] {
        if (holds(item))
            deleteMusic(item);
    });
    return w;
}

QWidget *RepairPlaylist::candidateButtons(QTreeWidgetItem *item)
{
    QWidget *w = buttonRow(treeWidget, 24);
    QToolButton *play = rowButton(w, "play.png", tr("播放本行音乐"), "toolButton_play");
    QToolButton *remove = rowButton(w, "delete.png", tr("删除本行音乐"), "toolButton_remove");
    w->layout()->addWidget(play);
    w->layout()->addWidget(remove);
    play->setEnabled(bool(m_playerHandOff));
    connect(play, &QToolButton::clicked, this, [this, item] {
        if (holds(item))
            onPlayMusic(item);
    });
    connect(remove, &QToolButton::clicked, this, [this, item] {
        if (holds(item))
            deleteMusic_located(item);
    });
    return w;
}

QTreeWidgetItem *RepairPlaylist::addCandidate(QTreeWidgetItem *entry, const QString &path,
                                              int origin_)
{
    auto *child = new QTreeWidgetItem(entry);
    child->setText(COLUMN_PATH, path);
    child->setData(COLUMN_BUTTONS, STATE_ROLE, origin_);
    // Not user-checkable: a click anywhere on the row, the box included,
    // toggles the tick through onMouseClicked, so it toggles exactly once.
    child->setFlags(Qt::ItemIsEnabled);
    child->setCheckState(COLUMN_PATH, Qt::Unchecked);
    setItemState(child, Candidate);
    treeWidget->setItemWidget(child, COLUMN_BUTTONS, candidateButtons(child));
    return child;
}

// ---- loading ----

void RepairPlaylist::refreshPlaylist()
{
    if (!m_formLoaded)
        return;
    const QSignalBlocker blocker(treeWidget);
    treeWidget->clear();
    const PlaylistCorrelation::PlaylistMusics musics
        = PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 0, 3);
    const QSet<int> missing(musics.missing.cbegin(), musics.missing.cend());
    for (qsizetype i = 0; i < musics.entries.size(); ++i) {
        auto *item = new QTreeWidgetItem(treeWidget);
        item->setText(COLUMN_PATH, musics.entries.at(i));
        item->setData(COLUMN_STATE, STATE_ROLE, int(i));
        item->setFlags(Qt::ItemIsEnabled);
        const bool isMissing = missing.contains(int(i));
        setItemState(item, isMissing ? Error : Normal);
        if (isMissing)
            treeWidget->setItemWidget(item, COLUMN_BUTTONS, entryButtons(item));
        else if (!isShowCorrecMusic)
            item->setHidden(true);
    }

    const QString name = fileNameOf(playlist);
    if (!musics.refusal.isEmpty()) {
        // Too large to be read whole: nothing is shown, so nothing can be
        // repaired or saved over it.
        showMessage(tr("播放列表“%1”过大（超过64 MiB），无法读取！").arg(name));
    } else if (missing.isEmpty()) {
        showMessage(tr("“%1”播放列表共有音乐%2首，未发现存在出错音乐！！！")
                        .arg(name)
                        .arg(musics.entries.size()));
        isSave = true;
    } else {
        showMessage(tr("“%1”播放列表共有音乐%2首，其中路径错误音乐%3首！")
                        .arg(name)
                        .arg(musics.entries.size())
                        .arg(missing.size()));
    }
    errCount = int(missing.size());
    updateCountLabels();
    pushButton_start->setEnabled(errCount > 0);
    toolButton_start->setEnabled(errCount > 0);
    pushButton_clear->setEnabled(errCount > 0);
    if (missing.isEmpty())
        Dialogs::information(this, tr("修复播放列表"), tr("当前播放列表未发现错误音乐！"));
}

// ---- searching ----

void RepairPlaylist::startFindSimilarMusic()
{
    if (!m_formLoaded)
        return;
    int waiting = 0;
    int repaired = 0;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        const int s = itemState(treeWidget->topLevelItem(i));
        waiting += (s == Error || s == Waiting) ? 1 : 0;
        repaired += s == Repaired ? 1 : 0;
    }
    const int remaining = waiting - repaired;
    std::unique_ptr<ProgressWindow> progress;
    if (remaining >= INT_MAX_FIND_MUSIC_COUNT) {
        progress = std::make_unique<ProgressWindow>(tr("查找定位音乐..."), 1, remaining, this);
        progress->show();
    }

    // The start folder is listed once for the whole run; the progress window
    // stays responsive while a large folder is listed.
    ProgressWindow *p = progress.get();
    const MusicListing listing = MusicListing::listFolder(lineEdit_startPath->text(), [p] {
        if (!p)
            return true;
        QCoreApplication::processEvents();
        return p->isRunning;
    });

    int success = 0;
    int count = 0;
    if (listing.isComplete()) {
        for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = treeWidget->topLevelItem(i);
            if (progress) {
                if (!progress->isRunning)
                    break;
                progress->setValue(success + 1);
                progress->setMessage(item->text(COLUMN_PATH), 1);
                // The events that just ran may have closed this window.
                if (!holds(item))
                    break;
            }
            const int found = findLocationMusic(item, listing);
            if (found > 0) {
                ++success;
                count += found;
            }
        }
    }
    if (progress)
        progress->closeWindow();

    if (success > 0) {
        showMessage(tr("已成功定位到%1个路径错误的音乐，共匹配到符合条件的音乐%2首！")
                        .arg(success)
                        .arg(count));
        pushButton_reload->setEnabled(true);
    } else {
        showMessage(tr("在指定位置未能匹配到适当的音乐，请检查“%"
                       "1”音乐是否已被删除！或者播放列表中不存在错误路径音乐！")
                        .arg(fileNameOf(playlist)));
    }
    isSave = false;
    updateCountLabels();
}

int RepairPlaylist::findLocationMusic(QTreeWidgetItem *item, const MusicListing &listing)
{
    if (!item || item->parent() || itemState(item) == Normal)
        return -1;
    const QSignalBlocker blocker(treeWidget);
    const int position = entryPosition(item);

    // Candidates of an earlier search go; those chosen by hand stay. When
    // the chosen one goes with them, so does the entry's repair.
    bool choiceRemoved = false;
    for (int c = item->childCount() - 1; c >= 0; --c) {
        QTreeWidgetItem *child = item->child(c);
        if (origin(child) != Found)
            continue;
        choiceRemoved = choiceRemoved || child->checkState(COLUMN_PATH) == Qt::Checked;
        delete item->takeChild(c);
    }
    const bool byHand = item->childCount() > 0;
    if (choiceRemoved) {
        removeRepair(position);
        setItemState(item, byHand ? Waiting : Error);
    }

    const QList<RepairCorrelation::Candidate> found
        = RepairCorrelation::findMusic(listing, item->text(COLUMN_PATH), playlistFolder(),
                                       spinBox_Similarity->value(), isLockFormat);
    for (qsizetype i = 0; i < found.size(); ++i) {
        QTreeWidgetItem *child = addCandidate(item, found.at(i).path, Found);
        if (i == 0 && !byHand) {
            child->setCheckState(COLUMN_PATH, Qt::Checked);
            setItemState(child, Chosen);
            setItemState(item, Repaired);
            setRepair(position, found.at(i).path);
        }
    }
    item->setExpanded(true);
    if (!found.isEmpty())
        pushButton_save->setEnabled(true);
    return int(found.size());
}

void RepairPlaylist::findLocationMusic_one(QTreeWidgetItem *item)
{
    const MusicListing listing = MusicListing::listFolder(lineEdit_startPath->text());
    findLocationMusic(item, listing);
    updateCountLabels();
    isSave = false;
}

// ---- ticking ----

void RepairPlaylist::checkItemChanger(QTreeWidgetItem *item, int column)
{
    if (!item || !item->parent() || column != COLUMN_PATH)
        return;
    QTreeWidgetItem *entry = item->parent();
    const int position = entryPosition(entry);
    {
        const QSignalBlocker blocker(treeWidget);
        if (item->checkState(COLUMN_PATH) == Qt::Checked) {
            setItemState(item, Chosen);
            for (int c = 0; c < entry->childCount(); ++c) {
                QTreeWidgetItem *other = entry->child(c);
                if (other == item)
                    continue;
                other->setCheckState(COLUMN_PATH, Qt::Unchecked);
                setItemState(other, Candidate);
            }
            setItemState(entry, Repaired);
            setRepair(position, item->text(COLUMN_PATH));
        } else {
            setItemState(item, Candidate);
            setItemState(entry, Waiting);
            removeRepair(position);
        }
    }
    updateCountLabels();
}

void RepairPlaylist::onMouseClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    if (!item || !item->parent())
        return;
    item->setCheckState(COLUMN_PATH,
                        item->checkState(COLUMN_PATH) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void RepairPlaylist::onItemEntered(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    treeWidget->viewport()->setCursor(item && item->parent() ? Qt::PointingHandCursor
                                                             : Qt::ArrowCursor);
}

void RepairPlaylist::setRepair(int position, const QString &path)
{
    for (auto &pair : repairMusics) {
        if (pair.first == position) {
            pair.second = path;
            return;
        }
    }
    repairMusics.append({ position, path });
}

void RepairPlaylist::removeRepair(int position)
{
    repairMusics.erase(std::remove_if(repairMusics.begin(), repairMusics.end(),
                                      [position](const auto &p) { return p.first == position; }),
                       repairMusics.end());
}

// ---- row commands ----

void RepairPlaylist::browserMusicPath(QTreeWidgetItem *item)
{
    if (!item || item->parent())
        return;
    const QString file = Dialogs::getOpenFileName(
        this, tr("手动指定音乐"), lineEdit_startPath->text(),
        Dialogs::fileFilter(tr("支持的音乐格式"),
                            TagConstant::STRS_MUSIC_EXTENSIONS1
                                + FolderAnalysis::STRS_MUSIC_EXTENSIONS2));
    if (file.isEmpty())
        return;
    QTreeWidgetItem *child;
    {
        const QSignalBlocker blocker(treeWidget);
        child
            = addCandidate(item, FileCorrelation::getRelativePath(file, playlistFolder()), ByHand);
        item->setExpanded(true);
    }
    child->setCheckState(COLUMN_PATH, Qt::Checked); // ticks it, with all that follows
    pushButton_save->setEnabled(true);
    isSave = false;
}

void RepairPlaylist::deleteMusic(QTreeWidgetItem *item)
{
    if (!item || item->parent())
        return;
    const QString name = fileNameOf(item->text(COLUMN_PATH));
    if (Dialogs::question(this, tr("删除错误音乐"),
                          tr("确定要从播放列表中删除“%1”这首音乐吗？").arg(name),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    removeRepair(entryPosition(item));
    {
        const QSignalBlocker blocker(treeWidget);
        delete treeWidget->takeTopLevelItem(treeWidget->indexOfTopLevelItem(item));
    }
    isDeletedMusic = true;
    ++deleteCount;
    // A deletion is a change that closing would lose.
    isSave = false;
    showMessage(tr("已将出错音乐“%1”从播放列表中删除！").arg(name));
    pushButton_save->setEnabled(true);
    updateCountLabels();
}

void RepairPlaylist::deleteMusic_located(QTreeWidgetItem *item)
{
    if (!item || !item->parent())
        return;
    const QString name = fileNameOf(item->text(COLUMN_PATH));
    if (Dialogs::question(this, tr("删除已定位的音乐"),
                          tr("确定要删除定位到的“%1”这首音乐吗？").arg(name),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    {
        const QSignalBlocker blocker(treeWidget);
        QTreeWidgetItem *entry = item->parent();
        const bool wasChosen = item->checkState(COLUMN_PATH) == Qt::Checked;
        delete entry->takeChild(entry->indexOfChild(item));
        if (entry->childCount() == 0)
            setItemState(entry, Error);
        else if (wasChosen)
            setItemState(entry, Waiting);
        if (wasChosen)
            removeRepair(entryPosition(entry));
    }
    showMessage(tr("已将定位到的音乐“%1”删除！").arg(name));
    updateCountLabels();
}

void RepairPlaylist::onPlayMusic(QTreeWidgetItem *item)
{
    if (!item || !item->parent() || !m_playerHandOff)
        return;
    QTreeWidgetItem *entry = item->parent();
    QStringList musics;
    for (int c = 0; c < entry->childCount(); ++c)
        musics << FileCorrelation::getFullPath(entry->child(c)->text(COLUMN_PATH),
                                               playlistFolder());
    m_playerHandOff(musics, 1, entry->indexOfChild(item));
}

// ---- whole-list commands ----

void RepairPlaylist::clearErrorMusics()
{
    if (errCount > 0 && errCount == repairMusics.size()) {
        Dialogs::information(this, tr("清除错误音乐"),
                             tr("当前的错误音乐已全部修复，已修复的音乐将不会被移除！"));
        return;
    }
    if (Dialogs::question(this, tr("清除错误音乐"),
                          tr("确定要清除歌单中未修复的出错音乐？\n不含已修复的音乐。"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    int removed = 0;
    {
        const QSignalBlocker blocker(treeWidget);
        for (int i = treeWidget->topLevelItemCount() - 1; i >= 0; --i) {
            const int s = itemState(treeWidget->topLevelItem(i));
            if (s == Error || s == Waiting) {
                delete treeWidget->takeTopLevelItem(i);
                ++removed;
            }
        }
    }
    if (removed > 0) {
        showMessage(tr("已成功清除") + QString::number(removed) + tr("首出错音乐！"));
        pushButton_reload->setEnabled(true);
        pushButton_save->setEnabled(true);
        isDeletedMusic = true;
        deleteCount += removed;
        isSave = false;
    }
    updateCountLabels();
    if (!isShowCorrecMusic && repairMusics.isEmpty())
        triggerShowCorrectMusic();
}

void RepairPlaylist::triggerShowCorrectMusic()
{
    isShowCorrecMusic = !isShowCorrecMusic;
    updateShowButtons();
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = treeWidget->topLevelItem(i);
        if (itemState(item) == Normal)
            item->setHidden(!isShowCorrecMusic);
    }
}

void RepairPlaylist::updateShowButtons()
{
    toolButton_see->setIcon(toolbarIcon(isShowCorrecMusic ? "see.png" : "notsee.png"));
    pushButton_showItem->setIcon(toolbarIcon(isShowCorrecMusic ? "notsee.png" : "see.png"));
    pushButton_showItem->setText(isShowCorrecMusic ? tr(" 隐藏普通") : tr(" 显示全部"));
}

void RepairPlaylist::triggerLockMusicFormat()
{
    isLockFormat = !isLockFormat;
    toolButton_lock->setIcon(toolbarIcon(isLockFormat ? "lock.png" : "unlock.png"));
}

void RepairPlaylist::browserStartPath()
{
    const QString folder
        = Dialogs::getExistingDirectory(this, tr("指定定位的起始位置"), lineEdit_startPath->text());
    if (!folder.isEmpty())
        lineEdit_startPath->setText(FileCorrelation::nativePath(folder));
}

void RepairPlaylist::updateCountLabels()
{
    int errors = 0;
    int repaired = 0;
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        const int s = itemState(treeWidget->topLevelItem(i));
        errors += (s == Error || s == Waiting) ? 1 : 0;
        repaired += s == Repaired ? 1 : 0;
    }
    label_countError->setText(tr("错误：%1").arg(errors));
    label_countRepair->setText(tr("修复：%1").arg(repaired));
}

// ---- saving ----

// The musics of the tree as full paths: each entry, or its chosen candidate.
QStringList RepairPlaylist::treeMusics() const
{
    QStringList musics;
    const QString folder = playlistFolder();
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = treeWidget->topLevelItem(i);
        QString path = item->text(COLUMN_PATH);
        if (itemState(item) == Repaired) {
            for (int c = 0; c < item->childCount(); ++c) {
                if (item->child(c)->checkState(COLUMN_PATH) == Qt::Checked)
                    path = item->child(c)->text(COLUMN_PATH);
            }
        }
        musics << FileCorrelation::getFullPath(path, folder);
    }
    return musics;
}

QString RepairPlaylist::newPlaylistText(bool *ok) const
{
    *ok = true;
    const QString extension = PlaylistPaths::lowerExtension(playlist);
    if (!isDeletedMusic) {
        // Only the repaired entries change; everything else stays as read.
        QString text = FileCorrelation::readTextFile(PlaylistPaths::nativeOf(playlist));
        if (RepairCorrelation::replaceEntries(text, extension, repairMusics))
            return text;
        qWarning().noquote() << "savePlaylist: rebuilding" << playlist << "through its template";
    }
    const PlaylistTemplate templ = PlaylistCorrelation::rewriteTemplate(playlist);
    if (templ.text.isEmpty()) {
        *ok = false;
        return QString();
    }
    return PlaylistCorrelation::createPlaylistContent(
        treeMusics(), templ.text, playlistFolder(), PlaylistCorrelation::getPlaylistName(playlist),
        templ.writing, DataBaseCorrelation::pathSeparator());
}

void RepairPlaylist::savePlaylist()
{
    if (!m_formLoaded)
        return;
    if (repairMusics.isEmpty() && !isDeletedMusic) {
        Dialogs::warning(this, tr("保存修复结果"),
                         tr("未发现有已修复的音乐，至少需要修复一首音乐才可以保存！"));
        return;
    }
    if (errCount > repairMusics.size()
        && Dialogs::question(
               this, tr("保存修复结果"),
               tr("当前播放列表共有%1首音乐出错，目前仅修复了%2首，删除了%3首，是否仍要继续保存？")
                   .arg(errCount)
                   .arg(repairMusics.size())
                   .arg(deleteCount),
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    std::stable_sort(repairMusics.begin(), repairMusics.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    bool ok = false;
    const QString text = newPlaylistText(&ok);
    QString error;
    if (!ok) {
        showMessage(tr("播放列表保存失败，请检查是否为软件的操作权限导致！"));
        return;
    }
    if (!FileCorrelation::saveTextFile(PlaylistPaths::nativeOf(playlist), text, QString(),
                                       &error)) {
        showMessage(tr("播放列表保存失败：%1").arg(error));
        return;
    }

    isSave = true;
    showMessage(tr("播放列表已保存！"));
    {
        const QSignalBlocker blocker(treeWidget);
        for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = treeWidget->topLevelItem(i);
            if (itemState(item) != Repaired)
                continue;
            QString chosen;
            for (int c = 0; c < item->childCount(); ++c) {
                if (item->child(c)->checkState(COLUMN_PATH) == Qt::Checked)
                    chosen = item->child(c)->text(COLUMN_PATH);
            }
            item->setText(COLUMN_PATH, chosen);
            // The entry's file exists now: it is an ordinary entry, without
            // candidates or the buttons of a missing one.
            qDeleteAll(item->takeChildren());
            treeWidget->removeItemWidget(item, COLUMN_BUTTONS);
            setItemState(item, Normal);
            if (!isShowCorrecMusic)
                item->setHidden(true);
            --errCount;
        }
    }
    // The saved repairs are part of the file now; keeping them would count
    // them again against the entries still missing.
    repairMusics.clear();
    pushButton_reload->setEnabled(true);
    if (isDeletedMusic && m_treeUpdate)
        m_treeUpdate(playlist, treeWidget->topLevelItemCount());
    updateCountLabels();
}

void RepairPlaylist::reloadPlyalist()
{
    if (!m_formLoaded)
        return;
    if (!repairMusics.isEmpty()) {
        if (Dialogs::question(this, tr("修复重置"),
                              tr("当前已有%1首音乐被定位修复，是否放弃修复重新加载播放列表？")
                                  .arg(repairMusics.size()),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                              QMessageBox::Cancel)
            != QMessageBox::Yes)
            return;
        repairMusics.clear();
    }
    refreshPlaylist();
    isDeletedMusic = false;
    deleteCount = 0;
    pushButton_start->setEnabled(errCount > 0);
    pushButton_save->setEnabled(false);
    pushButton_reload->setEnabled(false);
}

// ---- closing ----

void RepairPlaylist::closeEvent(QCloseEvent *event)
{
    if (m_formLoaded && !isSave
        && Dialogs::question(this, tr("关闭窗口"), tr("是否确定要放弃修复播放列表？"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    if (m_formLoaded) {
        DataBaseCorrelation::setSetting(Setting::ShowCorrect, isShowCorrecMusic ? 1 : 0);
        DataBaseCorrelation::setSetting(Setting::LockFormat, isLockFormat ? 1 : 0);
        DataBaseCorrelation::setSetting(Setting::Similarity, spinBox_Similarity->value());
    }
    event->accept();
    const bool registered = master
        && std::any_of(master->subWindows.cbegin(), master->subWindows.cend(),
                       [this](const MainWindow::SubWindow &r) { return r.window == this; });
    if (registered)
        master->deleteSubWindow(this); // deletes the frame, and this widget with it
    else
        deleteLater();
}

// ---- helpers ----

void RepairPlaylist::showMessage(const QString &text)
{
    if (master)
        master->showMessage(text);
    else
        qInfo().noquote() << text;
}

QString RepairPlaylist::playlistFolder() const
{
    return PlaylistPaths::folderOf(playlist);
}
