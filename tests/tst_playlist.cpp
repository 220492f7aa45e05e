// SPDX-License-Identifier: GPL-3.0-or-later
// Playlist files: the entry rules of each format, resolving and the ranges,
// counting, the WPL title, stored templates, merging and moving.
#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "playlistcorrelation.h"
#include "testenv.h"
#include "textcodec.h"
#include "volumeroots.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QByteArray utf16WithBom(const QString &text)
{
    QStringEncoder enc(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
}

QByteArray gbk(const QString &text)
{
    bool ok = false;
    const QByteArray bytes = TextCodec::encode(text, QStringLiteral("GBK"), &ok);
    return ok ? bytes : QByteArray();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kChinese
    = QStringLiteral("周杰伦 - 晴天.mp3\n林俊杰 - 江南.mp3\n王菲 - 红豆.mp3\n陈奕迅 - 十年.mp3\n");

} // namespace

class TestPlaylist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QStringList ab { QStringLiteral("a.mp3"), QStringLiteral("b.mp3") };
        QTest::newRow("extended m3u")
            << QStringLiteral("x.m3u")
            << QByteArray("#EXTM3U\n#EXTINF:1,A\na.mp3\n\n#EXTINF:2,B\nb.mp3\n\n") << ab;
        QTest::newRow("white space and CR")
            << QStringLiteral("x.m3u") << QByteArray("   sub\\song.mp3  \t \r\n \r\n")
            << QStringList { QStringLiteral("sub\\song.mp3") };
        QTest::newRow("CR LF and BOM") << QStringLiteral("x.m3u")
                                       << QByteArray("\xEF\xBB\xBF"
                                                     "a.mp3\r\nb.mp3\r\n")
                                       << ab;
        // A "#" after blanks starts a comment as well: every other reader
        // takes "\t\t#EXTINF:-1,..." so, and as an entry it names a music
        // that can never be found.
        QTest::newRow("hash as first non-blank")
            << QStringLiteral("x.m3u") << QByteArray("#a.mp3\n  #b.mp3\n\t\t#EXTINF:-1,T\nc#.mp3")
            << QStringList { QStringLiteral("c#.mp3") };
        QTest::newRow("m3u8 like m3u")
            << QStringLiteral("x.m3u8") << QByteArray("#EXTM3U\na.mp3\r\nb.mp3") << ab;
        QTest::newRow("upper-case extension read as m3u")
            << QStringLiteral("LIST.M3U") << QByteArray("a.mp3\nb.mp3") << ab;
        QTest::newRow("GBK names") << QStringLiteral("x.m3u") << gbk(kChinese)
                                   << kChinese.trimmed().split(QLatin1Char('\n'));
        QTest::newRow("UTF-16 names")
            << QStringLiteral("x.m3u") << utf16WithBom(QStringLiteral("#EXTM3U\r\n") + kChinese)
            << kChinese.trimmed().split(QLatin1Char('\n'));
        QTest::newRow("invalid UTF-8 bytes dropped")
            << QStringLiteral("x.m3u")
            << QByteArray("\xE6\x99\xB4\xE5\xA4\xA9.mp3\n\xFF\xFE"
                          "b.mp3\n")
            << QStringList { QStringLiteral("晴天.mp3"), QStringLiteral("b.mp3") };
        QTest::newRow("pls file order and any case")
            << QStringLiteral("x.pls")
            << QByteArray("[playlist]\nFile2=b.mp3\nTitle2=B\nFile1= a.mp3 "
                          "\nfile3=c.mp3\nFILE4=d.mp3\nFile=e.mp3\n"
                          " File6=f.mp3\nFile7=\nNumberOfEntries=4\nVersion=2\n")
            << QStringList { QStringLiteral("b.mp3"), QStringLiteral("a.mp3"),
                             QStringLiteral("c.mp3"), QStringLiteral("d.mp3") };
        QTest::newRow("wpl") << QStringLiteral("x.wpl")
                             << QByteArray(
                                    "<smil><body><seq>\n<media src=\"R&amp;B.mp3\"/>\n<MEDIA  "
                                    "SRC=' b.mp3 '/><media src=\"c.mp3\">\n"
                                    "<media src=d.mp3/>\n<media  src=\"e.mp3\" no "
                                    "end\n<mediasrc=\"f.mp3\"/>\n</seq></body></smil>")
                             << QStringList { QStringLiteral("R&B.mp3"), QStringLiteral("b.mp3"),
                                              QStringLiteral("c.mp3") };
        QTest::newRow("wpl without seq or body")
            << QStringLiteral("x.wpl") << QByteArray("<media src=\"a.mp3\"/>")
            << QStringList { QStringLiteral("a.mp3") };
        QTest::newRow("other extension")
            << QStringLiteral("x.txt") << QByteArray("a.mp3\n") << QStringList();
    }
    void entries()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QVERIFY(!bytes.isEmpty());
        TestEnv env;
        const QString file = env.writeFile(name, bytes);
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(file).entries, expected);
        // Counting agrees with the list, except that it takes the extension
        // as written.
        const bool lowerExt
            = name.section(QLatin1Char('.'), -1) == name.section(QLatin1Char('.'), -1).toLower();
        QCOMPARE(PlaylistCorrelation::getMusicCountFromPlaylist(file),
                 lowerExt ? expected.size() : 0);
    }

    void resolvingAndRanges_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("range");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("missing");
        const QString entries
            = QStringLiteral("sub\\song.mp3|..\\mp3\\x.mp3|gone.mp3|.\\sub\\song.mp3");
        QTest::newRow("as written") << 0 << 0 << entries.split(QLatin1Char('|')) << QList<int>();
        QTest::newRow("full") << 1 << 0
                              << QStringList { QStringLiteral("@/lists/sub/song.mp3"),
                                               QStringLiteral("@/mp3/x.mp3"),
                                               QStringLiteral("@/lists/gone.mp3"),
                                               QStringLiteral("@/lists/sub/song.mp3") }
                              << QList<int>();
        QTest::newRow("valid") << 0 << 1
                               << QStringList { QStringLiteral("sub\\song.mp3"),
                                                QStringLiteral("..\\mp3\\x.mp3"),
                                                QStringLiteral(".\\sub\\song.mp3") }
                               << QList<int>();
        QTest::newRow("missing full")
            << 1 << 2 << QStringList { QStringLiteral("@/lists/gone.mp3") } << QList<int>();
        QTest::newRow("marked") << 0 << 3 << entries.split(QLatin1Char('|')) << QList<int> { 2 };
    }
    void resolvingAndRanges()
    {
        QFETCH(int, mode);
        QFETCH(int, range);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, missing);
        TestEnv env;
        env.writeFile(QStringLiteral("lists/sub/song.mp3"), "x");
        env.writeFile(QStringLiteral("mp3/x.mp3"), "x");
        const QString file = env.writeFile(
            QStringLiteral("lists/a.m3u"),
            "  sub\\song.mp3  \r\n..\\mp3\\x.mp3\r\ngone.mp3\r\n.\\sub\\song.mp3\r\n");
        expected.replaceInStrings(QStringLiteral("@"), env.path());
        const auto result = PlaylistCorrelation::getMusicsListFromPlaylist(file, mode, range);
        QCOMPARE(result.entries, expected);
        QCOMPARE(result.missing, missing);
    }

    // A playlist written on Windows for a stick names the stick's drive.
    void windowsPathOnTheStick()
    {
        TestEnv env;
        VolumeRoots::setProvider([&env] {
            return QStringList { QStringLiteral("/"), env.path() };
        });
        env.writeFile(QStringLiteral("Music/a.mp3"), "x");
        const QString file
            = env.writeFile(QStringLiteral("lists/a.m3u"), "E:\\Music\\a.mp3\nE:\\Music\\b.mp3\n");
        const auto result = PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 3);
        VolumeRoots::setProvider({});
        QCOMPARE(result.entries.value(0), env.file(QStringLiteral("Music/a.mp3")));
        QCOMPARE(result.entries.value(1), QStringLiteral("E:\\Music\\b.mp3"));
        QCOMPARE(result.missing, QList<int> { 1 });
    }

    void playlistName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::newRow("wpl") << QStringLiteral("a.wpl")
                             << QByteArray("<head><TITLE>My\nMix</Title></head><title>2</title>")
                             << QStringLiteral("My\nMix");
        QTest::newRow("upper-case extension")
            << QStringLiteral("A.WPL") << QByteArray("<title>T</title>") << QStringLiteral("T");
        QTest::newRow("no title") << QStringLiteral("a.wpl") << QByteArray("<head><title>open")
                                  << QString();
        QTest::newRow("not a wpl")
            << QStringLiteral("a.m3u") << QByteArray("<title>T</title>") << QString();
    }
    void playlistName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        TestEnv env;
        QCOMPARE(PlaylistCorrelation::getPlaylistName(env.writeFile(name, bytes)), title);
    }

    void storedTemplate_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("content");
        QTest::newRow("lowest id of two m3u rows")
            << QStringLiteral("m3u") << QStringLiteral("[!Path2]");
        QTest::newRow("pls")
            << QStringLiteral("pls")
            << QStringLiteral(
                   "[playlist]\n{{---\nFile[!Index]=[!Path2]\nTitle[!Index]=[!Title]\n"
                   "Length[!Index]=[!Lenght]---}}\nNumberOfEntries=[!Count]\nVersion=2\n");
        QTest::newRow("none stored") << QStringLiteral("asx") << QString();
        QTest::newRow("quote in the extension") << QStringLiteral("m3u' OR '1'='1") << QString();
    }
    void storedTemplate()
    {
        QFETCH(QString, extension);
        QFETCH(QString, content);
        TestEnv env;
        QCOMPARE(PlaylistCorrelation::getPlaylistTemplate(QStringLiteral("m3u")),
                 QString()); // no tables yet
        QVERIFY(DataBaseCorrelation::createTables());
        QVERIFY(DataBaseCorrelation::insertDefaultTemplates());
        QCOMPARE(PlaylistCorrelation::getPlaylistTemplate(extension), content);
    }

    void mergeWpl()
    {
        TestEnv env;
        env.writeFile(QStringLiteral("a.mp3"), "x");
        const QString head
            = QStringLiteral("<?wpl version=\"1.0\"?>\n<smil>\n    <head>\n        <meta "
                             "name=\"ItemCount\" content=\"1\"/>\n"
                             "        <title>First</title>\n    </head>\n    <body>\n");
        const QString target = env.writeFile(
            QStringLiteral("lists/t.wpl"),
            (head
             + QStringLiteral("        <seq>\n            <media src=\"..\\a.mp3\"/>\n        "
                              "</seq>\n    </body>\n</smil>\n"))
                .toUtf8());
        const QString append = env.writeFile(
            QStringLiteral("other/s.wpl"),
            "<smil><head><title>Second</title></head><body><seq>\n<media src=\"sub\\b.mp3\"/>\n"
            "<media src=\"..\\a.mp3\"/>\n</seq></body></smil>");
        const PlaylistCorrelation::MergeResult r
            = PlaylistCorrelation::mergePlaylists(target, append, QChar(u'\\'), 1);
        QVERIFY(r.saved);
        const QString written = QString::fromUtf8(readAll(target));
        QVERIFY(written.startsWith(
            QString(head)
                .replace(QStringLiteral("content=\"1\""), QStringLiteral("content=\"3\""))
                .replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
        QVERIFY(!written.contains(QLatin1String("\n\n"))
                && !written.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        QCOMPARE(
            PlaylistCorrelation::getMusicsListFromPlaylist(target).entries,
            (QStringList { QStringLiteral("..\\a.mp3"), QStringLiteral("..\\other\\sub\\b.mp3"),
                           QStringLiteral("..\\a.mp3") }));
        QCOMPARE(PlaylistCorrelation::getPlaylistName(target), QStringLiteral("First"));
    }

    void mergeResults_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("save");
        QTest::addColumn<QString>("textCode");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("entries");
        const QStringList both { QStringLiteral("x.mp3"), QStringLiteral("..\\s\\🎵.mp3") };
        QTest::newRow("text only") << QByteArray("x.mp3\n") << 0 << QStringLiteral("UTF-8") << false
                                   << QStringList { QStringLiteral("x.mp3") };
        QTest::newRow("saved") << QByteArray("x.mp3\n") << 1 << QStringLiteral("UTF-8") << true
                               << both;
        QTest::newRow("empty target keeps the appended musics")
            << QByteArray() << 1 << QStringLiteral("UTF-8") << true
            << QStringList { QStringLiteral("..\\s\\🎵.mp3") };
        QTest::newRow("unencodable: old file kept")
            << QByteArray("x.mp3\n") << 1 << QStringLiteral("GB2312") << false
            << QStringList { QStringLiteral("x.mp3") };
    }
    void mergeResults()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, save);
        QFETCH(QString, textCode);
        QFETCH(bool, saved);
        QFETCH(QStringList, entries);
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::updateDbSetup(QStringLiteral("TextCode"), textCode);
        const QString t = env.writeFile(QStringLiteral("t/t.m3u"), target);
        // GB2312 has no musical note: writing in it must fail.
        const QString a
            = env.writeFile(QStringLiteral("s/a.m3u"), QStringLiteral("🎵.mp3\n").toUtf8());
        const auto r = PlaylistCorrelation::mergePlaylists(t, a, QChar(u'\\'), save);
        QCOMPARE(r.saved, saved);
        QVERIFY(r.text.endsWith(QStringLiteral("..\\s\\🎵.mp3")));
        if (!saved)
            QCOMPARE(readAll(t), target);
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(t).entries, entries);
    }

    void move_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("own folder") << QStringLiteral("@/lists") << true;
        QTest::newRow("own folder with separator") << QStringLiteral("@/lists/") << true;
        QTest::newRow("own folder through a link") << QStringLiteral("@/link") << true;
        QTest::newRow("own folder with a dot") << QStringLiteral("@/lists/.") << true;
        QTest::newRow("other folder") << QStringLiteral("@/other") << false;
    }
    void move()
    {
        QFETCH(QString, destination);
        QFETCH(bool, sameFolder);
        TestEnv env;
        destination.replace(QLatin1Char('@'), env.path());
        env.writeFile(QStringLiteral("mp3/a.mp3"), "x");
        QDir().mkpath(env.file(QStringLiteral("other")));
        QVERIFY(QFile::link(env.file(QStringLiteral("lists")), env.file(QStringLiteral("link")))
                || !sameFolder);
        const QByteArray original("#comment\r\n..\\mp3\\a.mp3\r\nsub\\b.mp3\r\n");
        const QString file = env.writeFile(QStringLiteral("lists/a.m3u"), original);
        const std::optional<bool> moved
            = PlaylistCorrelation::movePlaylists(file, destination, QChar(u'\\'));
        QCOMPARE(readAll(file), original); // the source is never touched
        if (sameFolder) {
            QVERIFY(!moved.has_value());
            return;
        }
        QCOMPARE(moved, std::optional<bool>(true));
        const QString target = env.file(QStringLiteral("other/a.m3u"));
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(target).entries,
                 (QStringList { QStringLiteral("..\\mp3\\a.mp3"),
                                QStringLiteral("..\\lists\\sub\\b.mp3") }));
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(target, 1).entries,
                 PlaylistCorrelation::getMusicsListFromPlaylist(file, 1).entries);
        // A folder that does not exist cannot take the playlist.
        QCOMPARE(PlaylistCorrelation::movePlaylists(file, env.file(QStringLiteral("nowhere")),
                                                    QChar(u'\\')),
                 std::optional<bool>(false));
    }

    // Hostile files finish in linear time and keep the rules.
    void hostileFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::newRow("wpl line of open media elements")
            << QStringLiteral("x.wpl") << QByteArray("<media src=\"").repeated(100000) << 0;
        QTest::newRow("wpl line of unquoted sources")
            << QStringLiteral("x.wpl") << QByteArray("<media src=x ").repeated(100000) + ">" << 0;
        QTest::newRow("wpl sources with an open quote")
            << QStringLiteral("x.wpl")
            << "<media src=" + QByteArray("src=\"").repeated(200000) + ">" << 1;
        QTest::newRow("1 MB m3u line") << QStringLiteral("x.m3u") << QByteArray(1 << 20, 'a') << 1;
        QTest::newRow("pls line of digits")
            << QStringLiteral("x.pls") << "File" + QByteArray(1 << 20, '7') << 0;
        QByteArray garbage(1 << 20, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 2654435761u) >> 13);
        QTest::newRow("binary garbage") << QStringLiteral("x.m3u") << garbage << -1;
        QTest::newRow("50 MB m3u")
            << QStringLiteral("x.m3u")
            << QByteArray("#EXTINF:1,x\nmusic\\a.mp3\n").repeated(2000000) << 2000000;
    }
    void hostileFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        TestEnv env;
        const QString file = env.writeFile(name, bytes);
        const int counted = PlaylistCorrelation::getMusicCountFromPlaylist(file);
        if (count >= 0)
            QCOMPARE(counted, count);
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(file).entries.size(), counted);
        QVERIFY(!PlaylistCorrelation::createTemporaryTemplate(file).isNull() || bytes.isEmpty());
    }

    // Rewriting a playlist (merging, here with an empty one) keeps the form
    // of its entries: relative ones relative to its folder, full ones full,
    // and the separator they use, whatever the separator setting says.
    void rewriteKeepsEntryForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("separatorSetting");
        QTest::newRow("extended m3u, relative with /")
            << "a.m3u"
            << "#EXTM3U\n#EXTINF:1,A\nmusic/a.mp3\n#EXTINF:1,B\n../up/b.mp3\n"
            << "\\";
        QTest::newRow("extended m3u8, relative with \\")
            << "a.m3u8"
            << "#EXTM3U\r\n#EXTINF:1,A\r\nmusic\\a.mp3\r\n#EXTINF:1,B\r\n..\\up\\b.mp3\r\n"
            << "/";
        QTest::newRow("extended m3u, full")
            << "a.m3u"
            << "#EXTM3U\n#EXTINF:1,A\n@/lists/music/a.mp3\n#EXTINF:1,B\n@/up/b.mp3\n"
            << "\\";
        QTest::newRow("plain m3u, relative with /") << "a.m3u"
                                                    << "music/a.mp3\n../up/b.mp3\n"
                                                    << "\\";
        QTest::newRow("plain m3u, full") << "a.m3u"
                                         << "@/lists/music/a.mp3\n@/up/b.mp3\n"
                                         << "/";
        QTest::newRow("pls, relative with /")
            << "a.pls"
            << "[playlist]\nFile1=music/a.mp3\nFile2=../up/b.mp3\nNumberOfEntries=2\n"
            << "\\";
        QTest::newRow("pls, full") << "a.pls"
                                   << "[playlist]\nFile1=@/lists/music/a.mp3\nFile2=@/up/b.mp3\n"
                                   << "\\";
        QTest::newRow("wpl, relative with /")
            << "a.wpl"
            << "<?wpl version=\"1.0\"?>\n<smil><body>\n<seq>\n<media src=\"music/a.mp3\"/>\n"
               "<media src=\"../up/b.mp3\"/>\n</seq></body></smil>"
            << "\\";
    }
    void rewriteKeepsEntryForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, separatorSetting);
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::PathSeparator, separatorSetting);
        env.writeFile(QStringLiteral("lists/music/a.mp3"), "x");
        env.writeFile(QStringLiteral("up/b.mp3"), "x");
        content.replace(QLatin1Char('@'), env.path());
        const QString file = env.writeFile(QStringLiteral("lists/") + name, content.toUtf8());
        const QString empty = env.writeFile(QStringLiteral("lists/empty.m3u"), "");
        const QStringList before = PlaylistCorrelation::getMusicsListFromPlaylist(file).entries;
        QCOMPARE(before.size(), 2);
        // The caller's separator (the setting) is only for entries that show none.
        QVERIFY(PlaylistCorrelation::mergePlaylists(file, empty,
                                                    DataBaseCorrelation::pathSeparator(), 1)
                    .saved);
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(file).entries, before);
        QVERIFY(PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 3).missing.isEmpty());
    }

    // Values put into an XML template are XML text; other templates take
    // them as they are.
    void xmlTemplatesEscape_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<bool>("xml");
        QTest::newRow("built-in wpl")
            << PlaylistCorrelation::formatTemplate(QStringLiteral("wpl")) << true;
        QTest::newRow("<?xml template")
            << QStringLiteral("<?xml version=\"1.0\"?>\n<list name=\"[!Playlist]\">{{---<item "
                              "src=\"[!Path2]\" title='[!FileName]'/>---}}</list>")
            << true;
        QTest::newRow("m3u") << QStringLiteral("#[!Playlist]\n{{---[!Path2]---}}") << false;
    }
    void xmlTemplatesEscape()
    {
        QFETCH(QString, templ);
        QFETCH(bool, xml);
        TestEnv env;
        const QString music = env.writeFile(QStringLiteral("R&B/<Tom> & 'Jerry'.mp3"), "x");
        const QString name = QStringLiteral("Rock & \"Roll\"");
        const QString text = PlaylistCorrelation::createPlaylistContent(
            { music }, templ, env.path(), name, QChar(u'\\'));
        const QString relative = QStringLiteral("R&B\\<Tom> & 'Jerry'.mp3");
        if (!xml) {
            QVERIFY2(text.contains(relative) && text.contains(name), qPrintable(text));
            return;
        }
        QXmlStreamReader reader(text);
        QStringList sources;
        QStringList names;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = reader.attributes();
            if (a.hasAttribute(QStringLiteral("src")))
                sources << a.value(QStringLiteral("src")).toString();
            if (reader.name() == QLatin1String("title"))
                names << reader.readElementText();
            if (reader.name() == QLatin1String("list"))
                names << a.value(QStringLiteral("name")).toString();
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString() + QLatin1Char('\n') + text));
        QCOMPARE(sources, QStringList { relative });
        QCOMPARE(names, QStringList { name });
        // What was written reads back as the same file.
        if (templ.contains(QLatin1String("<media"))) {
            const QString file = env.writeFile(QStringLiteral("x.wpl"), text.toUtf8());
            QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 0).entries,
                     QStringList { music });
            QCOMPARE(PlaylistCorrelation::getPlaylistName(file), name);
        }
    }

    // Moving a WPL keeps its layout: the seq element and the media lines
    // keep their indentation, and a name with "&" stays XML.
    void moveKeepsWplLayout()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        env.writeFile(QStringLiteral("lists/R&B/a.mp3"), "x");
        env.writeFile(QStringLiteral("lists/b.mp3"), "x");
        QDir().mkpath(env.file(QStringLiteral("other")));
        const QString source = env.file(QStringLiteral("lists/x.wpl"));
        const QString text = PlaylistCorrelation::createPlaylistContent(
            { env.file(QStringLiteral("lists/R&B/a.mp3")),
              env.file(QStringLiteral("lists/b.mp3")) },
            PlaylistCorrelation::formatTemplate(QStringLiteral("wpl")),
            env.file(QStringLiteral("lists")), QStringLiteral("x"), QChar(u'\\'));
        QVERIFY(FileCorrelation::saveTextFile(source, text, QStringLiteral("UTF-8")));
        QCOMPARE(PlaylistCorrelation::movePlaylists(source, env.file(QStringLiteral("other")),
                                                    QChar(u'\\')),
                 std::optional<bool>(true));
        const QString moved = QString::fromUtf8(readAll(env.file(QStringLiteral("other/x.wpl"))));
        QVERIFY2(
            moved.contains(QStringLiteral(
                "\r\n        <seq>\r\n            <media src=\"..\\lists\\R&amp;B\\a.mp3\"/>\r\n"
                "            <media src=\"..\\lists\\b.mp3\"/>\r\n        </seq>\r\n")),
            qPrintable(moved));
        QVERIFY(moved.contains(QStringLiteral("<meta name=\"Generator\"")));
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(
                     env.file(QStringLiteral("other/x.wpl")), 1, 3)
                     .missing,
                 QList<int>());
    }

    // Entries that other programs write as file: URIs, percent-encoded,
    // name the same files in every format.
    void fileUris_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::newRow("m3u") << "a.m3u"
                             << "#EXTM3U\n@1\n@2\n";
        QTest::newRow("pls") << "a.pls"
                             << "[playlist]\nFile1=@1\nFile2=@2\nNumberOfEntries=2\n";
        QTest::newRow("wpl")
            << "a.wpl"
            << "<smil><body><seq>\n<media src=\"@1\"/>\n<media src=\"@2\"/>\n</seq></body></smil>";
    }
    void fileUris()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        TestEnv env;
        const QString one = env.writeFile(QStringLiteral("Music/space name.ogg"), "x");
        const QString two = env.writeFile(QStringLiteral("Music/晴天 #1 100%.mp3"), "x");
        const QString uri1 = QString::fromLatin1(QUrl::fromLocalFile(one).toEncoded());
        const QString uri2 = QString::fromLatin1(QUrl::fromLocalFile(two).toEncoded());
        QVERIFY(uri1.contains(QLatin1String("%20")) && uri2.contains(QLatin1String("%23")));
        content.replace(QStringLiteral("@1"), uri1).replace(QStringLiteral("@2"), uri2);
        const QString file = env.writeFile(QStringLiteral("lists/") + name, content.toUtf8());
        const auto marked = PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 3);
        QCOMPARE(marked.entries, (QStringList { one, two }));
        QCOMPARE(marked.missing, QList<int>());
        // As written they stay the URIs.
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(file, 0, 0).entries,
                 (QStringList { uri1, uri2 }));
    }

    // A long playlist is tested for existence on several threads; the
    // result is the same as entry by entry, in file order.
    void longPlaylistMarks()
    {
        TestEnv env;
        VolumeRoots::setProvider([] { return QStringList { QStringLiteral("/") }; });
        QByteArray text;
        QList<int> missing;
        QStringList full;
        for (int i = 0; i < 12000; ++i) {
            const QString name = QStringLiteral("m/%1.mp3").arg(i);
            if (i % 3 != 0)
                env.writeFile(name, "");
            else
                missing.append(i);
            // Relative, full, "./" and "../" forms, and a path rooted on
            // the volume ("\\tmp\\..."), which is resolved the general way.
            switch (i % 5) {
            case 0:
                text += name.toUtf8();
                break;
            case 1:
                text += env.file(name).toUtf8();
                break;
            case 2:
                text += "./" + name.toUtf8();
                break;
            case 3:
                text += "../" + QFileInfo(env.path()).fileName().toUtf8() + '/' + name.toUtf8();
                break;
            default:
                text += env.file(name)
                            .mid(1)
                            .prepend(QLatin1Char('\\'))
                            .replace(QLatin1Char('/'), QLatin1Char('\\'))
                            .toUtf8();
                break;
            }
            text += '\n';
            full << env.file(name);
        }
        const QString file = env.writeFile(QStringLiteral("long.m3u"), text);
        const auto marked = PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 3);
        VolumeRoots::setProvider({});
        QCOMPARE(marked.missing, missing);
        QCOMPARE(marked.entries, full);
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(file, 0, 2).entries.size(),
                 missing.size());
    }
};

QTEST_MAIN(TestPlaylist)
#include "tst_playlist.moc"
