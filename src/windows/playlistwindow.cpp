// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistwindow.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "flowlayout.h"
#include "formloader.h"
#include "mainwindow.h"
#include "musicplayer.h"
#include "mymenuitem.h"
#include "playlistconstant.h"
#include "playlistcorrelation.h"
#include "systemconstant.h"
#include "wrentablewidget.h"
#include "wrentextbrowser.h"
#include "wrentreewidget.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>
#include <algorithm>

namespace {

const QString ICON_PATH = QStringLiteral(":/toolbar/images/");

struct MenuEntry
{
    const char *text;
    const char *icon;
};

const QList<MenuEntry> &addPositionEntries()
{
    static const QList<MenuEntry> e = { { "插入最前面", "local1.png" },
                                        { "当前位置前", "local2.png" },
                                        { "添加在最后", "local3.png" } };
    return e;
}

const QList<MenuEntry> &addEntries()
{
    static const QList<MenuEntry> e
        = { { "添加音乐", "files.png" },      { "按目录添加", "folder.png" },
            { "目录树添加", "folder2.png" },  { "剪贴板添加", "paste.png" },
            { "从播放列表", "playlist.png" }, { "按匹配添加", "addSenior.png" } };
    return e;
}

const QList<MenuEntry> &deleteEntries()
{
    static const QList<MenuEntry> e
        = { { "删除音乐", "delete.png" },      { "删除音乐文件", "delFile.png" },
            { "删除出错音乐", "delErr.png" },  { "删除重新音乐", "delRep.png" },
            { "按匹配删除", "delSenior.png" }, { "清空所有音乐", "clean.png" } };
    return e;
}

// Captions of columns 1 to 13 in the sort menus, padded with ideographic
// spaces to four characters.
const QStringList &sortCaptions()
{
    static const QStringList c
        = { QStringLiteral("文件名\u3000"),     QStringLiteral("存放位置"),
            QStringLiteral("类型\u3000\u3000"), QStringLiteral("文件尺寸"),
            QStringLiteral("创建日期"),         QStringLiteral("修改日期"),
            QStringLiteral("音乐标题"),         QStringLiteral("艺术家\u3000"),
            QStringLiteral("专辑名称"),         QStringLiteral("年代\u3000\u3000"),
            QStringLiteral("流派\u3000\u3000"), QStringLiteral("播放长度"),
            QStringLiteral("比特率\u3000") };
    return c;
}

QWidgetAction *addMenuRow(QMenu *menu, const QString &text, const QString &icon, bool enabled,
                          bool checkColumn = false, MyMenuItem **itemOut = nullptr)
{
    auto *action = new QWidgetAction(menu);
    auto *item = new MyMenuItem(menu, text, icon.isEmpty() ? QIcon() : QIcon(ICON_PATH + icon),
                                checkColumn);
    action->setDefaultWidget(item);
    action->setText(text);
    action->setEnabled(enabled);
    item->setEnabled(enabled);
    menu->addAction(action);
    if (itemOut)
        *itemOut = item;
    return action;
}

void addMenuSeparator(QMenu *menu)
{
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(new MyMenuItem(menu, QStringLiteral("-")));
    action->setEnabled(false);
    menu->addAction(action);
}

} // namespace

