// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class MainWindow;
class MusicListing;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The playlist repair window: lists a playlist's entries with their state,
// finds files with similar names for the missing ones under a start folder,
// lets the user choose one candidate per entry (or a file by hand, or delete
// the entry) and writes the playlist back with the chosen paths.
//
// Top-level items are the entries, their children the candidates. Column 0
// holds the state as user data, a top-level item's column 1 its position in
// the playlist, a candidate's column 2 its origin (found or chosen by hand).
class RepairPlaylist : public QWidget
{
    Q_OBJECT

public:
    // Entry states 0..3, candidate states 4 and 5.
    enum State { Normal = 0, Error = 1, Repaired = 2, Waiting = 3, Candidate = 4, Chosen = 5 };
    enum Origin { Found = 0, ByHand = 1 };

    inline static const QStringList STRS_MUSIC_STATUS_TEXT
        = { QStringLiteral("正常"),   QStringLiteral("错误"),     QStringLiteral("已修复"),
            QStringLiteral("待修复"), QStringLiteral("备选音乐"), QStringLiteral("选定音乐") };
    inline static const QStringList STRS_MUSIC_STATUS_COLOR
        = { QStringLiteral("green"),   QStringLiteral("red"),  QStringLiteral("purple"),
            QStringLiteral("magenta"), QStringLiteral("blue"), QStringLiteral("darkorange") };
    inline static const QStringList STRS_MUSIC_STATUS_ICON = {
        QStringLiteral("normal.png"), QStringLiteral("warn.png"),  QStringLiteral("repair.png"),
        QStringLiteral("wait.png"),   QStringLiteral("music.png"), QStringLiteral("select.png")
    };
    static constexpr int INT_DELAY_TIME = 60;
    static constexpr int INT_MAX_FIND_MUSIC_COUNT = 8;

    // Hand-off of musics to the player: (musics, play, index).
    using PlayerHandOff = std::function<void(const QStringList &, int, int)>;
    // Refreshes the playlist's music count in the drive tree: (playlist, count).
    using TreeUpdate = std::function<void(const QString &, int)>;

    RepairPlaylist(MainWindow *master, const QString &playlist, QWidget *parent = nullptr);

    bool formLoaded() const { return m_formLoaded; }
    // Without a hand-off the candidates' play buttons stay disabled.
    void setPlayerHandOff(PlayerHandOff handOff);
    void setTreeUpdate(TreeUpdate update);

    QString playlist;
    QList<QPair<int, QString>> repairMusics;
    int errCount = 0;
    int deleteCount = 0;
    bool isDeletedMusic = false;
    bool isSave = true;
    bool isShowCorrecMusic = true;
    bool isLockFormat = false;

public Q_SLOTS:
    void refreshPlaylist();
    void startFindSimilarMusic();
    void reloadPlyalist();
    void savePlaylist();
    void browserStartPath();
    void triggerShowCorrectMusic();
    void triggerLockMusicFormat();
    void clearErrorMusics();

public:
    // The commands of the rows' buttons, also called by tests.
    // Searches one entry against `listing`; the number of candidates found,
    // -1 for an entry whose file exists.
    int findLocationMusic(QTreeWidgetItem *item, const MusicListing &listing);
    // The entry's own search button: lists the start folder for it alone.
    void findLocationMusic_one(QTreeWidgetItem *item);
    void browserMusicPath(QTreeWidgetItem *item);
    void deleteMusic(QTreeWidgetItem *item);
    void deleteMusic_located(QTreeWidgetItem *item);
    void onPlayMusic(QTreeWidgetItem *item);

    QTreeWidget *tree() const { return treeWidget; }
    static int itemState(const QTreeWidgetItem *item);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void find_widgets();
    void init_widgets();
    void bindingSignal();

    void setItemState(QTreeWidgetItem *item, int state);
    QTreeWidgetItem *addCandidate(QTreeWidgetItem *entry, const QString &path, int origin);
    QWidget *entryButtons(QTreeWidgetItem *item);
    QWidget *candidateButtons(QTreeWidgetItem *item);
    bool holds(const QTreeWidgetItem *item) const;
    void checkItemChanger(QTreeWidgetItem *item, int column);
    void onMouseClicked(QTreeWidgetItem *item, int column);
    void onItemEntered(QTreeWidgetItem *item, int column);
    void setRepair(int position, const QString &path);
    void removeRepair(int position);
    void updateCountLabels();
    void updateShowButtons();
    void showMessage(const QString &text);
    QString playlistFolder() const;
    QString newPlaylistText(bool *ok) const;
    QStringList treeMusics() const;

    QPointer<MainWindow> master;
    PlayerHandOff m_playerHandOff;
    TreeUpdate m_treeUpdate;

    QTreeWidget *treeWidget = nullptr;
    QSpinBox *spinBox_Similarity = nullptr;
    QLineEdit *lineEdit_startPath = nullptr;
    QToolButton *toolButton_start = nullptr;
    QToolButton *toolButton_refresh = nullptr;
    QToolButton *toolButton_see = nullptr;
    QToolButton *toolButton_lock = nullptr;
    QPushButton *pushButton_start = nullptr;
    QPushButton *pushButton_showItem = nullptr;
    QPushButton *pushButton_clear = nullptr;
    QPushButton *pushButton_reload = nullptr;
    QPushButton *pushButton_save = nullptr;
    QLabel *label_countError = nullptr;
    QLabel *label_countRepair = nullptr;
    bool m_formLoaded = false;
};
