// SPDX-License-Identifier: GPL-3.0-or-later
// The music player window, driven offscreen with SDL's dummy audio driver:
// play, pause, stop, next and previous in each loop mode, the automatic
// next at the end, seeking, the lyrics shown and written (keeping the
// position), the local lyrics search, musics the mixer cannot decode,
// overlapping player windows, closing and the main window's hand-off.
#include "audiomixer.h"
#include "charbycharlyricsdisplay.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "fixtures.h"
#include "formwidgets.h"
#include "lyricsmanager.h"
#include "mainwindow.h"
#include "musiclyrics.h"
#include "musicplayer.h"
#include "progresswindow.h"
#include "settingkeys.h"
#include "systemconstant.h"
#include "testenv.h"
#include "textcodec.h"
#include "wrenslider.h"
#include "wrentreewidget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kTitle = QStringLiteral("晴天 Sunny");
const QString kArtist = QStringLiteral("周杰伦");
const QString kAd = MusicPlayer::STR_AD_INFORMATION;

// The owner of a player: counts the calls the player makes when it closes.
class FakeMaster : public QWidget
{
    Q_OBJECT

public:
    int closed = 0;
    Q_INVOKABLE void clostMusicPlayer() { ++closed; }
};

bool wasAsked(const QString &kind, const QString &title, const QString &text)
{
    const QList<Dialogs::Asked> asked = Dialogs::asked();
    for (const Dialogs::Asked &a : asked) {
        if (a.kind == kind && a.title == title && a.text == text)
            return true;
    }
    return false;
}

QString askedList()
{
    QStringList out;
    const QList<Dialogs::Asked> asked = Dialogs::asked();
    for (const Dialogs::Asked &a : asked)
        out << a.kind + QLatin1Char('|') + a.title + QLatin1Char('|') + a.text;
    return out.join(QLatin1Char('\n'));
}

template<typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

double lcdSeconds(const MusicPlayer *p)
{
    const QStringList parts = p->currentTime.split(QLatin1Char(':'));
    return parts.size() == 2 ? LyricsManager::getLyriesTime(parts.at(0), parts.at(1)) : -1;
}

} // namespace

class TestMusicPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QPointer<MusicPlayer> m_player;
    FakeMaster *m_master = nullptr;
    std::unique_ptr<TestEnv> m_env;

    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString made(const QString &name) const
    {
        return m_dir.filePath(QStringLiteral("made/") + name);
    }

    // A private copy of a fixture that a test may write into.
    QString copyOf(const QString &source, const QString &name) const
    {
        const QString target = m_dir.filePath(QStringLiteral("work/") + name);
        QFile::remove(target);
        return QFile::copy(source, target) ? target : QString();
    }

    MusicPlayer *open(const QStringList &musics, int play = 1, int index = 0, int mode = 0)
    {
        m_player = new MusicPlayer(m_master, musics, play, index, mode);
        return m_player;
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerWidgets();
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("work")));
        for (const char *name : { "a", "b", "c" })
            QVERIFY(!Fixtures::writeSilentWav(
                         file(QString::fromLatin1(name) + QStringLiteral(".wav")), 30)
                         .isEmpty());
        QVERIFY(!Fixtures::writeSilentWav(file(QStringLiteral("long200.wav")), 200).isEmpty());
        QVERIFY2(QFileInfo(kPython).isExecutable(), "the fixtures need /usr/bin/python3");
        QVERIFY(Fixtures::makeMusic(m_dir.filePath(QStringLiteral("made")),
                                    QStringLiteral("mp3,ogg,wav,wma,m4a"), false, 0.4));
        QFile noise(file(QStringLiteral("noise.mp3")));
        QVERIFY(noise.open(QIODevice::WriteOnly));
        noise.write(QByteArray(4096, 'x'));
    }

    void init()
    {
        m_env = std::make_unique<TestEnv>();
        DataBaseCorrelation::createTables();
        m_master = new FakeMaster;
    }

    void cleanup()
    {
        if (m_player) {
            m_player->isSave = false;
            m_player->close();
        }
        delete m_master;
        m_master = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_env.reset();
        QCOMPARE(AudioMixer::startedCount(), 0);
    }

    void opensInEitherMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("player") << 0 << QStringLiteral("播放器【晴天 Sunny 周杰伦】");
        QTest::newRow("lyrics manager")
            << 1 << QStringLiteral("歌词管理管理器【晴天 Sunny 周杰伦】");
    }
    void opensInEitherMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        DataBaseCorrelation::setSetting(Setting::Volume, 35);
        DataBaseCorrelation::setSetting(Setting::LrcSimilar, 70);
        MusicPlayer *p = open({ made(QStringLiteral("mp3.mp3")) }, 0, 0, mode);
        QVERIFY(p->formLoaded());
        QCOMPARE(p->windowTitle(), title);
        QCOMPARE(p->playMode, 0);
        QVERIFY(!p->mixer()->isPlaying());
        QCOMPARE(child<QGroupBox>(p, "groupBox_lyrics")->isVisible(), mode == 1);
        if (mode == 0)
            QCOMPARE(p->height(), 290);
        QCOMPARE(child<WrenSlider>(p, "slider_volume")->value(), 35);
        QCOMPARE(p->mixer()->getVolume(), 0.35);
        QCOMPARE(child<QSpinBox>(p, "spinBox_similarity")->value(), 70);
        QCOMPARE(child<WrenSlider>(p, "slider_progress")->maximum(), 1000);
        QCOMPARE(child<QComboBox>(p, "comboBox_musics")->itemText(0),
                 QStringLiteral("mp3.mp3:《晴天 Sunny》 周杰伦"));
        QCOMPARE(child<QToolButton>(p, "toolButton_loop")->menu()->actions().size(), 3);
    }

    void playPauseResumeStop()
    {
        MusicPlayer *p = open({ file(QStringLiteral("a.wav")) });
        QToolButton *start = child<QToolButton>(p, "toolButton_start");
        QCOMPARE(p->playMode, 1);
        QVERIFY(p->mixer()->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(p->position() > 300, 10000);
        QTRY_VERIFY(lcdSeconds(p) > 0.2);

        start->click();
        QCOMPARE(p->playMode, 2);
        QVERIFY(p->mixer()->isPaused());
        QVERIFY(p->lyricsBar()->isPaused());
        const double paused = p->position();
        QElapsedTimer t;
        t.start();
        QTRY_VERIFY(t.elapsed() > 300);
        QVERIFY(p->position() - paused < 100);

        start->click();
        QCOMPARE(p->playMode, 1);
        QVERIFY(!p->mixer()->isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(p->position() > paused + 200, 10000);

        child<QToolButton>(p, "toolButton_stop")->click();
        QCOMPARE(p->playMode, 0);
        QVERIFY(!p->mixer()->isPlaying());
        QCOMPARE(child<WrenSlider>(p, "slider_progress")->value(), 0);
        QCOMPARE(p->jumpLength, 0.0);
        QCOMPARE(p->currentTime, QStringLiteral("00:00.00"));
        QVERIFY(p->lyricsBar()->isPaused());

        // From a stop the music starts again at its beginning.
        start->click();
        QCOMPARE(p->playMode, 1);
        QVERIFY(p->position() < 1000);
    }

    void nextAndPrevious_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("loop");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("expected"); // empty: stays stopped on the same music
        QTest::addColumn<QString>("message");
        const QStringList ab { QStringLiteral("a"), QStringLiteral("b") };
        const QStringList abc { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
        const QString endText = QStringLiteral("所有音乐均已播放完！！！");
        const QString firstText = QStringLiteral("当前已是第一首音乐！！！");
        QTest::newRow("next in the middle") << abc << 1 << 0 << true << "c" << QString();
        QTest::newRow("next on the last, no loop") << ab << 1 << 0 << true << QString() << endText;
        QTest::newRow("next on the last, loop list") << ab << 1 << 1 << true << "a" << QString();
        QTest::newRow("next on the last, loop one") << ab << 1 << 2 << true << "b" << QString();
        QTest::newRow("next button, loop one") << abc << 0 << 2 << true << "b" << QString();
        QTest::newRow("previous on the first, no loop")
            << ab << 0 << 0 << false << QString() << firstText;
        QTest::newRow("previous on the first, loop list")
            << abc << 0 << 1 << false << "c" << QString();
        QTest::newRow("previous on the first, loop one")
            << abc << 0 << 2 << false << "c" << QString();
        QTest::newRow("previous in the middle") << abc << 2 << 0 << false << "b" << QString();
        QTest::newRow("repeated entry: its first position counts")
            << QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a") } << 2
            << 0 << true << "b" << QString();
    }
    void nextAndPrevious()
    {
        QFETCH(QStringList, list);
        QFETCH(int, start);
        QFETCH(int, loop);
        QFETCH(bool, next);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        QStringList paths;
        for (const QString &name : std::as_const(list))
            paths << file(name + QStringLiteral(".wav"));
        MusicPlayer *p = open(paths, 1, start);
        QSignalSpy messages(p, &MusicPlayer::message);
        child<QToolButton>(p, "toolButton_loop")->menu()->actions().at(loop)->trigger();
        QCOMPARE(p->loopMode, loop);
        const QString before = p->currentMusic;
        child<QToolButton>(p, next ? "toolButton_next" : "toolButton_pervious")->click();
        if (expected.isEmpty()) {
            QCOMPARE(p->playMode, 0);
            QCOMPARE(p->currentMusic, before);
            QVERIFY(!p->mixer()->isPlaying());
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.first().first().toString(), message);
        } else {
            QCOMPARE(p->currentMusic, file(expected + QStringLiteral(".wav")));
            QCOMPARE(p->playMode, 1);
            QVERIFY(p->mixer()->isPlaying());
            QCOMPARE(p->mixer()->loadedPath(), p->currentMusic);
            QCOMPARE(messages.count(), 0);
        }
    }

    void automaticNextAtTheEnd_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("loop");
        QTest::addColumn<QStringList>("heard"); // musics started, restarts included
        QTest::addColumn<bool>("stops");
        const QString mp3 = QStringLiteral("mp3.mp3");
        const QString ogg = QStringLiteral("ogg.ogg");
        const QString wav = QStringLiteral("wav.wav");
        QTest::newRow("no loop: stops after the last")
            << QStringList { mp3, ogg } << 0 << 0 << QStringList { mp3, ogg } << true;
        QTest::newRow("loop list: the first follows the last")
            << QStringList { mp3, ogg } << 0 << 1 << QStringList { mp3, ogg, mp3 } << false;
        QTest::newRow("loop one: the middle music again")
            << QStringList { mp3, ogg, wav } << 1 << 2 << QStringList { ogg, ogg, ogg } << false;
    }
    void automaticNextAtTheEnd()
    {
        QFETCH(QStringList, list);
        QFETCH(int, start);
        QFETCH(int, loop);
        QFETCH(QStringList, heard);
        QFETCH(bool, stops);
        QStringList paths;
        for (const QString &name : std::as_const(list))
            paths << made(name);
        MusicPlayer *p = open(paths, 0, start);
        p->setLoopMode(loop);
        QSignalSpy messages(p, &MusicPlayer::message);

        // Every new start shows as a new music or as a position that went back.
        QStringList seen;
        double last = 0;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (p->playMode != 1)
                return;
            const double pos = p->position();
            const QString name = QFileInfo(p->currentMusic).fileName();
            if (seen.isEmpty() || seen.last() != name || pos + 150 < last)
                seen << name;
            last = pos;
        });
        watch.start();
        p->playMusic();
        QTRY_VERIFY2_WITH_TIMEOUT(seen.size() >= heard.size() || (stops && p->playMode == 0),
                                  qPrintable(seen.join(QLatin1Char(','))), 20000);
        if (stops) {
            QTRY_COMPARE_WITH_TIMEOUT(p->playMode, 0, 20000);
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.first().first().toString(),
                     QStringLiteral("所有音乐均已播放完！！！"));
            QCOMPARE(p->currentMusic, paths.last());
        }
        QCOMPARE(seen.mid(0, heard.size()), heard);
    }

    void seekByClickingTheProgress()
    {
        MusicPlayer *p = open({ file(QStringLiteral("long200.wav")) }, 1);
        QVERIFY(qAbs(p->musicLength - 200.0) < 0.01);
        p->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_lyrics"))
            ->setPlainText(QStringLiteral("[00:45.00]甲\n[00:55.00]乙\n[01:05.00]丙"));
        WrenSlider *slider = child<WrenSlider>(p, "slider_progress");
        QVERIFY(slider->width() > 100);
        const int x = slider->width() / 4;
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
        const double target = std::trunc(1000.0 * x / slider->width()) * 200 / 1000;
        QVERIFY(qAbs(target - 50) < 1);
        // WAV seeks land on whole seconds; the shown position follows the sound.
        const double landed = p->mixer()->decoderPosition();
        QVERIFY2(landed <= target + 0.1 && landed > target - 1,
                 qPrintable(QString::number(landed) + QLatin1Char(' ') + QString::number(target)));
        // Playback goes on in real time, so a loaded machine may show a
        // little more than the landing point, never less. The decoder reads
        // ahead of the sound, so by the time it is asked it may stand past
        // the landing point; the shown position is held to the earliest
        // landing point allowed above instead.
        const double earliest = target - 1;
        const double shown = p->position() / 1000;
        QVERIFY2(shown > earliest - 0.2 && shown < landed + 1.5,
                 qPrintable(QString::number(shown) + QLatin1Char(' ') + QString::number(landed)));
        const double lcd = lcdSeconds(p);
        QVERIFY2(lcd > earliest - 0.2 && lcd < landed + 1.5,
                 qPrintable(QString::number(lcd) + QLatin1Char(' ') + QString::number(landed)));
        QCOMPARE(p->lyricsBar()->shownLines().value(1), QStringLiteral("甲"));
        QCOMPARE(p->playMode, 1);
        // The position goes on from there.
        QTRY_VERIFY_WITH_TIMEOUT(p->position() / 1000 > target + 0.3, 10000);
        QTRY_VERIFY(qAbs(slider->value() - 1000 * p->position() / 1000 / 200) < 5);

        // Stopped, the progress cannot be moved and a click starts nothing.
        p->stopMusic();
        QVERIFY(!slider->isEnabled());
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
        QCOMPARE(slider->value(), 0);
        QCOMPARE(p->playMode, 0);
        QVERIFY(!p->mixer()->isPlaying());
    }

    void writingLyricsKeepsThePlayback_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<int>("state");
        for (const bool remove : { false, true }) {
            const char *what = remove ? "remove" : "write";
            QTest::addRow("%s while paused", what) << remove << 2;
            QTest::addRow("%s while stopped", what) << remove << 0;
            QTest::addRow("%s while playing", what) << remove << 1;
        }
    }
    void writingLyricsKeepsThePlayback()
    {
        QFETCH(bool, remove);
        QFETCH(int, state);
        const QString music = copyOf(file(QStringLiteral("long200.wav")), QStringLiteral("w.wav"));
        const QString lrc = QStringLiteral("[00:10.00]第一行\n[00:20.00]第二行");
        if (remove)
            QVERIFY(musicLyrics::saveLyrics(music, std::nullopt, lrc).value_or(false));
        MusicPlayer *p = open({ music }, 1, 0, 1);
        QCOMPARE(p->playMode, 1);
        p->setProgress(415); // 1:23
        if (state == 2)
            p->playMusic();
        else if (state == 0)
            p->stopMusic();
        QCOMPARE(p->playMode, state);
        const double before = p->position();
        // While playing, the music goes on during the save: it may advance by
        // the time the save took, but must neither restart nor jump.
        QElapsedTimer saving;
        saving.start();

        QPlainTextEdit *editor = child<QPlainTextEdit>(p, "plainTextEdit_lyrics");
        if (remove) {
            QCOMPARE(editor->toPlainText(), lrc);
            Dialogs::answer(int(QMessageBox::Ok));
            p->clearMusicLyrics();
            QVERIFY2(wasAsked(QStringLiteral("information"), QStringLiteral("清除歌词"),
                              QStringLiteral("已成功清除当前音乐的内嵌歌词！\n") + kAd),
                     qPrintable(askedList()));
            QCOMPARE(editor->toPlainText(), QString());
            const EmbeddedLyrics left = musicLyrics::getLyrics(music);
            QVERIFY(!left.synced.has_value() || left.synced->isEmpty());
            QVERIFY(!left.unsynced.has_value() || left.unsynced->isEmpty());
        } else {
            editor->setPlainText(lrc);
            QVERIFY(p->isSave);
            p->saveMusicLyrics();
            QVERIFY2(wasAsked(QStringLiteral("information"), QStringLiteral("写入歌词"),
                              QStringLiteral("歌词保存成功！\n") + kAd),
                     qPrintable(askedList()));
            QCOMPARE(musicLyrics::getLyrics(music).unsynced.value_or(QString()), lrc);
        }
        QVERIFY(!p->isSave);
        QCOMPARE(p->playMode, state);
        if (state == 0) {
            QVERIFY(!p->mixer()->isPlaying());
            return;
        }
        QVERIFY(p->mixer()->isPlaying());
        QCOMPARE(p->mixer()->isPaused(), state == 2);
        const double played = state == 1 ? double(saving.elapsed()) : 0.0;
        const double decoded = p->mixer()->decoderPosition() * 1000 - before;
        QVERIFY2(decoded > -500 && decoded < played + 500,
                 qPrintable(QString::number(p->mixer()->decoderPosition())));
        const double shown = p->position() - before;
        QVERIFY(shown > -500 && shown < played + 500);
        QVERIFY(qAbs(before - 83000) < 500);
    }

    // Writing or clearing the lyrics of a file that cannot be written leaves
    // the file as it was, keeps the edited text, and says why.
    void failedLyricsWriteSaysWhy()
    {
        const QString music = copyOf(made(QStringLiteral("mp3.mp3")), QStringLiteral("ro.mp3"));
        QVERIFY(musicLyrics::saveLyrics(music, std::nullopt, QStringLiteral("[00:01.00]旧"))
                    .value_or(false));
        QVERIFY(QFile::setPermissions(music, QFile::ReadOwner | QFile::ReadOther));
        QFile f(music);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        MusicPlayer *p = open({ music }, 0, 0, 1);
        const QString text = QStringLiteral("[00:01.00]新的一行");
        child<QPlainTextEdit>(p, "plainTextEdit_lyrics")->setPlainText(text);
        p->saveMusicLyrics();
        QVERIFY2(wasAsked(QStringLiteral("warning"), QStringLiteral("写入歌词"),
                          QStringLiteral("歌词保存失败！\n文件只读\n") + kAd),
                 qPrintable(askedList()));
        QVERIFY(p->isSave);
        Dialogs::answer(int(QMessageBox::Ok));
        p->clearMusicLyrics();
        QVERIFY2(wasAsked(QStringLiteral("warning"), QStringLiteral("清除歌词"),
                          QStringLiteral("清除当前音乐的内嵌歌词失败！\n文件只读\n") + kAd),
                 qPrintable(askedList()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void writingUntaggedLinesAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("no") << int(QMessageBox::No) << false;
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    }
    void writingUntaggedLinesAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, written);
        const QString music = copyOf(made(QStringLiteral("mp3.mp3")), QStringLiteral("q.mp3"));
        MusicPlayer *p = open({ music }, 0, 0, 1);
        const QString text = QStringLiteral("[00:01.00]有标签\n没有标签的一行");
        child<QPlainTextEdit>(p, "plainTextEdit_lyrics")->setPlainText(text);
        Dialogs::answer(answer);
        p->saveMusicLyrics();
        QVERIFY(wasAsked(QStringLiteral("question"), QStringLiteral("写入歌词"),
                         QStringLiteral("当前歌词仍存在无标签内容，是否仍继续写入音乐？\n") + kAd));
        const EmbeddedLyrics stored = musicLyrics::getLyrics(music);
        QCOMPARE(stored.unsynced.value_or(QString()), written ? text : QString());
        QCOMPARE(p->isSave, !written);
    }

    void embeddedLyricsAreShown_data()
    {
        QTest::addColumn<QString>("synced");
        QTest::addColumn<QString>("unsynced");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("barLines"); // empty: timed lines
        const QString five = QStringLiteral("一\n二\n三\n四\n五");
        const QString lrc = QStringLiteral("[00:01.00]第一行\n[00:03.00]第二行");
        QTest::newRow("plain text of five lines")
            << QString() << five << five << 0
            << QStringList { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三") };
        QTest::newRow("one plain line")
            << QString() << QStringLiteral("只有一行") << QStringLiteral("只有一行") << 0
            << QStringList { QStringLiteral("只有一行"), QString(), QString() };
        QTest::newRow("unsynchronised wins")
            << lrc << five << five << 0
            << QStringList { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三") };
        QTest::newRow("synchronised only") << lrc << QString() << lrc << 1 << QStringList();
        QTest::newRow("none") << QString() << QString() << QString() << 0
                              << QStringList { QString(), QString(), QString() };
    }
    void embeddedLyricsAreShown()
    {
        QFETCH(QString, synced);
        QFETCH(QString, unsynced);
        QFETCH(QString, shown);
        QFETCH(int, type);
        QFETCH(QStringList, barLines);
        const QString music = copyOf(made(QStringLiteral("mp3.mp3")), QStringLiteral("e.mp3"));
        if (!synced.isEmpty() || !unsynced.isEmpty())
            QVERIFY(musicLyrics::saveLyrics(music, synced.isEmpty() ? OptText() : OptText(synced),
                                            unsynced.isEmpty() ? OptText() : OptText(unsynced))
                        .value_or(false));
        const QString bare = copyOf(made(QStringLiteral("ogg.ogg")), QStringLiteral("bare.ogg"));
        MusicPlayer *p = open({ music, bare }, 0, 0, 1);
        QPlainTextEdit *editor = child<QPlainTextEdit>(p, "plainTextEdit_lyrics");
        QCOMPARE(editor->toPlainText(), shown);
        QCOMPARE(p->currentLyriceType, type);
        QVERIFY(!p->isSave);
        if (barLines.isEmpty()) {
            QCOMPARE(
                p->lyricsBar()->shownLines(),
                QStringList({ QString(), QStringLiteral("第一行"), QStringLiteral("第二行") }));
        } else {
            QCOMPARE(p->lyricsBar()->currentLine(), -1);
            QCOMPARE(p->lyricsBar()->shownLines(), barLines);
        }
        // A music without embedded lyrics empties the editor.
        p->playNext();
        QCOMPARE(p->currentMusic, bare);
        QCOMPARE(editor->toPlainText(), QString());
        QVERIFY(!p->isSave);
    }

    void localSearchCommand_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("found"); // relative to the program folder
        QTest::newRow("depth first, in name order")
            << "tree" << QStringLiteral("tree/a/deep/周杰伦 - 晴天 Sunny.lrc");
        QTest::newRow("nothing matches") << "tree/y" << QString();
        QTest::newRow("cancelled") << QString() << QString();
    }
    void localSearchCommand()
    {
        QFETCH(QString, answer);
        QFETCH(QString, found);
        TestEnv &env = *m_env;
        bool ok = false;
        const QString lrc
            = QStringLiteral("[ti:晴天]\n[00:01.00]故事的小黄花\n[00:05.00]从出生那年就飘着\n"
                             "[00:09.00]童年的荡秋千\n[00:13.00]随记忆一直晃到现在");
        const QByteArray gbk = TextCodec::encode(lrc, QStringLiteral("GBK"), &ok);
        QVERIFY(ok);
        // The music's tags are "晴天 Sunny" by "周杰伦"; its file name says nothing.
        env.writeFile(QStringLiteral("tree/a/deep/周杰伦 - 晴天 Sunny.lrc"), gbk);
        env.writeFile(QStringLiteral("tree/a/deep/周杰伦 - 晴天 Sunny.txt"), "not lyrics");
        env.writeFile(QStringLiteral("tree/b.lrc"), "[00:01.00]other");
        env.writeFile(QStringLiteral("tree/y/Other.lrc"), "[00:01.00]x");
        env.writeFile(QStringLiteral("tree/z/周杰伦-晴天 Sunny.lrc"), "[00:01.00]later");
        const QString music = copyOf(made(QStringLiteral("mp3.mp3")), QStringLiteral("track.mp3"));
        MusicPlayer *p = open({ music }, 0, 0, 1);
        QPlainTextEdit *editor = child<QPlainTextEdit>(p, "plainTextEdit_lyrics");
        Dialogs::answer(answer.isEmpty() ? QString() : env.file(answer));
        p->searchLocalLyrics();
        const QString notFound
            = QStringLiteral("未能在指定位置搜索到歌词，请修改设置后重试！\n") + kAd;
        if (answer.isEmpty()) {
            QCOMPARE(Dialogs::asked().size(), 1); // the folder dialog only
            QCOMPARE(editor->toPlainText(), QString());
            QVERIFY(!p->isSave);
        } else if (found.isEmpty()) {
            QVERIFY2(
                wasAsked(QStringLiteral("information"), QStringLiteral("本地搜索歌词"), notFound),
                qPrintable(askedList()));
            QCOMPARE(editor->toPlainText(), QString());
        } else {
            QVERIFY2(wasAsked(QStringLiteral("information"), QStringLiteral("本地搜索歌词"),
                              QStringLiteral("已成功匹配到歌词：") + env.file(found)
                                  + QStringLiteral("！\n") + kAd),
                     qPrintable(askedList()));
            QCOMPARE(editor->toPlainText(), lrc);
            QVERIFY(p->isSave);
        }
    }

    // A search over many folders shows the progress window; stopping it
    // there ends the search without a result and without a message.
    void localSearchShowsProgressAndStops_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("run to the end") << false;
        QTest::newRow("stopped") << true;
    }
    void localSearchShowsProgressAndStops()
    {
        QFETCH(bool, stop);
        TestEnv &env = *m_env;
        const QString root = QStringLiteral("many%1/").arg(stop ? 1 : 0);
        for (int i = 0; i < 3 * MusicPlayer::INT_SEARCH_PROGRESS_AFTER; ++i)
            env.writeFile(root + QStringLiteral("d%1/x/none.lrc").arg(i, 3, 10, QLatin1Char('0')),
                          "[00:01.00]x");
        env.writeFile(root + QStringLiteral("z/周杰伦 - 晴天 Sunny.lrc"), "[00:01.00]晴天");
        const QString music = copyOf(made(QStringLiteral("mp3.mp3")), QStringLiteral("track.mp3"));
        MusicPlayer *p = open({ music }, 0, 0, 1);
        QPlainTextEdit *editor = child<QPlainTextEdit>(p, "plainTextEdit_lyrics");
        Dialogs::answer(env.file(root));
        Dialogs::answer(QMessageBox::Yes); // "确定要中断操作吗？"
        int shownValue = -1;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *w = qobject_cast<ProgressWindow *>(top);
                if (!w || !w->isVisible() || !w->isRunning)
                    continue;
                shownValue = w->value();
                if (stop && w->value() >= 5)
                    w->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
            }
        });
        watch.start(0);
        p->searchLocalLyrics();
        watch.stop();
        QVERIFY2(shownValue >= 0, "the progress window never showed");
        if (stop) {
            QVERIFY(
                !wasAsked(QStringLiteral("information"), QStringLiteral("本地搜索歌词"),
                          QStringLiteral("未能在指定位置搜索到歌词，请修改设置后重试！\n") + kAd));
            QCOMPARE(editor->toPlainText(), QString());
            QVERIFY(!p->isSave);
        } else {
            QCOMPARE(editor->toPlainText(), QStringLiteral("[00:01.00]晴天"));
            QVERIFY(p->isSave);
        }
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!(qobject_cast<ProgressWindow *>(top) && top->isVisible()));
    }

    // The volume slider has room for its handle to move along the groove.
    void volumeSliderHasRoom()
    {
        MusicPlayer *p = open({}, 0, 0, 0);
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p));
        auto *slider = child<QSlider>(p, "slider_volume");
        QVERIFY2(slider->height() >= MusicPlayer::INT_VOLUME_SLIDER_HEIGHT,
                 qPrintable(QString::number(slider->height())));
        QVERIFY(slider->styleSheet().contains(QStringLiteral("QSlider::groove:vertical")));
    }

    void openAndPasteLyrics_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("input"); // the file to answer, or the clipboard text
        QTest::addColumn<QString>("text"); // the editor afterwards
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message"); // "%1": the answered file
        const QString lyr = QStringLiteral("[00:01.00]打开的歌词");
        QTest::newRow("open") << false << "l.txt" << lyr << "information"
                              << "加载指定歌词" << QStringLiteral("已成功加载歌词：%1\n") + kAd;
        QTest::newRow("open a file that cannot be read")
            << false << "missing.lrc" << QString() << "warning"
            << "加载指定歌词" << QStringLiteral("歌词文件“%1”无法读取！\n") + kAd;
        QTest::newRow("open cancelled")
            << false << QString() << QString() << QString() << QString() << QString();
        QTest::newRow("paste") << true << "粘贴的歌词"
                               << "粘贴的歌词" << QString() << QString() << QString();
        QTest::newRow("paste nothing") << true << QString() << QString() << "information"
                                       << "粘贴歌词"
                                       << "当前剪贴板中无文本数据！";
    }
    void openAndPasteLyrics()
    {
        QFETCH(bool, paste);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, message);
        TestEnv &env = *m_env;
        env.writeFile(QStringLiteral("l.txt"), QStringLiteral("[00:01.00]打开的歌词").toUtf8());
        MusicPlayer *p = open({ made(QStringLiteral("mp3.mp3")) }, 0, 0, 1);
        const QString answered = input.isEmpty() ? QString() : env.file(input);
        if (paste) {
            QGuiApplication::clipboard()->setText(input);
            p->pasteLyrics();
        } else {
            Dialogs::answer(answered);
            p->openLyricsFile();
        }
        QCOMPARE(child<QPlainTextEdit>(p, "plainTextEdit_lyrics")->toPlainText(), text);
        QCOMPARE(p->isSave, !text.isEmpty());
        if (kind.isEmpty())
            QCOMPARE(Dialogs::asked().size(), paste ? 0 : 1); // only the file dialog
        else
            QVERIFY2(
                wasAsked(kind, title,
                         message.contains(QLatin1String("%1")) ? message.arg(answered) : message),
                qPrintable(askedList()));
    }

    void undecodableMusicWarns_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("text"); // "%1": the music
        const QString cannot
            = QStringLiteral("音乐“%1”无法播放（格式不受支持或文件已损坏），请尝试播放其他音乐！");
        QTest::newRow("wma") << QStringList { QStringLiteral("made/wma.wma") } << cannot;
        QTest::newRow("m4a") << QStringList { QStringLiteral("made/m4a.m4a") } << cannot;
        QTest::newRow("noise named mp3") << QStringList { QStringLiteral("noise.mp3") } << cannot;
        QTest::newRow("missing") << QStringList { QStringLiteral("gone.mp3") }
                                 << QStringLiteral("音乐“%1”路径出错，请尝试播放其他音乐！");
        QTest::newRow("reached by the automatic next")
            << QStringList { QStringLiteral("made/mp3.mp3"), QStringLiteral("made/wma.wma") }
            << cannot;
    }
    void undecodableMusicWarns()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, text);
        QStringList paths;
        for (const QString &name : std::as_const(list))
            paths << file(name);
        MusicPlayer *p = open(paths);
        QTRY_VERIFY_WITH_TIMEOUT(p->currentMusic == paths.last() && p->playMode == 0, 15000);
        QVERIFY2(wasAsked(QStringLiteral("warning"), QStringLiteral("音乐播放器"),
                          text.arg(paths.last())),
                 qPrintable(askedList()));
        QVERIFY(!p->mixer()->isPlaying());
        // The player still plays what it can.
        p->setPlayMusicTask({ file(QStringLiteral("a.wav")) });
        QCOMPARE(p->playMode, 1);
        QVERIFY(p->mixer()->isPlaying());
    }

    void muteRestoresTheVolumeFromBefore()
    {
        DataBaseCorrelation::setSetting(Setting::Volume, 60);
        MusicPlayer *p = open({ file(QStringLiteral("a.wav")) });
        QToolButton *mute = child<QToolButton>(p, "toolButton_mute");
        mute->click();
        QVERIFY(p->isMute);
        QCOMPARE(p->mixer()->getVolume(), 0.0);
        WrenSlider *volume = child<WrenSlider>(p, "slider_volume");
        QTest::mouseClick(volume, Qt::LeftButton, {},
                          QPoint(volume->width() / 2, volume->height() / 2));
        QVERIFY(volume->value() != 60);
        QCOMPARE(p->mixer()->getVolume(), volume->value() / 100.0);
        mute->click();
        QVERIFY(!p->isMute);
        QCOMPARE(p->mixer()->getVolume(), 0.6);
    }

    void closingAsksSavesSettingsAndTellsTheOwner_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("save") << int(QMessageBox::Yes) << true;
        QTest::newRow("do not save") << int(QMessageBox::No) << false;
    }
    void closingAsksSavesSettingsAndTellsTheOwner()
    {
        QFETCH(int, answer);
        QFETCH(bool, written);
        const QString music = copyOf(made(QStringLiteral("mp3.mp3")), QStringLiteral("c.mp3"));
        MusicPlayer *p = open({ music }, 1, 0, 1);
        child<WrenSlider>(p, "slider_volume")->setValue(42);
        child<QSpinBox>(p, "spinBox_similarity")->setValue(77);
        child<QPlainTextEdit>(p, "plainTextEdit_lyrics")->setPlainText(QStringLiteral("新的歌词"));
        Dialogs::answer(answer);
        QVERIFY(p->close());
        QVERIFY(wasAsked(QStringLiteral("question"), QStringLiteral("保存歌词"),
                         QStringLiteral("当前歌词已修改，是否要保存写入音乐？")));
        QCOMPARE(musicLyrics::getLyrics(music).unsynced.value_or(QString()),
                 written ? QStringLiteral("新的歌词") : QString());
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Volume), 42);
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::LrcSimilar), 77);
        QCOMPARE(m_master->closed, 1);
        QCOMPARE(AudioMixer::startedCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_player.isNull());
    }

    void overlappingWindowsKeepTheSound()
    {
        MusicPlayer *player = open({ file(QStringLiteral("a.wav")) });
        QPointer<MusicPlayer> manager
            = new MusicPlayer(m_master, { file(QStringLiteral("b.wav")) }, 0, 0, 1);
        QCOMPARE(AudioMixer::startedCount(), 2);
        manager->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(manager.isNull());
        QVERIFY(AudioMixer::deviceOpen());
        QVERIFY(player->mixer()->isPlaying());
        const double at = player->position();
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > at + 200, 10000);

        // A second window that plays takes the sound; the first stops cleanly.
        QPointer<MusicPlayer> other
            = new MusicPlayer(m_master, { file(QStringLiteral("b.wav")) }, 1, 0, 1);
        QCOMPARE(other->playMode, 1);
        QCOMPARE(player->playMode, 0);
        QVERIFY(!player->mixer()->isPlaying());
        QVERIFY(other->mixer()->isPlaying());
        other->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        player->playMusic();
        QCOMPARE(player->playMode, 1);
        QVERIFY(player->mixer()->isPlaying());
    }

    void mainWindowHandOff()
    {
        MainWindow w;
        QVERIFY(w.formLoaded());
        w.setMusicTask_Player({ file(QStringLiteral("a.wav")) });
        QPointer<MusicPlayer> first = w.musicPlayer;
        QVERIFY(first);
        QCOMPARE(first->playMode, 1);
        QVERIFY(first->isVisible());

        // An open player takes the new list.
        const QStringList list { file(QStringLiteral("b.wav")), file(QStringLiteral("c.wav")) };
        w.setMusicTask_Player(list, 1, 1);
        QCOMPARE(w.musicPlayer.data(), first.data());
        QCOMPARE(first->musics, list);
        QCOMPARE(first->currentMusic, list.at(1));
        QCOMPARE(child<QComboBox>(first, "comboBox_musics")->currentIndex(), 1);

        // Its notices reach the status bar.
        first->playNext();
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("所有音乐均已播放完！！！"));

        w.setMusicTask_Player(list, 0, 0);
        QCOMPARE(first->playMode, 0);
        QCOMPARE(first->currentMusic, list.at(0));

        first->close();
        QVERIFY(w.musicPlayer.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w.setMusicTask_Player({ file(QStringLiteral("a.wav")) });
        QVERIFY(w.musicPlayer);
        QVERIFY(w.musicPlayer.data() != first.data());
        w.musicPlayer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void playCommandOfTheTree_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<int>("musics"); // 0: nothing to play
        QTest::newRow("entries, a missing one included")
            << QByteArray("a.wav\r\ngone.wav\r\nb.wav\r\n") << 3;
        QTest::newRow("no entries") << QByteArray("#EXTM3U\r\n") << 0;
    }
    void playCommandOfTheTree()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(int, musics);
        TestEnv &env = *m_env;
        const QString path = env.writeFile(QStringLiteral("list/p.m3u"), playlist);
        QVERIFY(QFile::copy(file(QStringLiteral("a.wav")), env.file(QStringLiteral("list/a.wav"))));
        QVERIFY(QFile::copy(file(QStringLiteral("b.wav")), env.file(QStringLiteral("list/b.wav"))));
        MainWindow w;
        QVERIFY(w.formLoaded());
        auto *item = new QTreeWidgetItem(QStringList { QStringLiteral("p.m3u") });
        item->setData(0, Qt::UserRole, path);
        item->setData(2, Qt::UserRole, SystemConstant::INT_ITEM_TYPE_PLAYLIST);
        w.treeWidget()->addTopLevelItem(item);
        w.treeWidget()->setCurrentItem(item);
        QVERIFY(w.hasCommand(MainWindow::Command::PlayPlaylist));
        w.runCommand(MainWindow::Command::PlayPlaylist);
        if (musics == 0) {
            QVERIFY(w.musicPlayer.isNull());
            QCOMPARE(w.statusBar()->currentMessage(),
                     QStringLiteral("当前播放列表中未发现有音乐！"));
            return;
        }
        QVERIFY(w.musicPlayer);
        QCOMPARE(w.musicPlayer->musics.size(), musics);
        QCOMPARE(QFileInfo(w.musicPlayer->currentMusic).fileName(), QStringLiteral("a.wav"));
        QCOMPARE(w.musicPlayer->playMode, 1);
        w.musicPlayer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestMusicPlayer)
#include "tst_musicplayer.moc"