PlaylistWindow::PlaylistWindow(MainWindow *master_, const QString &path_, int mode_,
                               QWidget *parent)
    : QWidget(parent)
    , master(master_)
    , mode(mode_ == 1 ? 1 : 0)
{
    // 1. The form and the state from the argument.
    if (!FormLoader::registeredWidgets().contains(QStringLiteral("WrenTextBrowser")))
        registerTextBrowser();
    if (!FormLoader::openForm(this, QStringLiteral("playlister.ui"), &PlaylistWindow::find_widgets,
                              m_usable)) {
        m_usable = false;
        return;
    }
    const QString native = FileCorrelation::nativePath(path_);
    const QFileInfo info(native);
    const bool isPlaylistPath = mode == 0 && !info.isDir()
        && PlaylistConstant::STRS_PLAYLIST_EXTENSIONS.contains(
            FileCorrelation::getFileExtension(native, 1).remove(QLatin1Char('.')));
    if (isPlaylistPath) {
        playlist = native;
        path = FileCorrelation::nativePath(info.absolutePath());
        format = FileCorrelation::getFileExtension(native, 1).remove(QLatin1Char('.'));
    } else {
        path = native;
        format = DataBaseCorrelation::getSetting(Setting::DefFormat).toLower();
    }
    addPosition = qBound(0, DataBaseCorrelation::getSetting(Setting::AddPosition), 2);

    m_infoReader = new MusicInfoReader([this](const MusicInfoRecord &r) { applyMusicInfo(r); },
                                       [this] { table_musicList->viewport()->update(); }, this);
    // The settings store is read once per batch of records, not per record.
    m_infoReader->setBeforeBatch(
        [this] { m_readInfo = DataBaseCorrelation::getSetting(Setting::ReadInfo); });
    m_infoReader->setIdleFunc([this] {
        if (m_renderAfterReading) {
            m_renderAfterReading = false;
            m_renderTimer.start();
        }
    });
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(INT_RENDER_DELAY_MS);
    connect(&m_renderTimer, &QTimer::timeout, this, [this] {
        const bool notice = m_renderNotice;
        renderInto(path);
        toolButton_save->setEnabled(true);
        toolButton_saveAs->setEnabled(true);
        if (notice)
            showMessage(tr("播放列表内容已被更新！"));
    });

    // 2. The widgets.
    init_widgets();

    // 3. The mode.
    if (mode == 1) {
        for (QWidget *w : std::initializer_list<QWidget *> {
                 toolButton_addPosition, toolButton_add, toolButton_delete, toolButton_save,
                 toolButton_saveAs, toolButton_cut, toolButton_paste, toolButton_code,
                 toolButton_template, toolButton_create, line_save, line_spliter })
            w->hide();
        for (int i = 0; i < splitter_main->count(); ++i)
            splitter_main->handle(i)->setEnabled(false);
    } else {
        toolButton_addIndex->hide();
        toolButton_cutIndex->hide();
    }

    // 4. Keys on the table.
    table_musicList->installEventFilter(this);

    // 5. Signals, menus, title.
    bindingSignal();
    buildMenus();
    setTitle();

    // 6. The template of a new playlist.
    if (mode == 0 && playlist.size() < 3)
        putTemplate(getPlaylistTemplate(format));

    // 7. Insert position, template title.
    setAddPosition(addPosition);
    updateTemplateTitle();

    if (mode == 1 && !sortToolFill())
        m_usable = false;
}

PlaylistWindow::~PlaylistWindow()
{
    stopReading();
    // The table and its model are destroyed after this window's own part:
    // nothing of theirs may call back into the window then.
    if (table_musicList) {
        disconnect(table_musicList->model(), nullptr, this, nullptr);
        table_musicList->setModifiedFunc(nullptr);
    }
}

void PlaylistWindow::find_widgets()
{
    QStringList missing;
    table_musicList = FormLoader::need<WrenTableWidget>(this, "table_musicList", missing);
    splitter_main = FormLoader::need<QSplitter>(this, "splitter_main", missing);
    splitter_sub = FormLoader::need<QSplitter>(this, "splitter_sub", missing);
    plainTextEdit = FormLoader::need<QPlainTextEdit>(this, "plainTextEdit", missing);
    textBrowser = FormLoader::need<WrenTextBrowser>(this, "textBrowser", missing);
    groupBox_template = FormLoader::need<QGroupBox>(this, "groupBox_template", missing);
#define CANTOREL_NEED_BUTTON(name) name = FormLoader::need<QToolButton>(this, #name, missing)
    CANTOREL_NEED_BUTTON(toolButton_addPosition);
    CANTOREL_NEED_BUTTON(toolButton_add);
    CANTOREL_NEED_BUTTON(toolButton_delete);
    CANTOREL_NEED_BUTTON(toolButton_search);
    CANTOREL_NEED_BUTTON(toolButton_refresh);
    CANTOREL_NEED_BUTTON(toolButton_play);
    CANTOREL_NEED_BUTTON(toolButton_image);
    CANTOREL_NEED_BUTTON(toolButton_lyrics);
    CANTOREL_NEED_BUTTON(toolButton_id3);
    CANTOREL_NEED_BUTTON(toolButton_sort1);
    CANTOREL_NEED_BUTTON(toolButton_sort2);
    CANTOREL_NEED_BUTTON(toolButton_reverse);
    CANTOREL_NEED_BUTTON(toolButton_random);
    CANTOREL_NEED_BUTTON(toolButton_save);
    CANTOREL_NEED_BUTTON(toolButton_saveAs);
    CANTOREL_NEED_BUTTON(toolButton_create);
    CANTOREL_NEED_BUTTON(toolButton_code);
    CANTOREL_NEED_BUTTON(toolButton_template);
    CANTOREL_NEED_BUTTON(toolButton_cut);
    CANTOREL_NEED_BUTTON(toolButton_copy);
    CANTOREL_NEED_BUTTON(toolButton_paste);
    CANTOREL_NEED_BUTTON(toolButton_addIndex);
    CANTOREL_NEED_BUTTON(toolButton_cutIndex);
#undef CANTOREL_NEED_BUTTON
    radioButton_push = FormLoader::need<QRadioButton>(this, "radioButton_push", missing);
    radioButton_drag = FormLoader::need<QRadioButton>(this, "radioButton_drag", missing);
    line_save = FormLoader::need<QFrame>(this, "line_save", missing);
    line_spliter = FormLoader::need<QFrame>(this, "line_spliter", missing);
    if (!FormLoader::checkFound(QStringLiteral("playlister.ui"), missing))
        m_usable = false;
}

