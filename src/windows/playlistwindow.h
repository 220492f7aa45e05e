// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editorrows.h"
#include "musicfacts.h"
#include "musicinforeader.h"
#include "playlistformat.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTableWidgetItem>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class MainWindow;
class QEvent;
class QGroupBox;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;
class QToolButton;
class MyMenuItem;
class WrenTableWidget;
class WrenTextBrowser;

// The playlist editor: one playlist as a table of musics (one row per
// entry), a code panel with the text as it will be saved and a template
// panel with the template that produces it. Mode 1 is the music file-name
// sort tool of one folder, which lists the folder's musics and cannot save a
// playlist.
//
// Built as playlistwindow.cpp (construction, menus, keys, opening, closing),
// playlistwindow_add.cpp (adding musics, background tags),
// playlistwindow_save.cpp (rendering, saving, panels),
// playlistwindow_commands.cpp (deleting, searching, sorting, clipboard,
// playing, the tool windows) and playlistwindow_rename.cpp (renaming files,
// tag cells, number prefixes).
class PlaylistWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int INT_MUSIC_ICON_SIZE = 24;
    static constexpr int INT_COLUMN_COUNT = 14;
    inline static const QList<int> INTS_NOT_EDITABLE_COLUMNS1 = { 0, 2, 3, 4, 5, 6, 12, 13 };
    inline static const QList<int> INTS_NOT_EDITABLE_COLUMNS2 = { 7, 8, 9, 10, 11 };
    inline static const QList<int> INTS_VALUE_COLUMN_INDEXS = { 4, 5, 6, 12 };
    static constexpr double FLOAT_READ_MUSIC_INFO_FIRST = 1.0;
    static constexpr double FLOAT_READ_MUSIC_INFO_ITEM = 1.0;
    static constexpr int INT_MAX_MUSIC_COUNT_SHOW_PROGRESS = 100;
    inline static const QStringList STRS_TABLE_HEADERS
        = { QStringLiteral("图"),       QStringLiteral("文件名"),   QStringLiteral("位置"),
            QStringLiteral("类型"),     QStringLiteral("尺寸"),     QStringLiteral("创建日期"),
            QStringLiteral("修改日期"), QStringLiteral("音乐标题"), QStringLiteral("艺术家"),
            QStringLiteral("专辑名称"), QStringLiteral("年代"),     QStringLiteral("流派"),
            QStringLiteral("播放长度"), QStringLiteral("比特率") };
    inline static const QList<int> INTS_TABLE_WIDTHS
        = { 30, 200, 150, 50, 70, 90, 90, 150, 100, 150, 80, 80, 100, 60 };
    static constexpr int INT_SIZE_COLUMN = 4;
    // Status of a row (column 3's data).
    static constexpr int INT_STATUS_OK = EditorRow::INT_STATUS_OK;
    static constexpr int INT_STATUS_MISSING = EditorRow::INT_STATUS_MISSING;
    // Column 0's role that names the row's record in the row model.
    static constexpr int INT_ROW_ID_ROLE = Qt::UserRole + 1;
    // The code panel is rendered this long after the last change, so that a
    // burst of keystrokes or commands renders once.
    static constexpr int INT_RENDER_DELAY_MS = 150;
    // From this many rows, renders wait until background reading is done.
    static constexpr int INT_MIN_ROWS_RENDER_AFTER_READING = 5000;
    // From this many rows, a hidden code panel gets its text when it is
    // shown, not at every render: filling it costs more than the render.
    static constexpr int INT_MIN_ROWS_FILL_WHEN_SHOWN = 5000;
    // Rows made between two looks at the progress window while adding.
    static constexpr int INT_ROWS_PER_BLOCK = 2048;
    // Rows removed in more runs than this are first brought together.
    static constexpr int INT_MAX_REMOVED_RUNS = 16;

    // `path` is a playlist file (open it with openPlaylist) or a folder (a new
    // playlist there; in mode 1 the folder to sort).
    PlaylistWindow(MainWindow *master, const QString &path, int mode = 0,
                   QWidget *parent = nullptr);
    ~PlaylistWindow() override;

    // Installs the main window's new, open and sort-window commands.
    static void installCommands(MainWindow *main);
    // What the new/open/sort commands do for a path (op 0 new, 1 open; mode
    // 0 editor, 1 sort tool). Gives the editor, or null when none was opened.
    static PlaylistWindow *createNewPlaylist(MainWindow *main, const QString &itemPath,
                                             int itemType, int op, int mode);

    // False when the form could not be loaded, or when the sort tool found
    // nothing to sort and closed itself while being built.
    bool isUsable() const { return m_usable; }

    // ---- called by other windows (main window, tag tool) ----
    void openPlaylist();
    void setAutoUpdateContent(int value);
    // The playlist file was renamed on the tree (a new name or a number
    // prefix): the editor goes on with the new file, so its next save does
    // not bring the old one back beside it.
    void followRename(const QString &newPath);
    QList<int> getSelectedMusicRows() const;
    QStringList getMusicsFromTable(const QList<int> &rows = {}, int err = 1) const;
    QStringList getMusicInfos(int row) const;
    void updateMusicInfos_id3(int row, const QStringList &musicInfo);
    void updateMusicFilename(int row, const QString &filename);
    void setId3WindowIsNone();
    void setSaveTip();
    void showMessage(const QString &message);
    QList<int> getRowsFromMusicPath(const QString &musicPath) const;
    int countErrorMusicInRows(const QList<int> &rows) const;

    // ---- adding musics and tags ----
    void addMusics(int index);
    int addMusicToTable(const QStringList &musics);
    static QStringList getMusicsFromPath(const QString &folder, int sub = 0);
    static bool isMusicFile(const QString &path);
    void refreshMusicInfo(int all_ = 0);
    void startUpdateMusicInfo_threading(const QStringList &readItems);
    void updateMusicInfos(const MusicInfoRecord &record);
    void updateMusionIcon(int row, const QImage &icon);
    // True while background reading has work left.
    bool isReadingMusicInfos() const;

    // ---- rendering, saving, panels ----
    void updatePlaylistContent();
    // True while a render asked for by a change is waiting for its delay.
    bool isRenderPending() const { return m_renderTimer.isActive() || m_renderAfterReading; }
    // The rows as the table shows them now.
    const EditorRows &rowModel() const;
    void onTextChanged();
    // True when the file was written, false when writing failed, no value
    // when nothing was written for another reason.
    std::optional<bool> onSavePlaylist(int saveAs = 0);
    // mode: no value toggles, 1 shows, 0 hides.
    void show_hiddeCodePanel(std::optional<int> mode = std::nullopt);
    void show_hiddeTemplatePanel(std::optional<int> mode = std::nullopt);
    QString getPlaylistTemplate(const QString &extension);
    bool isCodePanelShown() const;
    bool isTemplatePanelShown() const;
    // The code panel's text, which saving writes: what the panel shows, or
    // would show once filled.
    QString codeText() const;
    // The text as a plain-text panel gives it back (line breaks as line
    // feeds, no-break spaces as spaces).
    static QString panelText(const QString &text);

    // ---- list commands ----
    void deleteMusics(int index, int event = 0);
    void searchMusics();
    // order 0 ascending, 1 descending; all_ 0 sorts the selected rows when
    // more than one is selected.
    void sortMusicslist(int column, int order, int all_ = 1);
    // 0 reverse, 1 random pairs.
    void onMusicsOtherSort(int mode = 0);
    // No value when no row was selected.
    std::optional<bool> onCopyMusics();
    int onPasteMusics(int add = 0);
    void onCutMusics();
    void onPlayMusic();
    // The tool windows for a row (the current row when -1).
    void openImageManager(int row = -1);
    void openLyricsManager(int row = -1);
    void openId3Tool();

    // ---- renaming, tag cells, number prefixes ----
    void onCellChanged(int row, int column);
    // True when the file now has the new name, false when renaming failed,
    // no value when nothing was renamed (the user gave up or asked to type
    // another name).
    std::optional<bool> renameMusicFilename(int row, const QString &newFilename);
    void editMusicFilename();
    void exchangeMusicInfo();
    // mode 0: the file name holds artist then title; 1: title then artist.
    void getMusicInfoFromFilename(int mode);
    // mode 0 adds number prefixes in table order, 1 removes them; the number
    // of files renamed.
    int renameMusic_index(int mode);
    void musicAddPrefixIndex();
    void musicCutPrefixIndex();

    void setTitle();
    // Choosing entry `index` of the insert position menu.
    void setAddPosition(int index);
    void setDeleteCommand(int index);

    // The window state.
    MainWindow *master = nullptr;
    int mode = 0;
    QString playlist;
    QString path;
    QString format;
    bool isSaveTip = false;
    bool isTemplateModified = false;
    int isAutoUpdate = 1;
    int addPosition = 0;
    int toolbarAdd_index = 0;
    int toolbarDelete_index = 0;
    QPointer<QWidget> id3Tool;
    QList<int> main_sizes = { 300, 200 };
    QList<int> sub_sizes = { 200, 200 };

    // The form's widgets.
    WrenTableWidget *table_musicList = nullptr;
    QSplitter *splitter_main = nullptr;
    QSplitter *splitter_sub = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    WrenTextBrowser *textBrowser = nullptr;
    QGroupBox *groupBox_template = nullptr;
    QToolButton *toolButton_addPosition = nullptr;
    QToolButton *toolButton_add = nullptr;
    QToolButton *toolButton_delete = nullptr;
    QToolButton *toolButton_search = nullptr;
    QToolButton *toolButton_refresh = nullptr;
    QToolButton *toolButton_play = nullptr;
    QToolButton *toolButton_image = nullptr;
    QToolButton *toolButton_lyrics = nullptr;
    QToolButton *toolButton_id3 = nullptr;
    QToolButton *toolButton_sort1 = nullptr;
    QToolButton *toolButton_sort2 = nullptr;
    QToolButton *toolButton_reverse = nullptr;
    QToolButton *toolButton_random = nullptr;
    QToolButton *toolButton_save = nullptr;
    QToolButton *toolButton_saveAs = nullptr;
    QToolButton *toolButton_create = nullptr;
    QToolButton *toolButton_code = nullptr;
    QToolButton *toolButton_template = nullptr;
    QToolButton *toolButton_cut = nullptr;
    QToolButton *toolButton_copy = nullptr;
    QToolButton *toolButton_paste = nullptr;
    QToolButton *toolButton_addIndex = nullptr;
    QToolButton *toolButton_cutIndex = nullptr;
    QRadioButton *radioButton_push = nullptr;
    QRadioButton *radioButton_drag = nullptr;
    QFrame *line_save = nullptr;
    QFrame *line_spliter = nullptr;

    // The table's pop-up menu for the current row, as it would be shown
    // (null without a current row). The caller owns it.
    QMenu *buildTableMenu();
    QMenu *addPositionMenu() const { return m_addPositionMenu; }
    QMenu *addMenu() const { return m_addMenu; }
    QMenu *deleteMenu() const { return m_deleteMenu; }

    // Whether a cell of the column can be edited now.
    bool isColumnEditable(int column) const;
    // The same for a known "ReadInfo" value.
    static bool isColumnEditable(int column, int readInfo);
    // Fills a row from a path (the row must exist), applying the column rules.
    void fillMusicRow(int row, const QString &music, bool *exists = nullptr);
    // Puts a record's tags into every row of its music.
    void applyMusicInfo(const MusicInfoRecord &record);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void find_widgets();
    void init_widgets();
    void init_table();
    void bindingSignal();
    void buildMenus();
    bool sortToolFill();
    void onDoubleClicked(int row, int column);
    void onHeaderClicked(int column);
    void onMoveModeClicked();
    void showTableMenu(const QPoint &pos);
    void addMusicsRepeat();
    void runDbAction(int row);
    // Removes the rows (any order) from the bottom up; the number removed.
    int removeTableRows(QList<int> rows);
    // After the cover manager saved: the icon, the text fields, the size
    // and the modification date of every row of the music, from the file.
    void refreshRowIcon(int row);
    // Writes one tag field (1 title .. 5 genre) into a music; true when saved.
    static bool writeMusicField(const QString &music, int field, const QString &text);
    // Gives every row of `oldPath` the new path and file name.
    void moveRowsToPath(const QString &oldPath, const QString &newPath, int exceptTextRow = -1);
    void updateRowsTitleArtist(const QString &music, const QString &title, const QString &artist);
    // The header's own sort state: -1 no column sorted yet.
    int m_headerSortColumn = -1;
    int m_headerSortOrder = 0;
    // Makes a table cell that follows the column rules.
    QTableWidgetItem *makeItem(int column, const QString &text, bool red) const;
    // "ReadInfo" as read at the start of the current batch of new cells, so
    // that the settings store is not opened once per cell.
    int m_readInfo = 1;
    // The set-up cells that makeItem copies, per column and colour, made
    // for one value of m_readInfo.
    mutable std::array<std::unique_ptr<QTableWidgetItem>, 2 * INT_COLUMN_COUNT> m_prototypes;
    mutable int m_prototypesReadInfo = -1;
    // Puts a template into the panel; it then counts as not modified.
    void putTemplate(const QString &templ);
    void updateTemplateTitle();
    QString playlistName() const;
    // Renders the table's musics into the code panel against `baseFolder`.
    void renderInto(const QString &baseFolder);
    // Puts a text into the code panel; a hidden panel of a large playlist
    // keeps it until it is shown.
    void setCodeText(const QString &text);
    void fillCodePanel();
    QString m_codeText;
    bool m_codeFilled = true;
    // The template engine's tag reader: the tags the rows already hold,
    // else the tag cache (which remembers them for later renders).
    MusicFactsReader renderReader();
    // The same by row: a row whose tags were read answers without a look-up.
    MusicFactsAt renderFactsAt();
    // A render after the delay, when automatic update is on; `notice` shows
    // the render's status notice when it runs.
    void scheduleRender(bool notice);
    // Puts one row's cells from its record; the row must exist.
    void putRowItems(int row, const EditorRow &record);
    // The cells 7 to 13 of a row from its record's tags.
    void showRowFacts(int row, const EditorRow &record, const QImage *picture);
    // Reorders the table and the rows by a permutation (see EditorRows).
    void applyOrder(const QList<int> &order);
    // Brings the row model into the table's order after moves made on the
    // table itself.
    void syncRowOrder() const;
    QIcon iconFor(const QImage &picture);
    // How the playlist's paths are written (its separator, XML escaping).
    PlaylistWriting playlistWriting();
    PlaylistWriting m_writing;
    QString m_writingKey;
    // The encoding of the playlist file as last read or written; empty for
    // a new playlist.
    QString m_fileEncoding;
    // The playlist file's size (-1: none known) and time as last read or
    // written, so that a save notices a file removed or replaced meanwhile.
    qint64 m_fileSize = -1;
    QDateTime m_fileTime;
    void rememberFile();
    // False when the file was removed or replaced since and the user would
    // rather not write it.
    bool confirmFileUnchanged();
    bool askSaveOnClose();
    void stopReading();

    bool m_usable = true;
    // The volume (its root and device) the playlist was read from or last
    // written to; a save to the same path refuses to write once another
    // volume, or the system disk under an empty mount point, holds the folder.
    QString m_volume;
    static QString volumeOf(const QString &folder);
    bool m_settingTemplate = false;
    bool m_closed = false;
    QMenu *m_addPositionMenu = nullptr;
    QMenu *m_addMenu = nullptr;
    QMenu *m_deleteMenu = nullptr;
    QMenu *m_sortMenu1 = nullptr;
    QMenu *m_sortMenu2 = nullptr;
    QList<MyMenuItem *> m_addPositionItems;
    MusicInfoReader *m_infoReader = nullptr;
    // The rows' records in table order; the table's column 0 holds each
    // row's id. Moves the table makes itself (keys, pushes, drags) only mark
    // the order stale; it is read back from the table when next needed.
    mutable EditorRows m_rows;
    mutable bool m_orderStale = false;
    // Above 0 while this window changes the table itself.
    int m_ownChanges = 0;
    struct OwnChange
    {
        explicit OwnChange(int &n)
            : count(n)
        {
            ++count;
        }
        ~OwnChange() { --count; }
        int &count;
    };
    QTimer m_renderTimer;
    bool m_renderNotice = false;
    bool m_renderAfterReading = false;
    // Icons by the picture they show: the musics of one album share one.
    QHash<size_t, QIcon> m_icons;
};
