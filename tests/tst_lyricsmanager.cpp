// SPDX-License-Identifier: GPL-3.0-or-later
// The LRC model: plain-text test, parsing with offsets, multi-time rows,
// unfolding, time conversions, bad input and `lrc parse`.
#include "lyricsmanager.h"
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <unicode/ucnv.h>

namespace {

// Rows as "time|text", times as the map writes them.
QStringList rowTexts(const QList<LyricsRow> &rows)
{
    QStringList out;
    for (const LyricsRow &r : rows)
        out << r.timeText() + QLatin1Char('|') + r.text;
    return out;
}

QStringList tagTexts(const LyricsDataMap &map)
{
    QStringList out;
    for (const auto &t : map.tags)
        out << t.first + QLatin1Char('=') + t.second;
    return out;
}

const QString kExample = QStringLiteral("[ti:Sample]\n"
                                        "[offset:500]\n"
                                        "[00:01.00]First line\n"
                                        "[00:05.50][00:20.25]Chorus\n"
                                        "Words: someone\n"
                                        "[00:10.00]Second line\n");

} // namespace

class TestLyricsManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample()
    {
        LyricsManager lyrics(kExample);
        QVERIFY(!lyrics.isLyriesPlainText());
        QCOMPARE(lyrics.map().keys(), QStringList({ "ti", "offset", "lyrics_data", "not_tag" }));
        QCOMPARE(tagTexts(lyrics.map()), QStringList({ "ti=Sample", "offset=500" }));
        QCOMPARE(rowTexts(lyrics.data()),
                 QStringList({ "1.5|First line", "6.0;20.75|Chorus", "10.5|Second line" }));

        QCOMPARE(lyrics.expendLyrics_datas().rows.size(), 4);
        QCOMPARE(
            rowTexts(lyrics.data()),
            QStringList({ "1.5|First line", "6.0|Chorus", "10.5|Second line", "20.75|Chorus" }));
        QCOMPARE(lyrics.other(), QStringList({ "Words: someone" }));
    }

    void dataIsTheMapsOwnList()
    {
        LyricsManager lyrics(QStringLiteral("[00:01.00]a"));
        lyrics.data()[0].text = QStringLiteral("changed");
        QCOMPARE(lyrics.map().rows.first().text, QStringLiteral("changed"));
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QStringList>("other");
        QTest::newRow("empty") << QString() << true << QStringList();
        QTest::newRow("one char") << QStringLiteral("a") << true << QStringList({ "a" });
        QTest::newRow("two chars") << QStringLiteral("[]") << true << QStringList({ "[]" });
        QTest::newRow("brackets without colon") << QStringLiteral("Verse [x]\n\nChorus") << true
                                                << QStringList({ "Verse [x]", "", "Chorus" });
        QTest::newRow("colon outside brackets")
            << QStringLiteral("Words: someone\r\nMusic: other") << true
            << QStringList({ "Words: someone", "Music: other" });
        QTest::newRow("tag is not plain")
            << QStringLiteral("[ar:Singer]") << false << QStringList();
        QTest::newRow("time is not plain") << QStringLiteral("[00:01]x") << false << QStringList();
        QTest::newRow("chinese tag name")
            << QStringLiteral("[歌手:某人]") << false << QStringList();
    }
    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QFETCH(QStringList, other);
        LyricsManager lyrics(text);
        QCOMPARE(lyrics.isLyriesPlainText(), plain);
        QCOMPARE(lyrics.text(), text);
        QCOMPARE(lyrics.other(), other);
        if (plain) {
            QVERIFY(lyrics.map().keys().isEmpty());
            QVERIFY(lyrics.data().isEmpty());
        }
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("other");
        QTest::newRow("tag then time on one line")
            << QStringLiteral("[ti:Song][00:01.00]text") << QStringList({ "ti=Song" })
            << QStringList() << QStringList();
        QTest::newRow("text between times is dropped")
            << QStringLiteral("[00:01.00]Hello [00:05.00]World") << QStringList()
            << QStringList({ "1.0;5.0|World" }) << QStringList();
        QTest::newRow("text before the first time is dropped")
            << QStringLiteral("Intro [00:02.50]Go") << QStringList() << QStringList({ "2.5|Go" })
            << QStringList();
        QTest::newRow("no text after the tags") << QStringLiteral("[00:03.00]") << QStringList()
                                                << QStringList({ "3.0|" }) << QStringList();
        QTest::newRow("tag after text begins its own line")
            << QStringLiteral("Intro [ar:Me]\n[00:01]a") << QStringList({ "ar=Me" })
            << QStringList({ "1.0|a" }) << QStringList({ "Intro " });
        QTest::newRow("repeated tag keeps first place, last value")
            << QStringLiteral("[ti:a]\n[ar:b]\n[ti:c]\n[00:01]x") << QStringList({ "ti=c", "ar=b" })
            << QStringList({ "1.0|x" }) << QStringList();
        QTest::newRow("values and plain lines kept exactly")
            << QStringLiteral("[ti: Song ]\n  spaced line \n\n   \n[00:01]x")
            << QStringList({ "ti= Song " }) << QStringList({ "1.0|x" })
            << QStringList({ "  spaced line " });
        QTest::newRow("offset before shifts")
            << QStringLiteral("[offset:500]\n[00:01.00]a") << QStringList({ "offset=500" })
            << QStringList({ "1.5|a" }) << QStringList();
        QTest::newRow("offset after does not shift")
            << QStringLiteral("[00:01.00]a\n[offset:500]") << QStringList({ "offset=500" })
            << QStringList({ "1.0|a" }) << QStringList();
        QTest::newRow("offset between shifts later lines only")
            << QStringLiteral("[00:01.00]a\n[offset:-1000]\n[00:03.00]b")
            << QStringList({ "offset=-1000" }) << QStringList({ "1.0|a", "2.0|b" })
            << QStringList();
        QTest::newRow("offset with sign and spaces")
            << QStringLiteral("[offset: +250 ]\n[00:01.00]a") << QStringList({ "offset= +250 " })
            << QStringList({ "1.25|a" }) << QStringList();
        QTest::newRow("offset not a number")
            << QStringLiteral("[offset:abc]\n[00:01.00]a") << QStringList({ "offset=abc" })
            << QStringList({ "1.0|a" }) << QStringList();
        QTest::newRow("offset is case-sensitive")
            << QStringLiteral("[Offset:500]\n[00:01.00]a") << QStringList({ "Offset=500" })
            << QStringList({ "1.0|a" }) << QStringList();
        QTest::newRow("CR-only line ends")
            << QStringLiteral("[ti:a]\r[00:01.00]x\r[00:02.00]y\r") << QStringList({ "ti=a" })
            << QStringList({ "1.0|x", "2.0|y" }) << QStringList();
        QTest::newRow("unicode line separator")
            << QStringLiteral("[00:01.00]x\u2028[00:02.00]y") << QStringList()
            << QStringList({ "1.0|x", "2.0|y" }) << QStringList();
        QTest::newRow("seconds with a colon read as a decimal point")
            << QStringLiteral("[00:12:34]x") << QStringList() << QStringList({ "12.34|x" })
            << QStringList();
        QTest::newRow("seconds with two points stay a plain line")
            << QStringLiteral("[00:12.34.5]x\n[00:01]y") << QStringList()
            << QStringList({ "1.0|y" }) << QStringList({ "[00:12.34.5]x" });
        QTest::newRow("a bad second tag keeps the whole line")
            << QStringLiteral("[00:01.00][00:1::2]x") << QStringList() << QStringList()
            << QStringList({ "[00:01.00][00:1::2]x" });
        QTest::newRow("minutes without bound")
            << QStringLiteral("[99999:00.00]late") << QStringList()
            << QStringList({ "5999940.0|late" }) << QStringList();
        QTest::newRow("millisecond rounding") << QStringLiteral("[02:08.2454]x") << QStringList()
                                              << QStringList({ "128.245|x" }) << QStringList();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, other);
        LyricsManager lyrics(text);
        QVERIFY(!lyrics.isLyriesPlainText());
        QCOMPARE(tagTexts(lyrics.map()), tags);
        QCOMPARE(rowTexts(lyrics.data()), rows);
        QCOMPARE(lyrics.other(), other);
        QCOMPARE(lyrics.map().keys().contains(QStringLiteral("not_tag")), !other.isEmpty());
    }

    void unfold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("made");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("single rows are sorted")
            << QStringLiteral("[00:05.00]b\n[00:01.00]a\n[00:03.00]c") << 0
            << QStringList({ "1.0|a", "3.0|c", "5.0|b" });
        QTest::newRow("equal times: single rows first, then unfolded in source order")
            << QStringLiteral(
                   "[00:05.00][00:01.00]u1\n[00:05.00]s1\n[00:07.00][00:05.00]u2\n[00:05.00]s2")
            << 4 << QStringList({ "1.0|u1", "5.0|s1", "5.0|s2", "5.0|u1", "5.0|u2", "7.0|u2" });
    }
    void unfold()
    {
        QFETCH(QString, text);
        QFETCH(int, made);
        QFETCH(QStringList, rows);
        LyricsManager lyrics(text);
        LyricsDataMap copy = lyrics.map();
        QCOMPARE(copy.expendLyrics(), made);
        lyrics.expendLyrics_datas();
        QCOMPARE(rowTexts(lyrics.data()), rows);
        QCOMPARE(rowTexts(copy.rows), rows);
    }

    void unfoldWithoutRowsChangesNothing()
    {
        LyricsDataMap map;
        map.setTag(QStringLiteral("ti"), QStringLiteral("x"));
        QCOMPARE(map.expendLyrics(), 0);
        QCOMPARE(map.keys(), QStringList({ "ti" }));
    }

    void getLyriesTime_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("example") << "02"
                                 << "08.245" << true << 128.245;
        QTest::newRow("rounded to ms") << "00"
                                       << "01.23456" << true << 1.235;
        QTest::newRow("no fraction") << "1"
                                     << "5" << true << 65.0;
        QTest::newRow("leading point") << "0"
                                       << ".5" << true << 0.5;
        QTest::newRow("full-width digits")
            << QStringLiteral("０１") << QStringLiteral("０２") << true << 62.0;
        QTest::newRow("colon as point") << "00"
                                        << "12:34" << true << 12.34;
        QTest::newRow("two points") << "00"
                                    << "12.34.5" << false << 0.0;
        QTest::newRow("two colons") << "00"
                                    << "1:2:3" << false << 0.0;
        QTest::newRow("only a point") << "00"
                                      << "." << false << 0.0;
        QTest::newRow("empty minutes") << ""
                                       << "1.0" << false << 0.0;
    }
    void getLyriesTime()
    {
        QFETCH(QString, minutes);
        QFETCH(QString, seconds);
        QFETCH(bool, ok);
        QFETCH(double, value);
        bool good = !ok;
        QCOMPARE(LyricsManager::getLyriesTime(minutes, seconds, &good), value);
        QCOMPARE(good, ok);
    }

    void convertTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("128.245") << 128.245 << "02:08.245";
        QTest::newRow("128.745") << 128.745 << "02:08.745";
        QTest::newRow("half a second") << 0.5 << "00:00.500";
        QTest::newRow("carry into minute") << 59.9996 << "01:00.000";
        QTest::newRow("carry into hour of minutes") << 3599.9996 << "60:00.000";
        QTest::newRow("three-digit minutes") << 6000.0 << "100:00.000";
        QTest::newRow("negative") << -3.2 << "00:00.000";
        QTest::newRow("not a number") << qQNaN() << "00:00.000";
    }
    void convertTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(LyricsManager::convertTime(seconds), text);
        if (!qIsNaN(seconds))
            QCOMPARE(LyricsManager::convertTime(QString::number(seconds, 'g', 17)), text);
    }

    void convertTimeOfBadText()
    {
        QCOMPARE(LyricsManager::convertTime(QStringLiteral("abc")), QStringLiteral("00:00.000"));
    }

    void hundredThousandLines_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR") << "\r";
        QTest::newRow("CR LF") << "\r\n";
    }
    void hundredThousandLines()
    {
        QFETCH(QString, lineEnd);
        QString text = QStringLiteral("[ti:long]") + lineEnd;
        const int n = 100000;
        text.reserve(n * 24);
        // Written in reverse time order, so unfolding must sort them.
        for (int i = n - 1; i >= 0; --i)
            text += QLatin1Char('[') + LyricsManager::convertTime(i * 0.1) + QStringLiteral("]歌词")
                + QString::number(i) + lineEnd;
        LyricsManager lyrics(text);
        QCOMPARE(lyrics.data().size(), n);
        lyrics.expendLyrics_datas();
        QCOMPARE(lyrics.data().first().text, QStringLiteral("歌词0"));
        QCOMPARE(lyrics.data().last().text, QStringLiteral("歌词99999"));
        QCOMPARE(lyrics.data().at(12345).time(), 1234.5);
        QVERIFY(lyrics.other().isEmpty());
    }

    void cliParsePrintsTagsInOrder()
    {
        TestEnv env;
        const auto r
            = env.cli({ QStringLiteral("lrc"), QStringLiteral("parse") }, kExample.toUtf8());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.endsWith("}\n"), r.out.constData());
        // ti before offset: first-appearance order, not alphabetical.
        QVERIFY(r.out.indexOf("\"ti\"") < r.out.indexOf("\"offset\""));
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value("plain").toBool(true), false);
        QCOMPARE(o.value("tags").toObject().value("offset").toString(), QStringLiteral("500"));
        const QJsonArray rows = o.value("rows").toArray();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(1).toArray().at(0).toDouble(), 6.0);
        QCOMPARE(rows.at(3).toArray().at(0).toDouble(), 20.75);
        QCOMPARE(rows.at(3).toArray().at(1).toString(), QStringLiteral("Chorus"));
        QCOMPARE(o.value("other").toArray(), QJsonArray({ "Words: someone" }));
    }

    void cliParseReadsLegacyEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral(
            "[ar:周杰伦]\r\n[00:01.00]晴天\r\n[00:02.00]故事的小黄花，从出生那年就飘着\r\n");
        QByteArray utf16 = "\xFF\xFE";
        for (const QChar c : text)
            utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        QTest::newRow("GBK") << encode(text, "GBK");
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("UTF-16LE with BOM") << utf16;
    }
    void cliParseReadsLegacyEncodings()
    {
        QFETCH(QByteArray, bytes);
        TestEnv env;
        const QString file = env.writeFile(QStringLiteral("song.lrc"), bytes);
        const auto r = env.cli({ QStringLiteral("lrc"), QStringLiteral("parse"), file });
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value("tags").toObject().value("ar").toString(), QStringLiteral("周杰伦"));
        QCOMPARE(o.value("rows").toArray().at(1).toArray().at(1).toString(),
                 QStringLiteral("故事的小黄花，从出生那年就飘着"));
    }

    void cliParseReadsShortGbk()
    {
        // Too short for the detector to name: still read as GBK, not garbled.
        TestEnv env;
        const QString file = env.writeFile(QStringLiteral("tiny.lrc"),
                                           encode(QStringLiteral("[00:01.00]晴天\n"), "GBK"));
        const auto r = env.cli({ QStringLiteral("lrc"), QStringLiteral("parse"), file });
        QCOMPARE(r.exitCode, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out).object().value("rows").toArray();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toArray().at(1).toString(), QStringLiteral("晴天"));
    }

    void cliParseMissingFileFails()
    {
        TestEnv env;
        const auto r
            = env.cli({ QStringLiteral("lrc"), QStringLiteral("parse"), env.file("none.lrc") });
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
    }

private:
    static QByteArray encode(const QString &text, const char *codec)
    {
        const QByteArray utf8 = text.toUtf8();
        QByteArray out(utf8.size() * 2 + 8, '\0');
        UErrorCode err = U_ZERO_ERROR;
        const int32_t len = ucnv_convert(codec, "UTF-8", out.data(), int32_t(out.size()),
                                         utf8.constData(), int32_t(utf8.size()), &err);
        if (U_FAILURE(err))
            qFatal("cannot encode the fixture in %s", codec);
        out.resize(len);
        return out;
    }
};

QTEST_GUILESS_MAIN(TestLyricsManager)
#include "tst_lyricsmanager.moc"