void PlaylistWindow::init_widgets()
{
    setAcceptDrops(true);
    // The row of tool buttons wraps onto more lines in a narrow window, so
    // that every button stays within it.
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        FlowLayout::replaceRow(findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_tools")),
                               box);
        box->setStretchFactor(splitter_main, 1);
    }
    for (QSplitter *s : { splitter_main, splitter_sub }) {
        s->setMinimumSize(300, 100);
        s->setCollapsible(0, false);
    }
    init_table();
    isAutoUpdate = mode == 0 ? DataBaseCorrelation::getSetting(Setting::AutoList) : 0;
    const bool drag = DataBaseCorrelation::getSetting(Setting::MoveMusic) == 1;
    radioButton_drag->setChecked(drag);
    radioButton_push->setChecked(!drag);
    table_musicList->setDragEnable(drag);

    // The panels as the settings ask; a hidden part has the size 0.
    splitter_main->setSizes({ 300, 0 });
    splitter_sub->setSizes({ 200, 0 });
    if (mode == 0 && DataBaseCorrelation::getSetting(Setting::ShowContent) == 1)
        show_hiddeCodePanel(1);
    if (mode == 0 && DataBaseCorrelation::getSetting(Setting::ShowTemplate) == 1)
        show_hiddeTemplatePanel(1);
}

void PlaylistWindow::init_table()
{
    WrenTableWidget *t = table_musicList;
    t->setColumnCount(INT_COLUMN_COUNT);
    t->setHorizontalHeaderLabels(STRS_TABLE_HEADERS);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setIconSize(QSize(INT_MUSIC_ICON_SIZE, INT_MUSIC_ICON_SIZE));
    t->verticalHeader()->setDefaultSectionSize(INT_MUSIC_ICON_SIZE + 4);
    // Cell edits rename files and write tags; they start from a double click
    // (onDoubleClicked), never from a key or a single click.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *h = t->horizontalHeader();
    h->setStyleSheet(
        QStringLiteral("QHeaderView::section{border-top:0px; border-left:1px solid #BBBBBB;"
                       " border-bottom:1px solid #BBBBBB; border-right:0px; padding:2px;}"));
    for (int c = 0; c < INT_COLUMN_COUNT; ++c)
        t->setColumnWidth(c, INTS_TABLE_WIDTHS.at(c));
    // The size column holds texts up to "1023.999 KB" in the table's font.
    t->setColumnWidth(
        INT_SIZE_COLUMN,
        std::max(INTS_TABLE_WIDTHS.at(INT_SIZE_COLUMN),
                 t->fontMetrics().horizontalAdvance(QStringLiteral("1023.999 KB")) + 16));
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionResizeMode(0, QHeaderView::Fixed);
    t->setModifiedFunc([this] { setSaveTip(); });
    // Rows moved, taken out or put in on the table itself make the row
    // model's order stale; it is read back from column 0 when next needed.
    QAbstractItemModel *m = t->model();
    const auto stale = [this] {
        if (m_ownChanges == 0)
            m_orderStale = true;
    };
    connect(m, &QAbstractItemModel::rowsInserted, this, stale);
    connect(m, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(m, &QAbstractItemModel::rowsMoved, this, stale);
    connect(m, &QAbstractItemModel::layoutChanged, this, stale);
    connect(m, &QAbstractItemModel::modelReset, this, stale);
    connect(m, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &, const QList<int> &roles) {
                if (m_ownChanges == 0 && tl.column() == 0
                    && (roles.isEmpty() || roles.contains(INT_ROW_ID_ROLE)))
                    m_orderStale = true;
            });
}

