// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicplayer.h"

#include "audiomixer.h"
#include "charbycharlyricsdisplay.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "formloader.h"
#include "lyricsmanager.h"
#include "musicinfo.h"
#include "musiclyrics.h"
#include "settingkeys.h"
#include "wrenlabel.h"
#include "wrenslider.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLCDNumber>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtDebug>

#include <cmath>

namespace {
const QString FORM = QStringLiteral("musicPlayer.ui");
const QString ICON_PLAY = QStringLiteral(":/control/images/48_play.png");
const QString ICON_PAUSE = QStringLiteral(":/control/images/48_pause.png");
const QString ICONS_DIR = QStringLiteral(":/icons/images/");
constexpr int INT_PLAYER_HEIGHT = 290;
} // namespace

MusicPlayer::MusicPlayer(QWidget *master_, const QStringList &musics_, int play, int index,
                         int mode_)
    : QWidget(master_, Qt::Window)
    , mode(mode_)
    , master(master_)
{
    m_mixer = new AudioMixer(this);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(INT_REFRESH_TIME_MS);
    m_lyricsTimer = new QTimer(this);
    m_lyricsTimer->setSingleShot(true);

    if (!FormLoader::openForm(this, FORM, &MusicPlayer::find_widgets, m_formLoaded))
        return;

    volume = qBound(0, DataBaseCorrelation::getSetting(Setting::Volume), 100) / 100.0;
    isWindowTop = DataBaseCorrelation::getSetting(Setting::PlayTop) == 1;
    // A device that does not open is reported when the user plays.
    m_mixer->start();
    init_widgets();
    buildLoopMenu();
    bindingSignal();
    m_mixer->setVolume(slider_volume->value() / 100.0);
    setWindowTop(isWindowTop);
    setPlayMusicTask(musics_, play, index);
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::find_widgets()
{
    QStringList missing;
    toolButton_pervious = FormLoader::need<QToolButton>(this, "toolButton_pervious", missing);
    toolButton_start = FormLoader::need<QToolButton>(this, "toolButton_start", missing);
    toolButton_next = FormLoader::need<QToolButton>(this, "toolButton_next", missing);
    toolButton_stop = FormLoader::need<QToolButton>(this, "toolButton_stop", missing);
    toolButton_top = FormLoader::need<QToolButton>(this, "toolButton_top", missing);
    toolButton_loop = FormLoader::need<QToolButton>(this, "toolButton_loop", missing);
    toolButton_mute = FormLoader::need<QToolButton>(this, "toolButton_mute", missing);
    slider_progress = FormLoader::need<WrenSlider>(this, "slider_progress", missing);
    slider_volume = FormLoader::need<WrenSlider>(this, "slider_volume", missing);
    frame_musics = FormLoader::need<QFrame>(this, "frame_musics", missing);
    comboBox_musics = FormLoader::need<QComboBox>(this, "comboBox_musics", missing);
    label_path = FormLoader::need<WrenLabel>(this, "label_path", missing);
    label_title = FormLoader::need<WrenLabel>(this, "label_title", missing);
    label_artist = FormLoader::need<WrenLabel>(this, "label_artist", missing);
    label_length = FormLoader::need<QLabel>(this, "label_length", missing);
    lcdNumber = FormLoader::need<QLCDNumber>(this, "lcdNumber", missing);
    graphicsView = FormLoader::need<CharByCharLyricsDisplay>(this, "graphicsView", missing);
    groupBox_lyrics = FormLoader::need<QGroupBox>(this, "groupBox_lyrics", missing);
    plainTextEdit_lyrics = FormLoader::need<QPlainTextEdit>(this, "plainTextEdit_lyrics", missing);
    toolButton_search = FormLoader::need<QToolButton>(this, "toolButton_search", missing);
    toolButton_open = FormLoader::need<QToolButton>(this, "toolButton_open", missing);
    toolButton_clear = FormLoader::need<QToolButton>(this, "toolButton_clear", missing);
    toolButton_paste = FormLoader::need<QToolButton>(this, "toolButton_paste", missing);
    toolButton_save = FormLoader::need<QToolButton>(this, "toolButton_save", missing);
    spinBox_similarity = FormLoader::need<QSpinBox>(this, "spinBox_similarity", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void MusicPlayer::init_widgets()
{
    slider_progress->setRange(0, INT_PROGRESS_MAX_VALUE);
    slider_progress->setValue(0);
    slider_progress->setStyleSheet(
        QStringLiteral("QSlider::handle:horizontal { image: url(:/icons/images/16_play.png); }"));
    slider_progress->setProgressFunc([this](int value) { setProgress(value); });
    slider_volume->setRange(0, 100);
    slider_volume->setValue(int(std::lround(volume * 100)));
    // The groove is drawn narrow and the handle is the icon alone: with the
    // handle styled but not the groove, the style draws its own handle too
    // and the icon covers the groove.
    slider_volume->setStyleSheet(QStringLiteral(
        "QSlider::groove:vertical { width: 4px; margin: 8px 0; border-radius: 2px; background: "
        "#2f86d6; }"
        " QSlider::add-page:vertical { width: 4px; border-radius: 2px; background: #2f86d6; }"
        " QSlider::sub-page:vertical { width: 4px; border-radius: 2px; background: #c8c8c8; }"
        " QSlider::handle:vertical { image: url(:/icons/images/16_volum.png); height: 16px; width: "
        "16px; margin: -8px -6px; }"));
    slider_volume->setMinimumHeight(INT_VOLUME_SLIDER_HEIGHT);
    slider_volume->setProgressFunc([this](int value) { setVolume(value); });

    comboBox_musics->setView(new QListView(comboBox_musics));
    spinBox_similarity->setRange(0, 100);
    spinBox_similarity->setValue(
        qBound(0, DataBaseCorrelation::getSetting(Setting::LrcSimilar), 100));
    lcdNumber->setDigitCount(9);
    updateTimeShow(QStringLiteral("00:00.000"));
    setStartIcon(false);
    toolButton_mute->setIcon(QIcon(ICONS_DIR + QStringLiteral("16_volum.png")));

    if (mode == 0) {
        groupBox_lyrics->hide();
        setFixedHeight(INT_PLAYER_HEIGHT);
    } else {
        resize(width(), qMax(height(), sizeHint().height()));
    }
}

void MusicPlayer::buildLoopMenu()
{
    m_loopMenu = new QMenu(toolButton_loop);
    const QStringList texts = { tr("不循环"), tr("整体循环"), tr("单曲循环") };
    for (int i = 0; i < texts.size(); ++i) {
        QAction *action
            = m_loopMenu->addAction(QIcon(ICONS_DIR + STRS_TOOLBAR_LOOP_ICONS.at(i)), texts.at(i));
        connect(action, &QAction::triggered, this, [this, i] { setLoopMode(i); });
    }
    toolButton_loop->setMenu(m_loopMenu);
    toolButton_loop->setPopupMode(QToolButton::InstantPopup);
    setLoopMode(loopMode);
}

void MusicPlayer::bindingSignal()
{
    connect(toolButton_start, &QToolButton::clicked, this, [this] { playMusic(); });
    connect(toolButton_stop, &QToolButton::clicked, this, [this] { stopMusic(); });
    connect(toolButton_next, &QToolButton::clicked, this, [this] { playNext(false); });
    connect(toolButton_pervious, &QToolButton::clicked, this, [this] { playPervious(); });
    connect(toolButton_mute, &QToolButton::clicked, this, [this] { setMute(); });
    connect(toolButton_top, &QToolButton::clicked, this, [this] { setWindowTop(); });
    connect(toolButton_search, &QToolButton::clicked, this, [this] { searchLocalLyrics(); });
    connect(toolButton_open, &QToolButton::clicked, this, [this] { openLyricsFile(); });
    connect(toolButton_clear, &QToolButton::clicked, this, [this] { clearMusicLyrics(); });
    connect(toolButton_paste, &QToolButton::clicked, this, [this] { pasteLyrics(); });
    connect(toolButton_save, &QToolButton::clicked, this, [this] { saveMusicLyrics(); });
    // The sliders hand clicks and drags to their functions themselves
    // (WrenSlider), so their own drag signals are not connected again.
    connect(comboBox_musics, &QComboBox::currentIndexChanged, this,
            [this](int index) { selectMusic(index); });
    connect(plainTextEdit_lyrics, &QPlainTextEdit::textChanged, this, [this] { onChangeLyrics(); });
    connect(m_progressTimer, &QTimer::timeout, this, [this] { updatePlayProgress(); });
    connect(m_lyricsTimer, &QTimer::timeout, this, [this] { changeDisplayLyrics(); });
    connect(m_mixer, &AudioMixer::finished, this, [this] { onMusicFinished(); });
    connect(m_mixer, &AudioMixer::lostMusic, this, [this] { onLostMusic(); });
}

// ---- tasks and the music box ----

void MusicPlayer::setPlayMusicTask(const QStringList &musics_, int play, int index)
{
    if (!m_formLoaded)
        return;
    askSaveLyrics();
    musics = musics_;
    if (musics.isEmpty()) {
        stopMusic();
        currentMusic.clear();
        updateMusicsList();
        return;
    }
    if (index < 0 || index >= musics.size())
        index = 0;
    currentMusic = musics.at(index);
    updateMusicsList();
    comboBox_musics->blockSignals(true);
    comboBox_musics->setCurrentIndex(index);
    comboBox_musics->blockSignals(false);
    stopMusic();
    updateMusicInfo();
    if (play == 1)
        playMusic();
}

void MusicPlayer::updateMusicsList()
{
    comboBox_musics->blockSignals(true);
    comboBox_musics->clear();
    for (const QString &path : std::as_const(musics)) {
        musicInfo info(path);
        const MusicObject object = info.openMusic(0);
        const QString title = object ? info.getMusic_title(object) : QString();
        const QString artist = object ? info.getMusic_artist(object) : QString();
        comboBox_musics->addItem(tr("%1:《%2》 %3").arg(QFileInfo(path).fileName(), title, artist),
                                 path);
    }
    comboBox_musics->blockSignals(false);
}

void MusicPlayer::selectMusic(int index)
{
    if (index < 0 || index >= comboBox_musics->count())
        return;
    askSaveLyrics();
    stopMusic();
    currentMusic = comboBox_musics->itemData(index).toString();
    updateMusicInfo();
    playMusic();
}

void MusicPlayer::syncMusicBox()
{
    if (comboBox_musics->currentData().toString() == currentMusic)
        return;
    const int index = comboBox_musics->findData(currentMusic);
    if (index < 0)
        return;
    comboBox_musics->blockSignals(true);
    comboBox_musics->setCurrentIndex(index);
    comboBox_musics->blockSignals(false);
}

void MusicPlayer::updateMusicInfo()
{
    label_path->setText(currentMusic);
    musicInfo info(currentMusic);
    const MusicObject object = info.openMusic(1);
    QString title;
    QString artist;
    QString lengthText;
    musicLength = 0;
    if (object) {
        title = info.getMusic_title(object);
        artist = info.getMusic_artist(object);
        musicLength = info.getMusicLenght(2, object).toDouble();
        lengthText = info.getMusicLenght(0, object, 0).toString();
    }
    if (!std::isfinite(musicLength) || musicLength < 0)
        musicLength = 0;
    label_title->setText(title);
    label_artist->setText(artist);
    label_length->setText(lengthText);

    const EmbeddedLyrics lyrics = musicLyrics::getLyrics(currentMusic);
    QString text;
    if (lyrics.unsynced && !lyrics.unsynced->isEmpty()) {
        text = *lyrics.unsynced;
        currentLyriceType = 0;
    } else if (lyrics.synced && !lyrics.synced->isEmpty()) {
        text = *lyrics.synced;
        currentLyriceType = 1;
    } else {
        currentLyriceType = 0;
    }
    setLyricsText(text);
    isSave = false;
    setWindowTitle(
        tr("%1【%2 %3】").arg(mode == 0 ? tr("播放器") : tr("歌词管理管理器"), title, artist));
    syncMusicBox();
}

// ---- playing ----

void MusicPlayer::setStartIcon(bool playing)
{
    toolButton_start->setIcon(QIcon(playing ? ICON_PAUSE : ICON_PLAY));
}

bool MusicPlayer::startCurrentMusic(double seconds)
{
    return m_mixer->load(currentMusic) && m_mixer->play(seconds);
}

void MusicPlayer::reportUnplayable()
{
    // The mixer does not decode every format the program lists (wma, m4a,
    // aac ...), and a damaged file fails the same way: say so and stay stopped.
    qWarning().noquote() << "MusicPlayer: cannot play" << currentMusic << "-"
                         << m_mixer->lastError();
    Dialogs::warning(
        this, tr("音乐播放器"),
        tr("音乐“%1”无法播放（格式不受支持或文件已损坏），请尝试播放其他音乐！").arg(currentMusic));
}

void MusicPlayer::playMusic()
{
    if (!m_formLoaded || currentMusic.isEmpty())
        return;
    if (!QFileInfo::exists(currentMusic)) {
        Dialogs::warning(this, tr("音乐播放器"),
                         tr("音乐“%1”路径出错，请尝试播放其他音乐！").arg(currentMusic));
        return;
    }
    if (playMode == 1) {
        m_mixer->pause();
        m_progressTimer->stop();
        playMode = 2;
        graphicsView->pause();
        setStartIcon(false);
        return;
    }
    if (playMode == 0) {
        if (!startCurrentMusic(0)) {
            m_mixer->unload();
            reportUnplayable();
            return;
        }
        setStartIcon(true);
        playMode = 1;
        // Cleared before drawing, so the new lines are not drawn in the
        // state saved at the last stop.
        graphicsView->set_isPaused(false);
        changeDisplayLyrics();
    } else {
        setStartIcon(true);
        m_mixer->resume();
        graphicsView->resume();
        playMode = 1;
        changeDisplayLyrics();
    }
    m_progressTimer->start();
    updateSeekable();
}

void MusicPlayer::updateSeekable()
{
    // Stopped, or without a known length, there is nowhere to seek to.
    slider_progress->setEnabled(playMode != 0 && musicLength > 0);
}

void MusicPlayer::stopMusic()
{
    if (!m_formLoaded)
        return;
    m_mixer->stop();
    if (playMode == 1)
        setStartIcon(false);
    playMode = 0;
    m_progressTimer->stop();
    slider_progress->setValue(0);
    updateSeekable();
    jumpLength = 0;
    currentTime = QStringLiteral("00:00.00");
    updateTimeShow(QStringLiteral("00:00.000"));
    changeDisplayLyrics();
    graphicsView->pause();
    m_lyricsTimer->stop();
}

void MusicPlayer::notify(const QString &text)
{
    qInfo().noquote() << text;
    Q_EMIT message(text);
}

void MusicPlayer::playNext(bool ended)
{
    if (!m_formLoaded)
        return;
    stopMusic();
    askSaveLyrics();
    if (musics.isEmpty())
        return;
    const qsizetype position = musics.indexOf(currentMusic);
    if (ended && loopMode == 2) {
        // The same music again, wherever it stands in the list.
    } else if (position < musics.size() - 1) {
        currentMusic = musics.at(position + 1);
    } else if (loopMode == 1) {
        currentMusic = musics.first();
    } else if (loopMode == 0) {
        notify(tr("所有音乐均已播放完！！！"));
        return;
    }
    updateMusicInfo();
    playMusic();
}

void MusicPlayer::playPervious()
{
    if (!m_formLoaded)
        return;
    stopMusic();
    askSaveLyrics();
    if (musics.isEmpty())
        return;
    const qsizetype position = musics.indexOf(currentMusic);
    if (position > 0) {
        currentMusic = musics.at(position - 1);
    } else if (loopMode == 1 || loopMode == 2) {
        currentMusic = musics.last();
    } else {
        notify(tr("当前已是第一首音乐！！！"));
        return;
    }
    updateMusicInfo();
    playMusic();
}

double MusicPlayer::position() const
{
    const qint64 mixed = m_mixer->getPos();
    return (mixed < 0 ? 0.0 : double(mixed)) + jumpLength;
}

void MusicPlayer::updatePlayProgress()
{
    const qint64 mixed = m_mixer->getPos();
    if (mixed < 0)
        return;
    const double p = double(mixed) + jumpLength;
    updateTimeShow(p / 1000.0);
    // Without a length there is no progress to show; the mixer's own end of
    // the music still moves on to the next one (onMusicFinished).
    if (musicLength <= 0)
        return;
    const double value = p / 1000.0 / musicLength * INT_PROGRESS_MAX_VALUE;
    if (!slider_progress->isSliderDown())
        slider_progress->setValue(int(qBound(0.0, value, double(INT_PROGRESS_MAX_VALUE))));
    // Rounded as halves-to-even, so 999.5 up to 1000.5 count as the end.
    if (std::nearbyint(value) == INT_PROGRESS_MAX_VALUE)
        playNext(true);
}

void MusicPlayer::onMusicFinished()
{
    // The decoder ran out before the progress reached its end (a length in
    // the tags that is too long, or a tick that skipped the last step):
    // without this the player would sit silent in the playing state.
    if (playMode == 1)
        playNext(true);
}

void MusicPlayer::onLostMusic()
{
    if (playMode == 0)
        return;
    qInfo().noquote() << "MusicPlayer: another player window took over the sound;" << currentMusic
                      << "stops";
    stopMusic();
}

void MusicPlayer::updateTimeShow(const QString &text)
{
    lcdNumber->display(text);
}

void MusicPlayer::updateTimeShow(double seconds)
{
    if (seconds < 0 || !std::isfinite(seconds))
        return;
    currentTime = LyricsManager::convertTime(seconds);
    lcdNumber->display(currentTime);
}

void MusicPlayer::setProgress(int value)
{
    if (!m_formLoaded)
        return;
    if (playMode == 0 || musicLength <= 0)
        return;
    double seconds = value * musicLength / INT_PROGRESS_MAX_VALUE;
    const qint64 mixed = m_mixer->getPos();
    if (mixed < 0 || !m_mixer->setPos(seconds))
        return;
    // Some decoders land elsewhere (WAV on whole seconds): the position shown
    // and the lyrics follow where the sound really is.
    seconds = m_mixer->landedAt(seconds);
    jumpLength = seconds * 1000.0 - double(mixed);
    updateTimeShow(seconds);
    changeDisplayLyrics();
}

// ---- volume, window, loop ----

void MusicPlayer::setVolume(int value)
{
    m_mixer->setVolume(value / 100.0);
}

void MusicPlayer::setMute()
{
    if (!isMute) {
        volume = m_mixer->getVolume();
        m_mixer->setVolume(0);
        toolButton_mute->setIcon(QIcon(ICONS_DIR + QStringLiteral("16_mute.png")));
        isMute = true;
    } else {
        m_mixer->setVolume(volume);
        toolButton_mute->setIcon(QIcon(ICONS_DIR + QStringLiteral("16_volum.png")));
        isMute = false;
    }
}

void MusicPlayer::setWindowTop(std::optional<bool> force)
{
    isWindowTop = force ? *force : !isWindowTop;
    setWindowFlag(Qt::WindowStaysOnTopHint, isWindowTop);
    showNormal();
    toolButton_top->setIcon(
        QIcon(QStringLiteral(":/top/images/12_%1.png")
                  .arg(isWindowTop ? QStringLiteral("top") : QStringLiteral("notTop"))));
}

void MusicPlayer::setLoopMode(int mode_)
{
    if (mode_ < 0 || mode_ >= STRS_TOOLBAR_LOOP_ICONS.size())
        return;
    loopMode = mode_;
    toolButton_loop->setIcon(QIcon(ICONS_DIR + STRS_TOOLBAR_LOOP_ICONS.at(mode_)));
}

// ---- closing ----

void MusicPlayer::closeEvent(QCloseEvent *event)
{
    if (m_formLoaded && !m_closed) {
        askSaveLyrics();
        DataBaseCorrelation::setSetting(Setting::Volume, slider_volume->value());
        DataBaseCorrelation::setSetting(Setting::LrcSimilar, spinBox_similarity->value());
        m_progressTimer->stop();
        m_lyricsTimer->stop();
        graphicsView->pause();
        playMode = 0;
        m_mixer->shutdown();
    }
    if (!m_closed) {
        m_closed = true;
        if (master && master->metaObject()->indexOfMethod("clostMusicPlayer()") >= 0)
            QMetaObject::invokeMethod(master, "clostMusicPlayer", Qt::DirectConnection);
    }
    event->accept();
}

void MusicPlayer::showEvent(QShowEvent *event)
{
    // The form's position is (0, 0), the title bar off the screen's edge:
    // the window opens centred over the window it belongs to instead.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        Dialogs::placeOver(this, master);
    }
    QWidget::showEvent(event);
}
