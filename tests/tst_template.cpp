// SPDX-License-Identifier: GPL-3.0-or-later
// The template engine: rendering, deriving templates from playlist files,
// and derived templates writing back the entries they were derived from.
#include "databaseconstant.h"
#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "playlistcorrelation.h"
#include "testenv.h"
#include "textcodec.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QtTest>

namespace {

const QString kBase = QStringLiteral("E:\\lists");
const QString kA = QStringLiteral("E:\\lists\\music\\a.mp3");
const QString kB = QStringLiteral("E:\\b.mp3");

// Fixed tags for the worked examples; every other path cannot be read.
MusicFacts exampleFacts(const QString &path)
{
    MusicFacts f;
    if (path == kA)
        f = { true, QStringLiteral("A"), QString(), QStringLiteral("Singer"), 200.5, {}, {}, {} };
    else if (path == kB)
        f = { true, QStringLiteral("B"), QString(), QStringLiteral("Other"), 100.25, {}, {}, {} };
    else if (path.endsWith(QLatin1String("index.mp3")))
        f = { true, QStringLiteral("Index"), QString(), QString(), 1.0, {}, {}, {} };
    else if (path.endsWith(QLatin1String("bracket.mp3")))
        f = { true, QStringLiteral("[x] [!"), QString(), QString(), 1.0, {}, {}, {} };
    else if (path.endsWith(QLatin1String("title.mp3")))
        f = {
            true, QStringLiteral("Best of [!Index]"), QStringLiteral("Alb"), QString(), 3.0, {}, {},
            {}
        };
    return f;
}

QString plsTemplate()
{
    return QStringLiteral("[playlist]\n{{---\nFile[!Index]=[!Path2]\nTitle[!Index]=[!Title]\n"
                          "Length[!Index]=[!Lenght]---}}\nNumberOfEntries=[!Count]\nVersion=2");
}

QString defaultTemplate(const QString &name)
{
    for (const DataBaseConstant::TemplateRow &row : DataBaseConstant::defaultTemplates()) {
        if (row.name == name)
            return row.content;
    }
    return QString();
}

} // namespace

class TestTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void render_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QStringList>("musics");
        QTest::addColumn<QString>("expected");
        const QStringList ab { kA, kB };
        QTest::newRow("relative paths")
            << QStringLiteral("[!Path2]") << ab << QStringLiteral("music\\a.mp3\n..\\b.mp3");
        QTest::newRow("pls") << plsTemplate() << ab
                             << QStringLiteral(
                                    "[playlist]\n\nFile1=music\\a.mp3\nTitle1=A\nLength1=200\n\n"
                                    "File2=..\\b.mp3\nTitle2=B\nLength2=100\n"
                                    "NumberOfEntries=2\nVersion=2");
        QTest::newRow("extended m3u")
            << QStringLiteral("#EXTM3U\n{{---#EXTINF:[!Length],[!Artist] - [!Title]\n[!Path]") << ab
            << QStringLiteral("#EXTM3U\n#EXTINF:200,Singer - A\nE:\\lists\\music\\a.mp3\n"
                              "#EXTINF:100,Other - B\nE:\\b.mp3");
        QTest::newRow("no musics") << QStringLiteral("[!Count]|[!Length]{{---[!Path]---}}[!Lenght]")
                                   << QStringList() << QStringLiteral("0|0.00.0");
        QTest::newRow("start marker only")
            << QStringLiteral("head {{---[!Index];") << ab << QStringLiteral("head 1;\n2;");
        QTest::newRow("end marker only")
            << QStringLiteral("[!Index]---}}tail [!Count]") << ab << QStringLiteral("1\n2tail 2");
        QTest::newRow("second block stays as written")
            << QStringLiteral(
                   "{{---[!Index]---}}{{---[!Index][!Title][!Playlist][!Count][!Length]---}}")
            << ab << QStringLiteral("1\n2{{---[!Index][!Title]Mix2300.75---}}");
        QTest::newRow("title outside the loop")
            << QStringLiteral("[!Title]{{---x---}}") << ab << QStringLiteral("[!Title]x\nx");
        QTest::newRow("empty template")
            << QString() << QStringList { kA, kB, kA } << QStringLiteral("\n\n");
        QTest::newRow("markers inside the block removed")
            << QStringLiteral("{{---a{{---b---}}") << QStringList { kA } << QStringLiteral("ab");
        QTest::newRow("other drive keeps full path")
            << QStringLiteral("[!Path2]") << QStringList { QStringLiteral("D:\\x.mp3") }
            << QStringLiteral("D:\\x.mp3");
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << kA;
        QTest::newRow("index without padding")
            << QStringLiteral("[!Index],") << ten
            << QStringLiteral("1,\n2,\n3,\n4,\n5,\n6,\n7,\n8,\n9,\n10,");
        QTest::newRow("both spellings")
            << QStringLiteral("[!Atrist]/[!Artist]/[!Lenght]/[!Length]") << QStringList { kA }
            << QStringLiteral("Singer/Singer/200.5/200.5");
        QTest::newRow("names and extensions")
            << QStringLiteral("[!FileName]|[!ExtName]")
            << QStringList { QStringLiteral("E:\\x\\Song.Live.MP3"), QStringLiteral("/m/.flac"),
                             QStringLiteral("noext") }
            << QStringLiteral("Song.Live.MP3|mp3\n.flac|flac\nnoext|");
        QTest::newRow("unreadable music")
            << QStringLiteral("[{{---[!Title]|[!Length]|[!Size]---}}][!Length]")
            << QStringList { QStringLiteral("E:\\gone.mp3") } << QStringLiteral("[|0|0]0.0");
        QTest::newRow("title with a tag in it is replaced on")
            << QStringLiteral("[!Title]/[!Album]/[!Index]")
            << QStringList { QStringLiteral("E:\\title.mp3") } << QStringLiteral("Best of 1/Alb/1");
        QTest::newRow("path with a tag in it stays")
            << QStringLiteral("[!Path2]|[!Path]|[!FileName]|[!Index]")
            << QStringList { QStringLiteral("E:\\lists\\[!Index] [!Title].mp3") }
            << QStringLiteral("[!Index] [!Title].mp3|E:\\lists\\[!Index] [!Title].mp3|[!Index] "
                              "[!Title].mp3|1");
        // Replacement runs tag after tag on the growing text: a tag may form
        // across a value and the text beside it.
        QTest::newRow("tag formed around a value")
            << QStringLiteral("[![!Title]] [!Index]")
            << QStringList { QStringLiteral("E:\\index.mp3") } << QStringLiteral("1 1");
        QTest::newRow("tag formed only if the block uses it")
            << QStringLiteral("[![!Title]]") << QStringList { QStringLiteral("E:\\index.mp3") }
            << QStringLiteral("[!Index]");
        QTest::newRow("tag closed by the text after a value")
            << QStringLiteral("[!Title]Index] [!Index]")
            << QStringList { QStringLiteral("E:\\bracket.mp3") } << QStringLiteral("[x] 1 1");
        QTest::newRow("bracket in a value, none in the block")
            << QStringLiteral("[!Title]|[!Index]|[!Count]")
            << QStringList { QStringLiteral("E:\\bracket.mp3"), kA }
            << QStringLiteral("[x] [!|1|2\nA|2|2");
        QTest::newRow("playlist name everywhere")
            << QStringLiteral("<[!Playlist]>{{---[!Playlist]---}}</[!Playlist]>")
            << QStringList { kA } << QStringLiteral("<Mix>Mix</Mix>");
    }
    void render()
    {
        QFETCH(QString, templ);
        QFETCH(QStringList, musics);
        QFETCH(QString, expected);
        TestEnv env;
        QCOMPARE(PlaylistCorrelation::createPlaylistContent(
                     musics, templ, kBase, QStringLiteral("Mix"), QChar(u'\\'), exampleFacts),
                 expected);
    }

    // The duration fields of m3u and pls hold whole seconds (truncated);
    // the length anywhere else keeps its decimal form.
    void durationFields_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("expected");
        const QString extinf = QStringLiteral("{{---#EXTINF:[!Lenght],[!Title]\n[!Path2]---}}");
        QTest::newRow("m3u, long decimal")
            << extinf << 1.0448979591836736 << QStringLiteral("#EXTINF:1,T\nx.mp3");
        QTest::newRow("m3u, just under a second more")
            << extinf << 259.999 << QStringLiteral("#EXTINF:259,T\nx.mp3");
        QTest::newRow("m3u, below a second")
            << extinf << 0.6 << QStringLiteral("#EXTINF:0,T\nx.mp3");
        QTest::newRow("m3u, unreadable") << extinf << -1.0 << QStringLiteral("#EXTINF:0,\nx.mp3");
        QTest::newRow("m3u, indented, other spelling")
            << QStringLiteral("  #EXTINF: [!Length],x") << 3.5 << QStringLiteral("  #EXTINF: 3,x");
        QTest::newRow("pls, numbered and any case")
            << QStringLiteral("Length[!Index]=[!Length]\nlength7=[!Lenght]") << 2.75
            << QStringLiteral("Length1=2\nlength7=2");
        QTest::newRow("text export keeps decimals")
            << QStringLiteral("长度=[!Lenght]|Title=[!Length]|x#EXTINF:[!Length]") << 2.75
            << QStringLiteral("长度=2.75|Title=2.75|x#EXTINF:2.75");
        QTest::newRow("both in one block") << QStringLiteral("#EXTINF:[!Length],[!Length]") << 2.75
                                           << QStringLiteral("#EXTINF:2,2.75");
        QTest::newRow("total after the loop stays decimal")
            << QStringLiteral("{{---#EXTINF:[!Length],---}}\nLength=[!Length]") << 2.75
            << QStringLiteral("#EXTINF:2,\nLength=2.75");
    }
    void durationFields()
    {
        QFETCH(QString, templ);
        QFETCH(double, length);
        QFETCH(QString, expected);
        TestEnv env;
        const auto reader = [length](const QString &) {
            MusicFacts f;
            if (length >= 0)
                f = { true, QStringLiteral("T"), QString(), QString(), length, {}, {}, {} };
            return f;
        };
        QCOMPARE(PlaylistCorrelation::createPlaylistContent({ QStringLiteral("E:\\lists\\x.mp3") },
                                                            templ, kBase, QString(), QChar(u'\\'),
                                                            reader),
                 expected);
    }

    void relativePathSeparator_data()
    {
        QTest::addColumn<QString>("setting"); // the stored PathSeparator, which the engine ignores
        QTest::addColumn<QChar>("separator"); // what the caller passes
        QTest::addColumn<QChar>("own"); // the separator of the playlist being rewritten
        QTest::addColumn<QString>("expected");
        const QString back = QStringLiteral("music\\a.mp3|..\\b.mp3|E:\\b.mp3");
        const QString slash = QStringLiteral("music/a.mp3|../b.mp3|E:\\b.mp3");
        QTest::newRow("backslash") << QString() << QChar(u'\\') << QChar() << back;
        QTest::newRow("slash") << QString() << QChar(u'/') << QChar() << slash;
        QTest::newRow("argument over the stored setting")
            << QStringLiteral("/") << QChar(u'\\') << QChar() << back;
        QTest::newRow("stored setting not read")
            << QStringLiteral("\\") << QChar(u'/') << QChar() << slash;
        QTest::newRow("the playlist's own separator first")
            << QString() << QChar(u'/') << QChar(u'\\') << back;
    }
    void relativePathSeparator()
    {
        QFETCH(QString, setting);
        QFETCH(QChar, separator);
        QFETCH(QChar, own);
        QFETCH(QString, expected);
        TestEnv env;
        DataBaseCorrelation::createTables();
        if (!setting.isEmpty())
            DataBaseCorrelation::setSetting(Setting::PathSeparator, setting);
        PlaylistWriting writing;
        writing.separator = own;
        // Only the relative paths follow the separator; "[!Path]" stays as given.
        QCOMPARE(PlaylistCorrelation::createPlaylistContent({ kA }, QStringLiteral("[!Path2]"),
                                                            kBase, QString(), writing, separator,
                                                            exampleFacts)
                     + QLatin1Char('|')
                     + PlaylistCorrelation::createPlaylistContent(
                         { kB }, QStringLiteral("[!Path2]|[!Path]"), kBase, QString(), writing,
                         separator, exampleFacts),
                 expected);
    }

    void readsEachMusicOnce_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("reads");
        QTest::newRow("every tag and the total")
            << QStringLiteral("[!Lenght]{{---[!Title][!Album][!Artist][!Length]---}}") << 3;
        QTest::newRow("only the total") << QStringLiteral("[!Length]{{---[!Path2]---}}") << 3;
        QTest::newRow("paths only")
            << QStringLiteral("{{---[!Path2][!Index][!Size]---}}[!Count]") << 0;
    }
    void readsEachMusicOnce()
    {
        QFETCH(QString, templ);
        QFETCH(int, reads);
        int calls = 0;
        const auto counting = [&calls](const QString &path) {
            ++calls;
            return exampleFacts(path);
        };
        const QStringList musics { kA, kB, QStringLiteral("E:\\title.mp3"), kA };
        const QString text = PlaylistCorrelation::createPlaylistContent(
            musics, templ, kBase, QString(), QChar(u'\\'), counting);
        QCOMPARE(calls, reads);
        // The values are those of the reader, whatever the caching.
        QCOMPARE(text,
                 PlaylistCorrelation::createPlaylistContent(musics, templ, kBase, QString(),
                                                            QChar(u'\\'), exampleFacts));
    }

    // A long list is rendered in parts on several threads: every item in
    // its place with its number and one line feed between items, the total
    // length summed in list order, each music read once and on the calling
    // thread only.
    void longListInParts_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one part") << 100;
        QTest::newRow("parts") << 40001;
    }
    void longListInParts()
    {
        QFETCH(int, count);
        QStringList musics;
        for (int i = 0; i < count; ++i)
            musics << (i % 1000 == 999
                           ? kA
                           : QStringLiteral("E:\\lists\\d%1\\%2.mp3").arg(i % 7).arg(i));
        QHash<QString, int> reads;
        bool otherThread = false;
        QThread *caller = QThread::currentThread();
        const MusicFactsReader reader = [&](const QString &path) {
            ++reads[path];
            otherThread = otherThread || QThread::currentThread() != caller;
            MusicFacts f;
            f.readable = true;
            const QString name = path.section(QLatin1Char('\\'), -1);
            // Some titles hold a bracket, which takes the tag-by-tag way.
            f.title = name.startsWith(QLatin1Char('5')) ? QStringLiteral("[") + name : name;
            f.length = double(path.size()) / 3.0;
            return f;
        };
        const QString templ = QStringLiteral(
            "#[!Count] [!Length]\n{{---[!Index]:[!Path2]:[!Title]---}}\nend [!Lenght]");
        const QString text = PlaylistCorrelation::createPlaylistContent(
            musics, templ, kBase, QStringLiteral("Mix"), QChar(u'/'), reader);
        QVERIFY(!otherThread);
        QCOMPARE(reads.size(), musics.size() - musics.count(kA) + (musics.contains(kA) ? 1 : 0));
        for (auto it = reads.cbegin(); it != reads.cend(); ++it)
            QCOMPARE(it.value(), 1);
        double total = 0.0;
        QStringList lines;
        for (int i = 0; i < count; ++i) {
            const MusicFacts f = reader(musics.at(i));
            total += f.length;
            lines << QStringLiteral("%1:%2:%3")
                         .arg(i + 1)
                         .arg(FileCorrelation::getRelativePath(musics.at(i), kBase)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/')),
                              f.title);
        }
        const QString totalText = PlaylistCorrelation::decimalText(total);
        const QString expected = QStringLiteral("#%1 %2\n").arg(count).arg(totalText)
            + lines.join(QLatin1Char('\n')) + QStringLiteral("\nend ") + totalText;
        if (text != expected) {
            const QStringList got = text.split(QLatin1Char('\n'));
            const QStringList want = expected.split(QLatin1Char('\n'));
            QCOMPARE(got.size(), want.size());
            for (qsizetype i = 0; i < got.size(); ++i)
                QCOMPARE(got.at(i), want.at(i));
        }
    }

    // A caller that keeps its rows' tags gives them by position: each
    // position is asked once, in order, and only when the template shows tags.
    void factsByPosition_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("titles") << QStringLiteral("[!Index].[!Title]") << true
                                << QStringLiteral("1.A\n2.B\n3.A");
        QTest::newRow("total only") << QStringLiteral("[!Length]{{---[!FileName]---}}") << true
                                    << QStringLiteral("501.25a.mp3\nb.mp3\na.mp3");
        QTest::newRow("paths only") << QStringLiteral("[!Path2]") << false
                                    << QStringLiteral("music\\a.mp3\n..\\b.mp3\nmusic\\a.mp3");
    }
    void factsByPosition()
    {
        QFETCH(QString, templ);
        QFETCH(bool, asked);
        QFETCH(QString, expected);
        const QStringList musics { kA, kB, kA };
        QList<qsizetype> positions;
        MusicFacts held;
        const MusicFactsAt at = [&](qsizetype i) -> const MusicFacts & {
            positions << i;
            held = exampleFacts(musics.at(i));
            return held;
        };
        QCOMPARE(PlaylistCorrelation::createPlaylistContent(musics, templ, kBase, QString(),
                                                            PlaylistWriting(), QChar(u'\\'), at),
                 expected);
        QCOMPARE(positions, asked ? (QList<qsizetype> { 0, 1, 2 }) : QList<qsizetype>());
    }

    void decimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 200.5 << QStringLiteral("200.5");
        QTest::newRow("quarter") << 100.25 << QStringLiteral("100.25");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("whole") << 3.0 << QStringLiteral("3.0");
        QTest::newRow("sum") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
        QTest::newRow("small") << 1e-7 << QStringLiteral("0.0000001");
        QTest::newRow("large") << 1e21 << QStringLiteral("1000000000000000000000.0");
    }
    void decimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PlaylistCorrelation::decimalText(value), text);
        QCOMPARE(text.toDouble(), value);
    }

    void derive_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        const QString ext = QStringLiteral("#EXTM3U\n{{---#EXTINF:[!Length],");
        QTest::newRow("plain m3u") << QStringLiteral("a.m3u") << QStringLiteral("music\\a.mp3\n")
                                   << QStringLiteral("[!Path2]");
        QTest::newRow("extended, tags generalised")
            << QStringLiteral("a.m3u")
            << QStringLiteral("#EXTM3U\r\n#EXTINF:200,Singer - A\r\nmusic\\a.mp3\r\n")
            << ext + QStringLiteral("[!Artist] - [!Title]\n[!Path2]");
        QTest::newRow("extended m3u8, blank lines before the path")
            << QStringLiteral("a.m3u8")
            << QStringLiteral("#EXTM3U\n\n#EXTINF:-1,A《Gold》\n\n   music\\a.mp3  \n")
            << ext + QStringLiteral("[!Title]《[!Album]》\n[!Path2]");
        QTest::newRow("title inside the artist")
            << QStringLiteral("a.m3u")
            << QStringLiteral("#EXTM3U\n#EXTINF:1.5,Loverboy - Love\nlove.mp3")
            << ext + QStringLiteral("[!Title]rboy - [!Title]\n[!Path2]");
        // Text the first music's tags do not explain would give every entry
        // the first one's title: each shows its own file name instead.
        QTest::newRow("first music missing: its file name")
            << QStringLiteral("a.m3u")
            << QStringLiteral("#EXTM3U\n#EXTINF:200,Singer - A\nnothere.mp3")
            << ext + QStringLiteral("[!FileName]\n[!Path2]");
        // A rewritten file keeps the form of its entries: full paths stay
        // full, relative ones relative (to the playlist's folder).
        QTest::newRow("extended with full paths")
            << QStringLiteral("a.m3u")
            << QStringLiteral("#EXTM3U\n#EXTINF:200,X\n/nowhere/a.mp3\n#EXTINF:1,Y\nE:\\b.mp3\n")
            << ext + QStringLiteral("[!FileName]\n[!Path]");
        QTest::newRow("extended, one relative entry among full ones")
            << QStringLiteral("a.m3u")
            << QStringLiteral("#EXTM3U\n#EXTINF:200,X\n/nowhere/a.mp3\n#EXTINF:1,Y\nb.mp3\n")
            << ext + QStringLiteral("[!FileName]\n[!Path2]");
        QTest::newRow("plain m3u with full paths")
            << QStringLiteral("a.m3u") << QStringLiteral("/nowhere/a.mp3\nfile:///nowhere/b.mp3\n")
            << QStringLiteral("[!Path]");
        QTest::newRow("pls with full paths")
            << QStringLiteral("a.pls") << QStringLiteral("[playlist]\nFile1=/nowhere/x.mp3\n")
            << plsTemplate().replace(QStringLiteral("[!Path2]"), QStringLiteral("[!Path]"));
        QTest::newRow("no EXTINF")
            << QStringLiteral("a.m3u") << QStringLiteral("#EXTM3U\nmusic\\a.mp3")
            << QStringLiteral("#EXTM3U\n{{---[!Path2]");
        QTest::newRow("EXTINF last line")
            << QStringLiteral("a.m3u") << QStringLiteral("#EXTM3U\n#EXTINF:3,x\n  \n")
            << QStringLiteral("#EXTM3U\n{{---[!Path2]");
        QTest::newRow("pls") << QStringLiteral("a.pls")
                             << QStringLiteral("[playlist]\nFile1=x.mp3\n") << plsTemplate();
        QTest::newRow("other extension")
            << QStringLiteral("a.txt") << QStringLiteral("{{---[!Path]---}}\n")
            << QStringLiteral("{{---[!Path]---}}\n");
        QTest::newRow("empty file") << QStringLiteral("a.wpl") << QString() << QString();

        const QString wplHead = QStringLiteral("<?wpl version=\"1.0\"?>\n<smil>\n    <head>\n      "
                                               "  <meta name=\"Generator\" content=\"WMP\"/>\n");
        QTest::newRow("wpl")
            << QStringLiteral("a.wpl")
            << wplHead
                + QStringLiteral(
                    "        <meta name = 'ItemCount' content='2'/>\n"
                    "        <META NAME=\"TotalDuration\" CONTENT=\"301\"/>\n"
                    "        <title>Old\nname</title>\n    </head>\n    <body>\n        <SEQ>\n"
                    "            <media src=\"a.mp3\"/>\n        </seq>\n    </body>\n</smil>\n")
            << wplHead
                + QStringLiteral("        <meta name = 'ItemCount' content=\"[!Count]\"/>\n"
                                 "        <META NAME=\"TotalDuration\" content=\"[!Length]\"/>\n"
                                 "        <title>[!Playlist]</title>\n    </head>\n    <body>\n"
                                 "        <seq>\n{{---            <media src=\"[!Path2]\"/>---}}\n "
                                 "       </seq>\n"
                                 "    </body>\n</smil>\n");
        // The file's own indentation is kept, tabs too.
        QTest::newRow("wpl indented with tabs")
            << QStringLiteral("a.wpl")
            << QStringLiteral("<smil>\n\t<body>\n\t\t<seq>\n\t\t\t<media src=\"a.mp3\"/>\n"
                              "\t\t\t<media src=\"b.mp3\"/>\n\t\t</seq>\n\t</body>\n</smil>")
            << QStringLiteral(
                   "<smil>\n\t<body>\n\t\t<seq>\n{{---\t\t\t<media src=\"[!Path2]\"/>---}}"
                   "\n\t\t</seq>\n\t</body>\n</smil>");
        QTest::newRow("wpl on one line: neighbours keep their content")
            << QStringLiteral("a.wpl")
            << QStringLiteral("<smil><head><meta name=\"A\" content=\"1\"/><meta "
                              "name=\"ItemCount\" content=\"9\"/>"
                              "<meta name=\"ItemCount\"/></head><seq></seq></smil>")
            << QStringLiteral("<smil><head><meta name=\"A\" content=\"1\"/><meta "
                              "name=\"ItemCount\" content=\"[!Count]\"/>"
                              "<meta name=\"ItemCount\"/></head><seq>\n{{---<media "
                              "src=\"[!Path2]\"/>---}}\n"
                              "</seq></smil>");
        QTest::newRow("wpl with body only")
            << QStringLiteral("a.wpl")
            << QStringLiteral("<smil><body><media src=\"x\"/></body></smil>")
            << QStringLiteral(
                   "<smil>    <seq>\n{{---<media src=\"[!Path2]\"/>---}}\n    </seq></smil>");
    }
    void derive()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, expected);
        TestEnv env;
        const QString music = env.writeFile(QStringLiteral("music/a.mp3"), "x");
        env.writeFile(QStringLiteral("love.mp3"), "x");
        const QString file = env.writeFile(name, content.toUtf8());
        const auto facts = [&](const QString &path) {
            MusicFacts f;
            if (QDir::cleanPath(path) == music)
                f = { true,
                      QStringLiteral("A"),
                      QStringLiteral("Gold"),
                      QStringLiteral("Singer"),
                      1,
                      {},
                      {},
                      {} };
            else if (path.endsWith(QLatin1String("love.mp3")))
                f = { true,      QStringLiteral("Love"),
                      QString(), QStringLiteral("Loverboy"),
                      1,         {},
                      {},        {} };
            return f;
        };
        QCOMPARE(PlaylistCorrelation::createTemporaryTemplate(file, facts), expected);
    }

    void deriveWplWithoutSeqOrBody()
    {
        TestEnv env;
        const QString file
            = env.writeFile(QStringLiteral("a.wpl"), "<smil><head><title>T</title></head></smil>");
        const QString templ = PlaylistCorrelation::createTemporaryTemplate(file);
        const QString text = PlaylistCorrelation::createPlaylistContent(
            { env.file(QStringLiteral("x.mp3")), env.file(QStringLiteral("y.mp3")) }, templ,
            env.path(), QStringLiteral("T"), QChar(u'\\'),
            [](const QString &) { return MusicFacts(); });
        QCOMPARE(PlaylistCorrelation::entriesFromText(text, QStringLiteral("wpl")),
                 (QStringList { QStringLiteral("x.mp3"), QStringLiteral("y.mp3") }));
        QVERIFY(text.contains(QLatin1String("<title>T</title>")));
    }

    // Deriving, rendering the same musics and reading the file back gives
    // the entries it had.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::newRow("m3u")
            << QStringLiteral("lists/r.m3u")
            << QStringLiteral(
                   "sub\\[!Index] 一.mp3\n..\\up.mp3\nmissing.mp3\nsub\\[!Index] 一.mp3\n");
        QTest::newRow("m3u8 extended")
            << QStringLiteral("lists/r.m3u8")
            << QStringLiteral("#EXTM3U\n#EXTINF:5,T\nsub\\[!Index] 一.mp3\n#EXTINF:5,T\n"
                              "..\\up.mp3\n");
        QTest::newRow("pls")
            << QStringLiteral("lists/r.pls")
            << QStringLiteral("[playlist]\nFile1=sub\\[!Index] 一.mp3\nFile2=..\\R&amp;B.mp3\n"
                              "NumberOfEntries=2\n");
        QTest::newRow("wpl")
            << QStringLiteral("lists/r.wpl")
            << QStringLiteral(
                   "<smil><head><title>x</title></head><body><seq>\n"
                   "<media src=\"..\\R&amp;B.mp3\"/>\n<media src='sub\\[!Index] 一.mp3'/>\n"
                   "<media src=\"missing.mp3\"/>\n</seq></body></smil>");
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        TestEnv env;
        env.writeFile(QStringLiteral("lists/sub/[!Index] 一.mp3"), "x");
        env.writeFile(QStringLiteral("up.mp3"), "x");
        const QString file = env.writeFile(name, content.toUtf8());
        const QStringList before
            = PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 0).entries;
        QVERIFY(before.size() >= 2);
        const auto none = [](const QString &) { return MusicFacts(); };
        const QString templ = PlaylistCorrelation::createTemporaryTemplate(file, none);
        const QString text = PlaylistCorrelation::createPlaylistContent(
            before, templ, env.file(QStringLiteral("lists")),
            PlaylistCorrelation::getPlaylistName(file), QChar(u'\\'), none);
        QVERIFY(FileCorrelation::saveTextFile(file, text, QStringLiteral("UTF-8")));
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(file, 1, 0).entries, before);
        QCOMPARE(PlaylistCorrelation::getMusicCountFromPlaylist(file), before.size());
    }

    // Hostile templates finish and keep their rules.
    void hostileTemplates_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("musics");
        QTest::newRow("10 MB of open brackets")
            << QString(5 * 1024 * 1024, QLatin1Char('['))
                   .replace(QLatin1String("[["), QLatin1String("[!"))
            << 2;
        QTest::newRow("many start markers")
            << QStringLiteral("{{---").repeated(200000) + QStringLiteral("[!Index]") << 3;
        QTest::newRow("many end markers") << QStringLiteral("---}}[!Count]").repeated(200000) << 3;
    }
    void hostileTemplates()
    {
        QFETCH(QString, templ);
        QFETCH(int, musics);
        QStringList list;
        for (int i = 0; i < musics; ++i)
            list << kA;
        const QString text = PlaylistCorrelation::createPlaylistContent(
            list, templ, kBase, QString(), QChar(u'\\'), exampleFacts);
        QVERIFY(!text.isEmpty());
        if (templ.startsWith(QLatin1String("{{---")))
            QCOMPARE(text, QStringLiteral("1\n2\n3"));
        if (templ.startsWith(QLatin1String("---}}")))
            QVERIFY(text.startsWith(QStringLiteral("\n\n3---}}3---}}")));
    }

    // The stored default templates render what their formats' readers take.
    void defaultTemplatesReadBack_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("ext");
        QTest::newRow("m3u") << QStringLiteral("默认m3u模板") << QStringLiteral("m3u");
        QTest::newRow("wpl") << QStringLiteral("默认wpl模板") << QStringLiteral("wpl");
        QTest::newRow("pls") << QStringLiteral("默认pls模板") << QStringLiteral("pls");
        QTest::newRow("extended m3u") << QStringLiteral("m3u扩展版") << QStringLiteral("m3u");
    }
    void defaultTemplatesReadBack()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, ext);
        const QStringList musics { kA, kB, QStringLiteral("E:\\lists\\R&B\\c.mp3") };
        const QString text = PlaylistCorrelation::createPlaylistContent(
            musics, defaultTemplate(templateName), kBase, QStringLiteral("Mix"), QChar(u'\\'),
            exampleFacts);
        QCOMPARE(PlaylistCorrelation::entriesFromText(text, ext),
                 (QStringList { QStringLiteral("music\\a.mp3"), QStringLiteral("..\\b.mp3"),
                                QStringLiteral("R&B\\c.mp3") }));
    }
};

QTEST_MAIN(TestTemplate)
#include "tst_template.moc"