void PlaylistWindow::bindingSignal()
{
    connect(table_musicList, &QTableWidget::cellDoubleClicked, this,
            &PlaylistWindow::onDoubleClicked);
    connect(table_musicList, &QTableWidget::cellChanged, this, &PlaylistWindow::onCellChanged);
    connect(table_musicList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &PlaylistWindow::onHeaderClicked);
    connect(table_musicList, &QWidget::customContextMenuRequested, this,
            &PlaylistWindow::showTableMenu);
    connect(toolButton_add, &QToolButton::clicked, this, &PlaylistWindow::addMusicsRepeat);
    connect(toolButton_delete, &QToolButton::clicked, this,
            [this] { deleteMusics(toolbarDelete_index); });
    connect(toolButton_search, &QToolButton::clicked, this, &PlaylistWindow::searchMusics);
    connect(toolButton_play, &QToolButton::clicked, this, &PlaylistWindow::onPlayMusic);
    connect(toolButton_image, &QToolButton::clicked, this, [this] { openImageManager(); });
    connect(toolButton_lyrics, &QToolButton::clicked, this, [this] { openLyricsManager(); });
    connect(toolButton_id3, &QToolButton::clicked, this, &PlaylistWindow::openId3Tool);
    connect(toolButton_reverse, &QToolButton::clicked, this, [this] { onMusicsOtherSort(0); });
    connect(toolButton_random, &QToolButton::clicked, this, [this] { onMusicsOtherSort(1); });
    connect(toolButton_copy, &QToolButton::clicked, this, [this] { onCopyMusics(); });
    connect(toolButton_paste, &QToolButton::clicked, this, [this] { onPasteMusics(0); });
    connect(toolButton_cut, &QToolButton::clicked, this, &PlaylistWindow::onCutMusics);
    connect(toolButton_addIndex, &QToolButton::clicked, this, &PlaylistWindow::musicAddPrefixIndex);
    connect(toolButton_cutIndex, &QToolButton::clicked, this, &PlaylistWindow::musicCutPrefixIndex);
    connect(toolButton_refresh, &QToolButton::clicked, this, [this] { refreshMusicInfo(0); });
    connect(toolButton_save, &QToolButton::clicked, this, [this] { onSavePlaylist(0); });
    connect(toolButton_saveAs, &QToolButton::clicked, this, [this] { onSavePlaylist(1); });
    connect(toolButton_code, &QToolButton::clicked, this, [this] { show_hiddeCodePanel(); });
    connect(toolButton_template, &QToolButton::clicked, this,
            [this] { show_hiddeTemplatePanel(); });
    connect(toolButton_create, &QToolButton::clicked, this, &PlaylistWindow::updatePlaylistContent);
    connect(textBrowser, &QTextEdit::textChanged, this, &PlaylistWindow::onTextChanged);
    // The panel area dragged open by hand shows the text too.
    connect(splitter_main, &QSplitter::splitterMoved, this, [this] {
        if (isCodePanelShown())
            fillCodePanel();
    });
    connect(radioButton_push, &QRadioButton::clicked, this, &PlaylistWindow::onMoveModeClicked);
    connect(radioButton_drag, &QRadioButton::clicked, this, &PlaylistWindow::onMoveModeClicked);
}

void PlaylistWindow::buildMenus()
{
    m_addPositionMenu = new QMenu(this);
    const auto &pos = addPositionEntries();
    for (int i = 0; i < pos.size(); ++i) {
        MyMenuItem *item = nullptr;
        QWidgetAction *a = addMenuRow(m_addPositionMenu, tr(pos.at(i).text),
                                      QString::fromLatin1(pos.at(i).icon), true, true, &item);
        m_addPositionItems << item;
        connect(a, &QAction::triggered, this, [this, i] { setAddPosition(i); });
    }
    toolButton_addPosition->setMenu(m_addPositionMenu);
    toolButton_addPosition->setPopupMode(QToolButton::InstantPopup);

    m_addMenu = new QMenu(this);
    const auto &add = addEntries();
    for (int i = 0; i < add.size(); ++i) {
        QWidgetAction *a
            = addMenuRow(m_addMenu, tr(add.at(i).text), QString::fromLatin1(add.at(i).icon), true);
        connect(a, &QAction::triggered, this, [this, i] { addMusics(i); });
    }
    toolButton_add->setMenu(m_addMenu);

    m_deleteMenu = new QMenu(this);
    const auto &del = deleteEntries();
    for (int i = 0; i < del.size(); ++i) {
        QWidgetAction *a = addMenuRow(m_deleteMenu, tr(del.at(i).text),
                                      QString::fromLatin1(del.at(i).icon), true);
        connect(a, &QAction::triggered, this, [this, i] { deleteMusics(i); });
    }
    toolButton_delete->setMenu(m_deleteMenu);

    m_sortMenu1 = new QMenu(this);
    m_sortMenu2 = new QMenu(this);
    for (int i = 0; i < sortCaptions().size(); ++i) {
        const QString &caption = sortCaptions().at(i);
        connect(addMenuRow(m_sortMenu1, tr("按") + caption + tr(" 【升序】"),
                           QStringLiteral("order1.png"), true),
                &QAction::triggered, this, [this, i] { sortMusicslist(i + 1, 0, 0); });
        connect(addMenuRow(m_sortMenu2, tr("按") + caption + tr(" 【降序】"),
                           QStringLiteral("order2.png"), true),
                &QAction::triggered, this, [this, i] { sortMusicslist(i + 1, 1, 0); });
    }
    toolButton_sort1->setMenu(m_sortMenu1);
    toolButton_sort2->setMenu(m_sortMenu2);
}

