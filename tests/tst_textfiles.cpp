// SPDX-License-Identifier: GPL-3.0-or-later
// Text files: detection, decoding with its UTF-8 fallback, strict encoding,
// safe replacement of the old file, and bad input.
#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "testenv.h"
#include "textcodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A playlist of the kind players read, long enough for a detector to judge.
QString chinesePlaylist()
{
    return QStringLiteral("#EXTM3U\n"
                          "#EXTINF:269,周杰伦 - 晴天\n音乐\\周杰伦\\晴天.mp3\n"
                          "#EXTINF:245,邓丽君 - 月亮代表我的心\n音乐\\邓丽君\\月亮代表我的心.mp3\n"
                          "#EXTINF:301,王菲 - 红豆\n音乐\\王菲\\红豆.mp3\n"
                          "#EXTINF:233,陈奕迅 - 十年\n音乐\\陈奕迅\\十年.mp3\n");
}

QString traditionalPlaylist()
{
    return QStringLiteral("#EXTM3U\n"
                          "#EXTINF:269,周杰倫 - 晴天\n音樂\\周杰倫\\晴天.mp3\n"
                          "#EXTINF:245,鄧麗君 - 月亮代表我的心\n音樂\\鄧麗君\\月亮代表我的心.mp3\n"
                          "#EXTINF:301,王菲 - 紅豆\n音樂\\王菲\\紅豆.mp3\n"
                          "#EXTINF:233,陳奕迅 - 十年\n音樂\\陳奕迅\\十年.mp3\n");
}

} // namespace

class TestTextFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Saving a read file again: the user's choice of "TextCode" holds; with
    // the default the file's own encoding, as the detector names it, stays.
    void resaveEncoding_data()
    {
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("GBK read as GB18030") << "GB18030"
                                             << "UTF-8"
                                             << "GB18030";
        QTest::newRow("detector's lower case") << "gbk"
                                               << "UTF-8"
                                               << "GBK";
        QTest::newRow("Big5") << "BIG5"
                              << "UTF-8"
                              << "BIG5";
        QTest::newRow("UTF-16 little endian") << "UTF-16LE"
                                              << "UTF-8"
                                              << "UTF-16";
        QTest::newRow("UTF-16 big endian") << "UTF-16BE"
                                           << "UTF-8"
                                           << "UTF-16";
        QTest::newRow("ASCII") << "ASCII"
                               << "UTF-8"
                               << "UTF-8";
        QTest::newRow("a code page not offered") << "WINDOWS-1252"
                                                 << "UTF-8"
                                                 << "UTF-8";
        QTest::newRow("new playlist") << ""
                                      << "UTF-8"
                                      << "UTF-8";
        QTest::newRow("default written in lower case") << "BIG5"
                                                       << "utf-8"
                                                       << "BIG5";
        QTest::newRow("chosen GBK over UTF-8") << "UTF-8"
                                               << "GBK"
                                               << "GBK";
        QTest::newRow("chosen BIG5 over GBK") << "GB18030"
                                              << "BIG5"
                                              << "BIG5";
    }
    void resaveEncoding()
    {
        QFETCH(QString, detected);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QCOMPARE(FileCorrelation::resaveEncoding(detected, chosen), expected);
    }

    void readDetected_data()
    {
        QTest::addColumn<QString>("encoding"); // used to make the file
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << "UTF-8" << chinesePlaylist();
        QTest::newRow("gbk") << "GBK" << chinesePlaylist();
        QTest::newRow("gb2312") << "GB2312" << chinesePlaylist();
        QTest::newRow("big5") << "BIG5" << traditionalPlaylist();
        QTest::newRow("utf-16") << "UTF-16" << chinesePlaylist();
        QTest::newRow("ascii") << "UTF-8" << QStringLiteral("#EXTM3U\nMusic\\a.mp3\n");
        // Too short for the detector alone (it says Greek, or nothing).
        QTest::newRow("gbk one entry")
            << "GBK" << QStringLiteral("#EXTM3U\nMusic\\周杰伦 - 晴天.mp3\n");
        QTest::newRow("gbk one name") << "GBK" << QStringLiteral("E:\\音乐\\晴天.mp3\n");
        // BIG5 pairs end in 40-7E as often as in A1-FE, outside every GB2312 row.
        QTest::newRow("big5 one entry") << "BIG5" << QStringLiteral("#EXTM3U\n繁體\\愛情.mp3\n");
        QTest::newRow("big5 one name") << "BIG5" << QStringLiteral("E:\\音樂\\說好的幸福呢.mp3\n");
        // Single-byte texts keep the detector's answer.
        QTest::newRow("western") << "WINDOWS-1252" << QStringLiteral("Café Noir - Beyoncé.mp3\n");
        // Accented letters before plain ones pair like BIG5 without any
        // pair ending above A0.
        QTest::newRow("western pairs")
            << "WINDOWS-1252" << QStringLiteral("Mylène Farmer - Désenchantée.mp3\n");
        QTest::newRow("greek") << "ISO-8859-7"
                               << QStringLiteral("Μίκης Θεοδωράκης - Ζορμπάς.mp3\n");
    }
    void readDetected()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, text);
        TestEnv env;
        const QString path = env.file(QStringLiteral("list.m3u"));
        QVERIFY(FileCorrelation::saveTextFile(path, text, encoding));
        QCOMPARE(FileCorrelation::readTextFile(path), text);
        QCOMPARE(FileCorrelation::readTextFile(path, encoding), text);
    }

    void readDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf-8 bom dropped") << QByteArray("\xEF\xBB\xBF"
                                                         "a\r\nb")
                                           << ""
                                           << "a\nb";
        QTest::newRow("utf-16 le bom") << QByteArray("\xFF\xFE"
                                                     "a\0\r\0\n\0b\0",
                                                     10)
                                       << "UTF-16"
                                       << "a\nb";
        QTest::newRow("utf-16 be bom") << QByteArray("\xFE\xFF\0a\0\r\0b", 8) << "UTF-16"
                                       << "a\nb";
        QTest::newRow("utf-16 without bom is little endian") << QByteArray("a\0b\0", 4) << "UTF-16"
                                                             << "ab";
        QTest::newRow("lone cr") << QByteArray("a\rb\r\rc") << ""
                                 << "a\nb\n\nc";
        QTest::newRow("nul bytes kept")
            << QByteArray("a\0b\n", 4) << "" << QString::fromUtf8("a\0b\n", 4);
        QTest::newRow("gbk given") << QByteArray::fromHex("d6dcbddcc2d70d0a") << "gbk"
                                   << "周杰伦\n";
        QTest::newRow("empty") << QByteArray() << ""
                               << "";
    }
    void readDecodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, expected);
        TestEnv env;
        const QString path = env.writeFile(QStringLiteral("t.txt"), bytes);
        QCOMPARE(FileCorrelation::readTextFile(path, encoding), expected);
    }

    void readFallsBackToLenientUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Line ends stay as they are in the file on this path.
        QTest::newRow("stray bytes") << QByteArray("\xE5\x91\xA8\xFF\xFE"
                                                   "ab\r\n\x80"
                                                   "c")
                                     << QStringLiteral("周ab\r\nc");
        QTest::newRow("truncated at the end")
            << QByteArray("ab\r\n\xE6\x99") << QStringLiteral("ab\r\n");
        QTest::newRow("truncated before a line end")
            << QByteArray("\xE6\x99\n\xE6\x99\xB4") << QStringLiteral("\n晴");
        QTest::newRow("encoded surrogate") << QByteArray("a\xED\xA0\x80z") << QStringLiteral("az");
        QTest::newRow("overlong") << QByteArray("a\xC0\xAFz") << QStringLiteral("az");
    }
    void readFallsBackToLenientUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TestEnv env;
        const QString path = env.writeFile(QStringLiteral("bad.m3u"), bytes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("UTF-8")));
        QCOMPARE(FileCorrelation::readTextFile(path, QStringLiteral("UTF-8")), expected);
    }

    void detectedUtf8WithBadBytesKeepsTheValidRest()
    {
        TestEnv env;
        QByteArray bytes = chinesePlaylist().toUtf8();
        bytes.insert(bytes.indexOf("\n") + 1, "\xFF");
        bytes.append("\xE6\x99"); // cut off in the middle of a character
        const QString path = env.writeFile(QStringLiteral("bad.m3u"), bytes);
        const QString text = FileCorrelation::readTextFile(path);
        for (const QString &name :
             { QStringLiteral("周杰伦\\晴天.mp3"), QStringLiteral("陈奕迅\\十年.mp3") })
            QVERIFY2(text.contains(name), qPrintable(text));
        QVERIFY(!text.contains(QChar(0xFFFD)));
    }

    void unknownEncodingFallsBack()
    {
        TestEnv env;
        const QString path = env.writeFile(QStringLiteral("t.txt"), "ab\xFF");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("NO-SUCH-CODE")));
        QCOMPARE(FileCorrelation::readTextFile(path, QStringLiteral("NO-SUCH-CODE")),
                 QStringLiteral("ab"));
    }

    void missingFiles()
    {
        TestEnv env;
        const QString gone = env.file(QStringLiteral("gone.m3u"));
        QCOMPARE(FileCorrelation::detectFileCode(gone), QStringLiteral("utf-8"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("gone.m3u")));
        QCOMPARE(FileCorrelation::readTextFile(gone), QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        QCOMPARE(FileCorrelation::readTextFile(env.path()), QString()); // a folder
        const QString longName = env.path() + QLatin1Char('/') + QString(4000, QLatin1Char('x'));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        QCOMPARE(FileCorrelation::readTextFile(longName), QString());
    }

    void detect_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf-8") << chinesePlaylist().toUtf8() << "UTF-8";
        QTest::newRow("gbk as its superset")
            << TextCodec::encode(chinesePlaylist(), QStringLiteral("GBK"), nullptr) << "GB18030";
        QTest::newRow("nothing to judge") << QByteArray() << "utf-8";
    }
    void detect()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TestEnv env;
        QCOMPARE(FileCorrelation::detectFileCode(env.writeFile(QStringLiteral("t"), bytes)),
                 expected);
    }

    void saveWritesExactBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        // Reference bytes from CPython's codecs.
        const QString simplified = QStringLiteral("周杰伦 - 晴天\n");
        const QByteArray gb = QByteArray::fromHex("d6dcbddcc2d7202d20c7e7ccec0d0a");
        QTest::newRow("utf-8 without bom") << simplified << "UTF-8"
                                           << QByteArray("\xE5\x91\xA8\xE6\x9D\xB0\xE4\xBC\xA6 - "
                                                         "\xE6\x99\xB4\xE5\xA4\xA9\r\n");
        QTest::newRow("gb2312") << simplified << "GB2312" << gb;
        QTest::newRow("gbk") << simplified << "GBK" << gb;
        QTest::newRow("gb18030 four-byte")
            << QStringLiteral("𠀀 髮\n") << "GB18030" << QByteArray::fromHex("9532823620f38c0d0a");
        QTest::newRow("big5") << QStringLiteral("周杰倫 - 晴天\n") << "BIG5"
                              << QByteArray::fromHex("a950aa4eaddb202d20b4b8a4d10d0a");
        QTest::newRow("utf-16 bom and little endian") << QStringLiteral("a\n周") << "UTF-16"
                                                      << QByteArray("\xFF\xFE"
                                                                    "a\0\r\0\n\0\x68\x54",
                                                                    10);
        QTest::newRow("crlf not doubled")
            << QStringLiteral("a\r\nb\nc") << "UTF-8" << QByteArray("a\r\nb\r\nc");
        QTest::newRow("lower-case name") << QStringLiteral("周") << "gbk" << QByteArray("\xD6\xDC");
        QTest::newRow("gb2312 symbols")
            << QStringLiteral("‖＇～") << "GB2312" << QByteArray::fromHex("a1aca3a7a1ab");
    }
    void saveWritesExactBytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, bytes);
        TestEnv env;
        const QString path = env.file(QStringLiteral("out.m3u"));
        QVERIFY(FileCorrelation::saveTextFile(path, text, encoding));
        QCOMPARE(readBytes(path), bytes);
    }

    void saveRefusesUnencodableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("traditional in gb2312") << QStringLiteral("头发 頭髮") << "GB2312";
        // Characters of GBK (or private use) that the IBM variant of GB2312
        // would write as bytes outside GB2312.
        QTest::newRow("ling in gb2312") << QStringLiteral("二〇二四") << "GB2312";
        QTest::newRow("small roman in gb2312") << QStringLiteral("ⅱ") << "GB2312";
        QTest::newRow("private use in gb2312") << QString(QChar(0xE000)) << "GB2312";
        QTest::newRow("c1 control in gb2312") << QString(QChar(0x85)) << "GB2312";
        QTest::newRow("simplified in big5") << QStringLiteral("周杰伦") << "BIG5";
        QTest::newRow("extension b in gbk") << QStringLiteral("a𠀀") << "GBK";
        QTest::newRow("lone surrogate in utf-8") << QString(QChar(0xD800)) << "UTF-8";
        QTest::newRow("lone surrogate in utf-16")
            << QStringLiteral("a") + QChar(0xDC00) << "UTF-16";
        QTest::newRow("unknown encoding") << QStringLiteral("a") << "NO-SUCH-CODE";
    }
    void saveRefusesUnencodableText()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoding);
        TestEnv env;
        const QByteArray old("#EXTM3U\r\nold.mp3\r\n");
        const QString path = env.writeFile(QStringLiteral("keep.m3u"), old);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("keep.m3u")));
        QVERIFY(!FileCorrelation::saveTextFile(path, QStringLiteral("#EXTM3U\n") + text, encoding));
        QCOMPARE(readBytes(path), old);
        QCOMPARE(QDir(env.path()).entryList(QDir::Files),
                 QStringList({ QStringLiteral("keep.m3u") }));
    }

    void m3u8IsAlwaysUtf8_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("m3u8 with gbk setting") << "a.m3u8"
                                               << "" << QByteArray("\xE5\x91\xA8");
        QTest::newRow("m3u8 asked for utf-16") << "a.m3u8"
                                               << "UTF-16" << QByteArray("\xE5\x91\xA8");
        QTest::newRow("upper-case M3U8") << "A.M3U8"
                                         << "GBK" << QByteArray("\xE5\x91\xA8");
        QTest::newRow("m3u keeps gbk") << "a.m3u"
                                       << "" << QByteArray("\xD6\xDC");
    }
    void m3u8IsAlwaysUtf8()
    {
        QFETCH(QString, name);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, bytes);
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        DataBaseCorrelation::setSetting(Setting::TextCode, QStringLiteral("GBK"));
        const QString path = env.file(name);
        QVERIFY(FileCorrelation::saveTextFile(path, QStringLiteral("周"), encoding));
        QCOMPARE(readBytes(path), bytes);
    }

    void saveUsesTheTextCodeSetting()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        const QString path = env.file(QStringLiteral("a.m3u"));
        QVERIFY(FileCorrelation::saveTextFile(path, QStringLiteral("周")));
        QCOMPARE(readBytes(path), QByteArray("\xE5\x91\xA8")); // default UTF-8
        DataBaseCorrelation::setSetting(Setting::TextCode, QStringLiteral("GBK"));
        QVERIFY(FileCorrelation::saveTextFile(path, QStringLiteral("周")));
        QCOMPARE(readBytes(path), QByteArray("\xD6\xDC"));
        DataBaseCorrelation::setSetting(Setting::TextCode, QStringLiteral("UTF-16"));
        QVERIFY(FileCorrelation::saveTextFile(path, QStringLiteral("周")));
        QCOMPARE(readBytes(path), QByteArray("\xFF\xFE\x68\x54"));
    }

    void saveReplacesAndKeepsPermissions()
    {
        TestEnv env;
        const QString path = env.writeFile(QStringLiteral("a.m3u"), QByteArray(5000, 'o'));
        const QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadUser | QFileDevice::WriteUser;
        QVERIFY(QFile::setPermissions(path, perms));
        // Backslashes as the tree writes its paths reach the same file.
        QString written = path;
        written.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QVERIFY(FileCorrelation::saveTextFile(written, QStringLiteral("short"),
                                              QStringLiteral("UTF-8")));
        QCOMPARE(readBytes(path), QByteArray("short"));
        QCOMPARE(QFileInfo(path).permissions(), perms);
        QCOMPARE(QDir(env.path()).entryList(QDir::Files), QStringList({ QStringLiteral("a.m3u") }));
    }

    void saveIntoAnUnwritablePlace()
    {
        TestEnv env;
        // A file where the folder should be: no temporary file can be made.
        const QString blocker = env.writeFile(QStringLiteral("blocker"), "x");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("blocker")));
        QVERIFY(!FileCorrelation::saveTextFile(blocker + QStringLiteral("/a.m3u"),
                                               QStringLiteral("a"), QStringLiteral("UTF-8")));
        QCOMPARE(readBytes(blocker), QByteArray("x"));
    }

    void longPathRoundTrip()
    {
        // Nearly 4,000 characters of folders under the test folder (the
        // system's limit is 4,096 bytes).
        TestEnv env;
        QString folder = env.path();
        while (folder.size() < 3800)
            folder += QLatin1Char('/') + QString(200, QLatin1Char('g'));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/列表.m3u");
        QVERIFY(FileCorrelation::saveTextFile(path, chinesePlaylist(), QStringLiteral("UTF-8")));
        QCOMPARE(FileCorrelation::readTextFile(path), chinesePlaylist());
    }

    void hundredMegabytes()
    {
        TestEnv env;
        const QByteArray line("音乐\\周杰伦\\晴天 - 第一百首.mp3\r\n");
        QByteArray bytes;
        bytes.reserve(100 * 1024 * 1024 + line.size());
        while (bytes.size() < 100 * 1024 * 1024)
            bytes += line;
        const qsizetype lines = bytes.size() / line.size();
        const QString path = env.writeFile(QStringLiteral("big.m3u"), bytes);
        bytes.clear();
        bytes.squeeze();
        const QString text = FileCorrelation::readTextFile(path);
        QCOMPARE(text.count(QLatin1Char('\n')), lines);
        QVERIFY(!text.contains(QLatin1Char('\r')));
        QVERIFY(text.startsWith(QStringLiteral("音乐\\周杰伦\\晴天")));
    }
};

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
