// SPDX-License-Identifier: GPL-3.0-or-later
// The local lyrics search: which file names fit a music, and the walk below
// a chosen folder with its progress and its stop.
#include "locallyrics.h"
#include "testenv.h"

#include <QDir>
#include <QtTest>

class TestLocalLyrics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lyricsFileMatch_data()
    {
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("match");
        const QString track = QStringLiteral("/m/track 01.mp3");
        const QString T = QStringLiteral("Title");
        const QString S = QStringLiteral("Singer");
        QTest::newRow("the music's file name") << "/l/晴天.lrc"
                                               << "/m/晴天.mp3" << T << S << 0.9 << true;
        QTest::newRow("singer - title")
            << "/l/Singer - Title.lrc" << track << T << S << 0.9 << true;
        QTest::newRow("title_singer") << "/l/Title_Singer.lrc" << track << T << S << 0.9 << true;
        QTest::newRow("artist must be equal")
            << "/l/Singe - Title.lrc" << track << T << S << 0.5 << false;
        QTest::newRow("similar title, low threshold")
            << "/l/Singer - Titl.lrc" << track << T << S << 0.8 << true;
        QTest::newRow("similar title, high threshold")
            << "/l/Singer - Titl.lrc" << track << T << S << 0.9 << false;
        QTest::newRow("one part: title") << "/l/Title.lrc" << track << T << S << 0.9 << true;
        QTest::newRow("one part: artist and title")
            << "/l/SingerTitle.lrc" << track << T << S << 0.9 << true;
        QTest::newRow("one part: title and artist")
            << "/l/TitleSinger.lrc" << track << T << S << 0.9 << true;
        QTest::newRow("unrelated") << "/l/Other.lrc" << track << T << S << 0.9 << false;
        // A space inside the artist or the title: " - " is the split.
        QTest::newRow("artist with a space") << "/l/Ogg Artist - Fourth.lrc" << track << "Fourth"
                                             << "Ogg Artist" << 0.9 << true;
        QTest::newRow("title with a space, reversed")
            << "/l/Fourth Song - Singer.lrc" << track << "Fourth Song" << S << 0.9 << true;
        QTest::newRow("both with spaces") << "/l/周 杰伦 - 晴天 Sunny.lrc" << track << "晴天 Sunny"
                                          << "周 杰伦" << 0.9 << true;
        QTest::newRow("wrong artist with a space")
            << "/l/Ogg Artist - Fourth.lrc" << track << "Fourth"
            << "Ogg Artists" << 0.9 << false;
        QTest::newRow("no \" - \": the first other separator")
            << "/l/Ogg-Fourth Song.lrc" << track << "Fourth Song"
            << "Ogg" << 0.9 << true;
    }
    void lyricsFileMatch()
    {
        QFETCH(QString, lyrics);
        QFETCH(QString, music);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(double, threshold);
        QFETCH(bool, match);
        QCOMPARE(LocalLyrics::isLyricsMatch(lyrics, music, title, artist, threshold), match);
    }

    // Every folder entered is reported, the top-level entries counted; a
    // false answer stops the walk at once, before the file it would find.
    void walkReportsAndStops_data()
    {
        QTest::addColumn<int>("stopAt"); // folders to allow, -1 for all
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("whole walk") << -1 << "tree/f9/x/Ogg Artist - Fourth.lrc" << false;
        QTest::newRow("stopped early") << 5 << QString() << true;
        QTest::newRow("stopped at the start") << 0 << QString() << true;
    }
    void walkReportsAndStops()
    {
        QFETCH(int, stopAt);
        QFETCH(QString, found);
        QFETCH(bool, cancelled);
        TestEnv env;
        for (int i = 0; i < 9; ++i)
            env.writeFile(QStringLiteral("tree/f%1/x/other %1.lrc").arg(i), "[00:01.00]x");
        env.writeFile(QStringLiteral("tree/f9/x/Ogg Artist - Fourth.lrc"), "[00:01.00]x");
        env.writeFile(QStringLiteral("tree/a.lrc"), "[00:01.00]x");
        QStringList entered;
        QList<int> done;
        int total = -1;
        const LocalLyrics::Result r = LocalLyrics::findLocalLyrics(
            env.file(QStringLiteral("tree")), QStringLiteral("/m/track.mp3"),
            QStringLiteral("Fourth"), QStringLiteral("Ogg Artist"), 0.9,
            [&](const QString &dir, int d, int t) {
                if (stopAt >= 0 && entered.size() >= stopAt)
                    return false;
                entered << QDir(env.file(QStringLiteral("tree"))).relativeFilePath(dir);
                done << d;
                total = t;
                return true;
            });
        QCOMPARE(r.path, found.isEmpty() ? QString() : env.file(found));
        QCOMPARE(r.cancelled, cancelled);
        if (stopAt < 0) {
            QCOMPARE(entered.size(), 1 + 2 * 10); // the tree, f0..f9 and their x
            QCOMPARE(entered.value(1), QStringLiteral("f0"));
            QCOMPARE(total, 11); // a.lrc and ten folders
            QCOMPARE(done.last(), 10); // f9 is the last entry: all before it done
        } else {
            QCOMPARE(entered.size(), stopAt);
        }
    }
};

QTEST_MAIN(TestLocalLyrics)
#include "tst_locallyrics.moc"