void PlaylistWindow::setAddPosition(int index)
{
    if (index < 0 || index > 2)
        return;
    addPosition = index;
    for (int i = 0; i < m_addPositionItems.size(); ++i)
        m_addPositionItems.at(i)->setCheckState(i == index);
    toolButton_addPosition->setIcon(
        QIcon(ICON_PATH + QString::fromLatin1(addPositionEntries().at(index).icon)));
    toolButton_addPosition->setToolTip(tr(addPositionEntries().at(index).text));
}

void PlaylistWindow::setDeleteCommand(int index)
{
    // "清空所有音乐" never becomes what a plain click repeats.
    if (index < 0 || index >= deleteEntries().size() - 1)
        return;
    toolbarDelete_index = index;
    toolButton_delete->setIcon(
        QIcon(ICON_PATH + QString::fromLatin1(deleteEntries().at(index).icon)));
}

void PlaylistWindow::addMusicsRepeat()
{
    addMusics(toolbarAdd_index);
}

void PlaylistWindow::setTitle()
{
    if (mode == 1) {
        setWindowTitle(tr("目录音乐排序工具（%1）").arg(QFileInfo(path).fileName()));
        return;
    }
    const QString name = playlist.size() < 4 ? tr("新建播放列表") : QFileInfo(playlist).fileName();
    setWindowTitle(tr("播放列表编辑窗口") + QStringLiteral(" —— ") + name);
}

void PlaylistWindow::showMessage(const QString &message)
{
    if (master)
        master->showMessage(message, 10000);
    else
        qInfo().noquote() << message;
}

void PlaylistWindow::setAutoUpdateContent(int value)
{
    isAutoUpdate = mode == 0 ? (value ? 1 : 0) : 0;
}

void PlaylistWindow::followRename(const QString &newPath)
{
    playlist = FileCorrelation::nativePath(newPath);
    path = FileCorrelation::nativePath(QFileInfo(playlist).absolutePath());
    if (m_fileSize >= 0)
        rememberFile();
    setTitle();
    if (master)
        master->modifySubWindow(this, playlist);
    // The rendering may hold the playlist's name; quietly, so the tree's
    // report of the rename stays on the status bar.
    if (isAutoUpdate)
        renderInto(path);
}

void PlaylistWindow::setId3WindowIsNone()
{
    id3Tool.clear();
}

// ---- rows ----

QList<int> PlaylistWindow::getSelectedMusicRows() const
{
    return table_musicList->getSelectedRows();
}

QStringList PlaylistWindow::getMusicsFromTable(const QList<int> &rows, int err) const
{
    return rowModel().paths(rows, err == 0);
}

QStringList PlaylistWindow::getMusicInfos(int row) const
{
    QStringList out;
    for (int c = 7; c <= 11; ++c) {
        QTableWidgetItem *item = table_musicList->item(row, c);
        out << (item ? item->text() : QString());
    }
    return out;
}

void PlaylistWindow::updateMusicInfos_id3(int row, const QStringList &musicInfo)
{
    if (row < 0 || row >= table_musicList->rowCount())
        return;
    syncRowOrder();
    if (row >= m_rows.count())
        return;
    // The tag tool wrote the music's file: every row of it shows the fields.
    const QString music = m_rows.at(row).path;
    QList<int> rows;
    for (int i = 0; i < musicInfo.size() && i < 5; ++i)
        rows = m_rows.setField(music, i + 1, musicInfo.at(i));
    if (rows.isEmpty())
        rows = { row };
    const QSignalBlocker block(table_musicList);
    for (int r : std::as_const(rows)) {
        for (int i = 0; i < musicInfo.size() && 7 + i < INT_COLUMN_COUNT; ++i) {
            const int c = 7 + i;
            QTableWidgetItem *item = table_musicList->item(r, c);
            if (item)
                item->setText(musicInfo.at(i));
            else
                table_musicList->setItem(r, c, makeItem(c, musicInfo.at(i), false));
        }
    }
}

