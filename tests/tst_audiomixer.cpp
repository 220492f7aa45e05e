// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide mixer wrapper: the shared device stays open while any
// handle holds it, one handle owns the music channel, the natural end is
// reported (and a stop is not), the position follows the mixed sound, and
// a file the mixer cannot decode is refused without a crash.
#include "audiomixer.h"
#include "fixtures.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <SDL_mixer.h>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

} // namespace

class TestAudioMixer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_long;

    QString made(const QString &name) const
    {
        return m_dir.filePath(QStringLiteral("made/") + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(qgetenv("SDL_AUDIODRIVER"), QByteArray("dummy"));
        m_long = Fixtures::writeSilentWav(m_dir.filePath(QStringLiteral("long.wav")), 60);
        QVERIFY(!m_long.isEmpty());
        QVERIFY2(QFileInfo(kPython).isExecutable(), "the fixtures need /usr/bin/python3");
        QVERIFY(Fixtures::makeMusic(m_dir.filePath(QStringLiteral("made")),
                                    QStringLiteral("mp3,ogg,flac,wav,wma,m4a"), false, 0.4));
        QFile bad(m_dir.filePath(QStringLiteral("noise.mp3")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'x'));
    }

    void deviceStaysOpenWhileAnyHandleHoldsIt()
    {
        AudioMixer a;
        AudioMixer b;
        QVERIFY(a.start());
        QVERIFY(b.start());
        QVERIFY(a.start()); // a second start of one handle does not count twice
        QCOMPARE(AudioMixer::startedCount(), 2);
        QVERIFY(a.load(m_long));
        QVERIFY(a.play());
        // The other window closes: the sound of the first goes on.
        b.shutdown();
        QVERIFY(AudioMixer::deviceOpen());
        QVERIFY(a.isPlaying());
        const qint64 before = a.getPos();
        QTRY_VERIFY_WITH_TIMEOUT(a.getPos() > before + 100, 10000);
        a.shutdown();
        QCOMPARE(AudioMixer::startedCount(), 0);
        QVERIFY(!AudioMixer::deviceOpen());
        // Started again after everything closed, the device opens anew.
        QVERIFY(b.start());
        QVERIFY(b.load(m_long));
        QVERIFY(b.play());
        QTRY_VERIFY_WITH_TIMEOUT(b.getPos() > 50, 10000);
    }

    void onlyTheOwnerControlsTheMusic()
    {
        AudioMixer a;
        AudioMixer b;
        QSignalSpy lostA(&a, &AudioMixer::lostMusic);
        QVERIFY(a.load(m_long));
        QVERIFY(b.load(made(QStringLiteral("wav.wav"))));
        QVERIFY(a.play());
        QVERIFY(a.ownsMusic());
        // b only loaded: stopping, pausing or unloading it leaves a alone.
        b.stop();
        b.pause();
        b.unload();
        QVERIFY(a.isPlaying());
        QVERIFY(!a.isPaused());
        QVERIFY(b.load(m_long));
        QVERIFY(b.play());
        QCOMPARE(lostA.count(), 1);
        QVERIFY(!a.ownsMusic());
        QVERIFY(!a.isPlaying());
        QCOMPARE(a.getPos(), qint64(-1));
        a.stop();
        a.shutdown();
        QVERIFY(b.isPlaying());
    }

    void naturalEndIsReportedStopIsNot_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp3") << QStringLiteral("mp3.mp3");
        QTest::newRow("ogg") << QStringLiteral("ogg.ogg");
        QTest::newRow("flac") << QStringLiteral("flac.flac");
        QTest::newRow("wav") << QStringLiteral("wav.wav");
    }
    void naturalEndIsReportedStopIsNot()
    {
        QFETCH(QString, file);
        AudioMixer a;
        QSignalSpy finished(&a, &AudioMixer::finished);
        QVERIFY(a.load(m_long));
        QVERIFY(a.play());
        a.stop();
        QVERIFY(!a.isPlaying());
        QVERIFY(a.load(m_long));
        QVERIFY(a.play());
        a.unload();
        QVERIFY(a.load(made(file)));
        QVERIFY(a.play());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QVERIFY(!a.isPlaying());
        // The whole music was mixed: about 0.4 s.
        QVERIFY2(a.getPos() >= 300 && a.getPos() < 1500, qPrintable(QString::number(a.getPos())));
    }

    void positionLeavesOutThePause()
    {
        AudioMixer a;
        QVERIFY(a.load(m_long));
        QCOMPARE(a.getPos(), qint64(-1));
        QVERIFY(a.play());
        QTRY_VERIFY_WITH_TIMEOUT(a.getPos() > 200, 10000);
        a.pause();
        QVERIFY(a.isPaused());
        const qint64 paused = a.getPos();
        QElapsedTimer t;
        t.start();
        QTRY_VERIFY(t.elapsed() > 400);
        // One buffer may still be in flight when the pause comes.
        QVERIFY(a.getPos() - paused < 100);
        const qint64 resumedFrom = a.getPos();
        a.resume();
        QTRY_VERIFY_WITH_TIMEOUT(a.getPos() > resumedFrom + 200, 10000);
        // Seeking moves the decoder but not the count since the start.
        const qint64 beforeSeek = a.getPos();
        QVERIFY(a.setPos(40.0));
        QVERIFY(a.getPos() >= beforeSeek && a.getPos() < beforeSeek + 1000);
        QVERIFY(a.decoderPosition() >= 39.9);
        QVERIFY(a.play(30.0));
        QVERIFY(qAbs(a.decoderPosition() - 30.0) < 0.5);
        QVERIFY(a.getPos() < 500);
    }

    void undecodableMusicIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("wma") << QStringLiteral("made/wma.wma");
        QTest::newRow("m4a") << QStringLiteral("made/m4a.m4a");
        QTest::newRow("noise named mp3") << QStringLiteral("noise.mp3");
        QTest::newRow("missing") << QStringLiteral("nothing.mp3");
    }
    void undecodableMusicIsRefused()
    {
        QFETCH(QString, file);
        AudioMixer a;
        QSignalSpy finished(&a, &AudioMixer::finished);
        QVERIFY(!a.load(m_dir.filePath(file)));
        QVERIFY(!a.lastError().isEmpty());
        QVERIFY(!a.isLoaded());
        QVERIFY(!a.play());
        QVERIFY(!a.isPlaying());
        QCOMPARE(a.getPos(), qint64(-1));
        // The handle still works for a music it can decode.
        QVERIFY(a.load(m_long));
        QVERIFY(a.play());
        QVERIFY(a.isPlaying());
        QCOMPARE(finished.count(), 0);
    }

    void volumeBelongsToTheHandle()
    {
        AudioMixer a;
        AudioMixer b;
        a.setVolume(0.25);
        b.setVolume(0.75);
        QVERIFY(a.load(m_long));
        QVERIFY(b.load(m_long));
        QVERIFY(a.play());
        QCOMPARE(Mix_VolumeMusic(-1), 32);
        QVERIFY(b.play());
        QCOMPARE(Mix_VolumeMusic(-1), 96);
        // Not the owner: the sound keeps the owner's volume.
        a.setVolume(0.1);
        QCOMPARE(Mix_VolumeMusic(-1), 96);
        b.setVolume(2.0);
        QCOMPARE(b.getVolume(), 1.0);
        QCOMPARE(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    }
};

QTEST_MAIN(TestAudioMixer)
#include "tst_audiomixer.moc"
