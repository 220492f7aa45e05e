// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AudioMixer;
class CharByCharLyricsDisplay;
class QCloseEvent;
class QShowEvent;
class QComboBox;
class QFrame;
class QGroupBox;
class QLCDNumber;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QTimer;
class QToolButton;
class WrenLabel;
class WrenSlider;

// The music player window. Mode 0 plays a list of musics for the main
// window; mode 1 is the lyrics manager of one music, opened by a playlist
// editor, with the lyrics editor shown. Both modes share every operation:
// playback through the process-wide mixer (see AudioMixer), the lyrics bar
// kept in step with the position, and reading, writing and removing the
// lyrics embedded in the current music.
//
// Notices that the owner may show in its status bar ("所有音乐均已播放完！！！")
// go to the console and out through message().
class MusicPlayer : public QWidget
{
    Q_OBJECT

public:
    static constexpr int INT_REFRESH_TIME_MS = 5;
    static constexpr int INT_PROGRESS_MAX_VALUE = 1000;
    inline static const QStringList STRS_TOOLBAR_LOOP_ICONS
        = { QStringLiteral("16_once.png"), QStringLiteral("16_loop.png"),
            QStringLiteral("16_always.png") };
    inline static const QString STR_AD_INFORMATION = QStringLiteral(
        "本软件只提供基本的歌词功能，更多的歌词管理功能请下载《Quennet》，下载地址与本软件相同。");
    // Seconds until the next lyrics update when the bar gives no line end.
    static constexpr double FLOAT_LYRICS_FALLBACK_S = 5.0;

    MusicPlayer(QWidget *master, const QStringList &musics = QStringList(), int play = 1,
                int index = 0, int mode = 0);
    ~MusicPlayer() override;

    bool formLoaded() const { return m_formLoaded; }

    void setPlayMusicTask(const QStringList &musics, int play = 1, int index = 0);

    // Commands of the buttons (public so the owner and the tests can drive
    // the window as a user does).
    void playMusic();
    void stopMusic();
    void playNext(bool ended = false);
    void playPervious();
    void selectMusic(int index);
    void setProgress(int value);
    void setVolume(int value);
    void setMute();
    void setWindowTop(std::optional<bool> force = std::nullopt);
    void setLoopMode(int mode);
    void searchLocalLyrics();
    void openLyricsFile();
    void pasteLyrics();
    void clearMusicLyrics();
    void saveMusicLyrics();

    // Height that leaves the volume slider's handle room to move.
    static constexpr int INT_VOLUME_SLIDER_HEIGHT = 72;
    // Folders the local lyrics search reads before its progress window shows.
    static constexpr int INT_SEARCH_PROGRESS_AFTER = 20;

    // State, as the owner and the tests see it.
    QStringList musics;
    int mode = 0;
    QString currentMusic;
    int playMode = 0; // 0 stopped, 1 playing, 2 paused
    int loopMode = 0; // 0 no loop, 1 loop the list, 2 loop one music
    double jumpLength = 0; // ms: playing position minus the mixer's time since the start
    double musicLength = 0; // seconds
    QString currentTime = QStringLiteral("00:00.00");
    bool isSave = false; // the lyrics need saving
    int currentLyriceType = 0; // 0 unsynchronised, 1 synchronised
    bool isMute = false;
    double volume = 0.8;
    bool isWindowTop = false;

    // The playing position in milliseconds (mixer time plus the offset).
    double position() const;
    AudioMixer *mixer() const { return m_mixer; }
    CharByCharLyricsDisplay *lyricsBar() const { return graphicsView; }

Q_SIGNALS:
    void message(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false; // placed over the parent window at the first show
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void buildLoopMenu();

    void updateMusicsList();
    void updateMusicInfo();
    void syncMusicBox();
    void updatePlayProgress();
    void updateTimeShow(const QString &text);
    void updateTimeShow(double seconds);
    void setStartIcon(bool playing);
    void updateSeekable();
    bool startCurrentMusic(double seconds);
    void reportUnplayable();
    void onMusicFinished();
    void onLostMusic();
    void notify(const QString &text);

    // musicplayer_lyrics.cpp
    void changeDisplayLyrics();
    void onChangeLyrics();
    void askSaveLyrics();
    void saveLyricsToMusic();
    void setLyricsText(const QString &text);
    // Stops and frees the music so its file can be written, and puts the
    // playback back where it was afterwards.
    struct Release
    {
        int playMode = 0;
        double position = 0;
    };
    Release releaseMusic();
    void restoreMusic(const Release &release);

    QPointer<QWidget> master;
    AudioMixer *m_mixer = nullptr;
    QTimer *m_progressTimer = nullptr;
    QTimer *m_lyricsTimer = nullptr;
    QMenu *m_loopMenu = nullptr;
    bool m_formLoaded = false;
    bool m_closed = false;

    QToolButton *toolButton_pervious = nullptr;
    QToolButton *toolButton_start = nullptr;
    QToolButton *toolButton_next = nullptr;
    QToolButton *toolButton_stop = nullptr;
    QToolButton *toolButton_top = nullptr;
    QToolButton *toolButton_loop = nullptr;
    QToolButton *toolButton_mute = nullptr;
    WrenSlider *slider_progress = nullptr;
    WrenSlider *slider_volume = nullptr;
    QFrame *frame_musics = nullptr;
    QComboBox *comboBox_musics = nullptr;
    WrenLabel *label_path = nullptr;
    WrenLabel *label_title = nullptr;
    WrenLabel *label_artist = nullptr;
    QLabel *label_length = nullptr;
    QLCDNumber *lcdNumber = nullptr;
    CharByCharLyricsDisplay *graphicsView = nullptr;
    QGroupBox *groupBox_lyrics = nullptr;
    QPlainTextEdit *plainTextEdit_lyrics = nullptr;
    QToolButton *toolButton_search = nullptr;
    QToolButton *toolButton_open = nullptr;
    QToolButton *toolButton_clear = nullptr;
    QToolButton *toolButton_paste = nullptr;
    QToolButton *toolButton_save = nullptr;
    QSpinBox *spinBox_similarity = nullptr;
};