void PlaylistWindow::updateMusicFilename(int row, const QString &filename)
{
    QTableWidgetItem *name = table_musicList->item(row, 1);
    QTableWidgetItem *first = table_musicList->item(row, 0);
    QTableWidgetItem *folder = table_musicList->item(row, 2);
    if (!name || !first || !folder)
        return;
    syncRowOrder();
    const QString oldPath = first->data(Qt::UserRole).toString();
    const QString newPath
        = FileCorrelation::nativePath(folder->text() + QLatin1Char('/') + filename);
    // Every row of the renamed music follows it.
    QList<int> rows = m_rows.movePath(oldPath, newPath);
    if (rows.isEmpty())
        rows = { row };
    const QSignalBlocker block(table_musicList);
    for (int r : std::as_const(rows)) {
        QTableWidgetItem *n = table_musicList->item(r, 1);
        QTableWidgetItem *f = table_musicList->item(r, 0);
        if (!n || !f)
            continue;
        n->setText(filename);
        n->setData(Qt::UserRole, filename);
        f->setData(Qt::UserRole, newPath);
    }
}

QList<int> PlaylistWindow::getRowsFromMusicPath(const QString &musicPath) const
{
    return rowModel().rowsOf(musicPath);
}

int PlaylistWindow::countErrorMusicInRows(const QList<int> &rows) const
{
    return rowModel().countMissing(rows);
}

bool PlaylistWindow::isColumnEditable(int column) const
{
    return isColumnEditable(column, DataBaseCorrelation::getSetting(Setting::ReadInfo));
}

bool PlaylistWindow::isColumnEditable(int column, int readInfo)
{
    if (INTS_NOT_EDITABLE_COLUMNS1.contains(column))
        return false;
    if (INTS_NOT_EDITABLE_COLUMNS2.contains(column) && readInfo == 0)
        return false;
    return true;
}

// ---- opening ----

void PlaylistWindow::openPlaylist()
{
    if (!m_usable || mode != 0 || playlist.isEmpty())
        return;
    if (!QFileInfo(playlist).isFile()) {
        Dialogs::warning(this, tr("播放列表不存在"),
                         tr("未能找到“%1”歌单文件，可能已被移动或删除！建议刷新左侧文件结构面板！")
                             .arg(playlist));
        return;
    }
    const PlaylistCorrelation::PlaylistMusics musics
        = PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 1, 3);
    if (!musics.refusal.isEmpty()) {
        // Too large to be read whole: the editor stays unusable, so nothing
        // can be saved over the file.
        m_usable = false;
        Dialogs::warning(this, tr("打开播放列表"),
                         tr("播放列表“%1”过大（超过64 MiB），无法打开！").arg(playlist));
        return;
    }
    const int saved = addPosition;
    addPosition = 2;
    const int count = addMusicToTable(musics.entries);
    addPosition = saved;
    m_fileEncoding = FileCorrelation::detectFileCode(playlist);
    setCodeText(FileCorrelation::readTextFile(playlist, m_fileEncoding));
    rememberFile();
    putTemplate(PlaylistCorrelation::createTemporaryTemplate(playlist, renderReader()));
    // The panel shows the file as read until the render (after the delay,
    // or for a large playlist once its tags are in) replaces it.
    scheduleRender(false);
    const QString missing = musics.missing.isEmpty()
        ? QString()
        : tr("其中有%1首音乐未找到，已标红").arg(musics.missing.size());
    showMessage(tr("当前播放列表共有%1首音乐%2！").arg(count).arg(missing));
}

// ---- sort tool ----

bool PlaylistWindow::sortToolFill()
{
    for (;;) {
        const QStringList musics = getMusicsFromPath(path, 0);
        if (!musics.isEmpty()) {
            const int added = addMusicToTable(musics);
            showMessage(tr("已成功添加“%1”目录中的%2首音乐！").arg(path).arg(added));
            return true;
        }
        const auto answer = Dialogs::question(
            this, tr("音乐名排序"),
            tr("当着“") + path + tr("”目录中未发现有音乐文件，是否要更换其他目录进行排序？")
                + QLatin1Char('\n') + tr("不选择其他目录时视为放弃音乐排序操作！"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return false;
        const QString folder = Dialogs::getExistingDirectory(this, tr("选择音乐目录"), path);
        if (folder.size() < 2)
            return false;
        path = FileCorrelation::nativePath(folder);
        setTitle();
    }
}

// ---- table events ----

void PlaylistWindow::onMoveModeClicked()
{
    const bool drag = radioButton_drag->isChecked();
    table_musicList->setDragEnable(drag);
    showMessage(tr("已将音乐移动方式切换到“%1模式！").arg(drag ? tr("拖拽") : tr("推动")));
}

QMenu *PlaylistWindow::buildTableMenu()
{
    const int current = table_musicList->currentRow();
    if (current < 0)
        return nullptr;
    const bool usable = countErrorMusicInRows({ current }) == 0;
    const bool several = getSelectedMusicRows().size() > 1;
    auto *menu = new QMenu(this);
    auto entry = [this](QMenu *m, const char *text, const char *icon, bool enabled,
                        std::function<void()> run) {
        connect(addMenuRow(m, tr(text), QString::fromLatin1(icon), enabled), &QAction::triggered,
                this, std::move(run));
    };
    // A disabled sub-menu shows no entries.
    auto subMenu = [this, menu](const char *text, const char *icon, bool enabled) {
        QMenu *sub = menu->addMenu(QIcon(ICON_PATH + QString::fromLatin1(icon)), tr(text));
        sub->menuAction()->setEnabled(enabled);
        return enabled ? sub : nullptr;
    };
    entry(menu, "刷新音乐信息", "refresh.png", true, [this] { refreshMusicInfo(0); });
    addMenuSeparator(menu);
    entry(menu, "列表中删除", "delete.png", true, [this] { deleteMusics(0); });
    entry(menu, "删除音乐文件", "delFile.png", usable, [this] { deleteMusics(1); });
    entry(menu, "音乐文件更名", "rename.png", usable, [this] { editMusicFilename(); });
    entry(menu, "播放音乐", "play.png", usable, [this] { onPlayMusic(); });
    entry(menu, "音乐图片管理", "cover.ico", usable, [this] { openImageManager(); });
    entry(menu, "音乐歌词管理", "lyrics.png", usable, [this] { openLyricsManager(); });
    if (QMenu *id3 = subMenu("ID3 修改", "ID3.png", usable)) {
        entry(id3, "标题-艺术家对换", "ID3.png", true, [this] { exchangeMusicInfo(); });
        entry(id3, "文件名:标题-艺术家", "ID3.png", true, [this] { getMusicInfoFromFilename(1); });
        entry(id3, "文件名:艺术家-标题", "ID3.png", true, [this] { getMusicInfoFromFilename(0); });
    }
    addMenuSeparator(menu);
    entry(menu, "剪切音乐", "cut.png", true, [this] { onCutMusics(); });
    entry(menu, "复制音乐", "copy.png", true, [this] { onCopyMusics(); });
    entry(menu, "粘贴音乐", "paste.png", true, [this] { onPasteMusics(0); });
    addMenuSeparator(menu);
    static const QList<QPair<const char *, int>> sorts
        = { { "音乐格式", 3 }, { "文件尺寸", 4 }, { "音乐标题", 7 },
            { "艺术家", 8 },   { "专辑名称", 9 }, { "创建时间", 5 },
            { "修改时间", 6 }, { "年代", 10 },    { "流派", 11 } };
    for (int order = 0; order < 2; ++order) {
        QMenu *sub = order == 0 ? subMenu("升序重排", "order1.png", several)
                                : subMenu("降序重排", "order2.png", several);
        if (!sub)
            continue;
        for (const auto &[text, column] : sorts) {
            const int c = column;
            entry(sub, text, order == 0 ? "order1.png" : "order2.png", true,
                  [this, c, order] { sortMusicslist(c, order, 0); });
        }
    }
    entry(menu, "倒序重排", "reverse.png", several, [this] { onMusicsOtherSort(0); });
    entry(menu, "随机重排", "random.png", several, [this] { onMusicsOtherSort(1); });
    return menu;
}

void PlaylistWindow::showTableMenu(const QPoint &pos)
{
    QMenu *menu = buildTableMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(table_musicList->viewport()->mapToGlobal(pos));
}

// ---- keys ----

bool PlaylistWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The table takes every key for itself (the arrows move rows), so the
    // editor's own keys are caught before it: Control+C, V and X are the
    // clipboard commands, Control+S and F12 save, Delete deletes the
    // selected rows. Every other key is the table's own.
    if (watched == table_musicList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Delete) {
                deleteMusics(0);
                return true;
            }
            if (key->key() == Qt::Key_F12) {
                onSavePlaylist(1);
                return true;
            }
        }
        if (key->modifiers() == Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_S:
                onSavePlaylist(0);
                return true;
            case Qt::Key_C:
                onCopyMusics();
                return true;
            case Qt::Key_V:
                onPasteMusics(0);
                return true;
            case Qt::Key_X:
                onCutMusics();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlaylistWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_S) {
        onSavePlaylist(0);
        return;
    }
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        onSavePlaylist(1);
        return;
    }
    if (event->modifiers() == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_C:
            onCopyMusics();
            return;
        case Qt::Key_X:
            onCutMusics();
            return;
        case Qt::Key_V:
            onPasteMusics(0);
            return;
        default:
            break;
        }
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        deleteMusics(0);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- closing ----

bool PlaylistWindow::askSaveOnClose()
{
    if (mode != 0 || !isSaveTip)
        return true;
    const auto answer = Dialogs::question(
        this, tr("保存播放列表"), tr("是否要保存当前的播放列表？"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    const std::optional<bool> saved = onSavePlaylist(0);
    return saved.has_value() && *saved;
}

void PlaylistWindow::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_usable && !askSaveOnClose()) {
        event->ignore();
        return;
    }
    m_closed = true;
    if (id3Tool)
        id3Tool->close();
    // Lyrics managers opened from here go with the editor; closing them
    // first lets each one offer to save lyrics not yet written.
    for (MusicPlayer *player : findChildren<MusicPlayer *>(Qt::FindDirectChildrenOnly))
        player->close();
    if (m_usable) {
        DataBaseCorrelation::setSetting(Setting::AddPosition, addPosition);
        DataBaseCorrelation::setSetting(Setting::MoveMusic, radioButton_drag->isChecked() ? 1 : 0);
    }
    stopReading();
    if (master)
        master->deleteSubWindow(this);
    event->accept();
}

// ---- the main window's commands ----

PlaylistWindow *PlaylistWindow::createNewPlaylist(MainWindow *main, const QString &itemPath,
                                                  int itemType, int op, int mode_)
{
    if (!main || itemPath.isEmpty())
        return nullptr;
    const bool isPlaylistItem = itemType == SystemConstant::INT_ITEM_TYPE_PLAYLIST;
    QString target = itemPath;
    if (op == 1) {
        if (!isPlaylistItem)
            return nullptr;
        if (!main->isExist_Playlist(itemPath))
            return nullptr;
        for (const MainWindow::SubWindow &r : std::as_const(main->subWindows)) {
            if (r.argument == itemPath) {
                main->activeSubWindows(r.mdiSubWindow);
                Dialogs::information(
                    r.window ? r.window.data() : main, tr("打开播放列表"),
                    tr("“%1”播放列表已打开，请关闭后再尝试！").arg(QFileInfo(itemPath).fileName()));
                return nullptr;
            }
        }
    } else if (isPlaylistItem) {
        target = FileCorrelation::nativePath(
            QFileInfo(FileCorrelation::nativePath(itemPath)).absolutePath());
    }
    auto *editor = new PlaylistWindow(main, target, mode_);
    if (!editor->isUsable()) {
        delete editor;
        return nullptr;
    }
    const int type = mode_ == 1 ? MainWindow::INT_SUB_SORT : MainWindow::INT_SUB_EDITOR;
    QString name;
    if (mode_ == 1)
        name = tr("音乐排序工具");
    else if (op == 1)
        name = QFileInfo(editor->playlist).fileName();
    else
        name = tr("新建播放列表");
    const QString argument = mode_ == 1 ? editor->path : editor->playlist;
    main->openSubWindow(type, editor, name, argument);
    if (op == 1 && mode_ == 0)
        editor->openPlaylist();
    return editor;
}

void PlaylistWindow::installCommands(MainWindow *main)
{
    auto run = [main](int op, int mode_) {
        QTreeWidgetItem *item = main->selectedTreeItem();
        if (!item)
            return;
        createNewPlaylist(main, item->data(0, Qt::UserRole).toString(),
                          item->data(2, Qt::UserRole).toInt(), op, mode_);
    };
    main->setCommand(MainWindow::Command::NewPlaylist, [run] { run(0, 0); });
    main->setCommand(MainWindow::Command::OpenPlaylist, [run] { run(1, 0); });
    main->setCommand(MainWindow::Command::SortWindow, [run] { run(0, 1); });
}
