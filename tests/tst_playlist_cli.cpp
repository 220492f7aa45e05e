// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli playlist entries|count|name|derive|render|merge|move.
#include "playlistcorrelation.h"
#include "testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class TestPlaylistCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QVariantList>("missing");
        QTest::newRow("as written")
            << QStringList() << QStringList { QStringLiteral("a.mp3"), QStringLiteral("gone.mp3") }
            << QVariantList();
        QTest::newRow("full, marked")
            << QStringList { QStringLiteral("--full"), QStringLiteral("--range"),
                             QStringLiteral("marked") }
            << QStringList { QStringLiteral("@/l/a.mp3"), QStringLiteral("@/l/gone.mp3") }
            << QVariantList { 1 };
        QTest::newRow("valid") << QStringList { QStringLiteral("--range"), QStringLiteral("valid") }
                               << QStringList { QStringLiteral("a.mp3") } << QVariantList();
        QTest::newRow("missing") << QStringList { QStringLiteral("--range"),
                                                  QStringLiteral("missing") }
                                 << QStringList { QStringLiteral("gone.mp3") } << QVariantList();
    }
    void entries()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, entries);
        QFETCH(QVariantList, missing);
        TestEnv env;
        env.writeFile(QStringLiteral("l/a.mp3"), "x");
        const QString list
            = env.writeFile(QStringLiteral("l/p.m3u"), "#EXTM3U\r\na.mp3\r\ngone.mp3\r\n");
        const auto r = env.cli(
            QStringList { QStringLiteral("playlist"), QStringLiteral("entries"), list } + options);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.endsWith("}\n"));
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(strings(o.value(QStringLiteral("entries"))),
                 entries.replaceInStrings(QStringLiteral("@"), env.path()));
        QCOMPARE(o.contains(QStringLiteral("missing")), options.contains(QStringLiteral("marked")));
        QCOMPARE(o.value(QStringLiteral("missing")).toArray().toVariantList(), missing);
    }

    void smallCommands()
    {
        TestEnv env;
        const QString wpl
            = env.writeFile(QStringLiteral("p.wpl"),
                            "<smil><head><title>Road 路</title></head><body><seq>\n"
                            "<media src=\"a.mp3\"/>\n<media src=\"b.mp3\"/>\n</seq></body></smil>");
        auto r = env.cli({ QStringLiteral("playlist"), QStringLiteral("count"), wpl });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("2"));
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("name"), wpl });
        QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("Road 路"));
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("derive"), wpl });
        QCOMPARE(r.out,
                 QByteArray("<smil><head><title>[!Playlist]</title></head><body><seq>\n"
                            "{{---<media src=\"[!Path2]\"/>---}}\n</seq></body></smil>"));
    }

    void render_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("stored m3u")
            << QStringList { QStringLiteral("--format"), QStringLiteral("m3u") } << 0
            << QByteArray("a.mp3\n..\\o\\b.mp3");
        QTest::newRow("stored pls")
            << QStringList { QStringLiteral("--format"), QStringLiteral("PLS") } << 0
            << QByteArray("[playlist]\n\nFile1=a.mp3\nTitle1=\nLength1=0\n\nFile2=..\\o\\b.mp3\n"
                          "Title2=\nLength2=0\nNumberOfEntries=2\nVersion=2\n");
        QTest::newRow("template file")
            << QStringList { QStringLiteral("--template"), QStringLiteral("@/t.txt") } << 0
            << QByteArray("<Mix>1 a.mp3\n2 b.mp3</Mix>");
        QTest::newRow("nothing stored")
            << QStringList { QStringLiteral("--format"), QStringLiteral("asx") } << 1
            << QByteArray();
        QTest::newRow("both sources")
            << QStringList { QStringLiteral("--format"), QStringLiteral("m3u"),
                             QStringLiteral("--template"), QStringLiteral("@/t.txt") }
            << 2 << QByteArray();
    }
    void render()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        TestEnv env;
        QCOMPARE(env.cli({ QStringLiteral("settings"), QStringLiteral("templates"),
                           QStringLiteral("--defaults") })
                     .exitCode,
                 0);
        env.writeFile(QStringLiteral("t.txt"),
                      "<[!Playlist]>{{---[!Index] [!FileName]---}}</[!Playlist]>");
        args.replaceInStrings(QStringLiteral("@"), env.path());
        const auto r
            = env.cli(QStringList { QStringLiteral("playlist"), QStringLiteral("render") } + args
                      + QStringList { QStringLiteral("--base"), env.file(QStringLiteral("l")),
                                      QStringLiteral("--name"), QStringLiteral("Mix"),
                                      env.file(QStringLiteral("l/a.mp3")),
                                      env.file(QStringLiteral("o/b.mp3")) });
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode == 0)
            QCOMPARE(r.out, out);
        else
            QVERIFY(!r.err.isEmpty());
    }

    // The entries are written straight into JSON text: the bytes are those
    // QJsonDocument gives for the same object.
    void entriesJsonBytes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("as written") << QStringList();
        QTest::newRow("full, marked")
            << QStringList { QStringLiteral("--full"), QStringLiteral("--range"),
                             QStringLiteral("marked") };
    }
    void entriesJsonBytes()
    {
        QFETCH(QStringList, args);
        TestEnv env;
        env.writeFile(QStringLiteral("l/a \"q\" 晴天.mp3"), "x");
        const QString list = env.writeFile(
            QStringLiteral("l/p.m3u"),
            QByteArray(
                "a \"q\" 晴天.mp3\nb\\c\td\x01\x1f.mp3\n\xF0\x9F\x8E\xB5 \xE2\x80\xA8/x.mp3\n"
                "\xC3\xA9\x7F.mp3\n"));
        const auto r = env.cli(
            QStringList { QStringLiteral("playlist"), QStringLiteral("entries"), list } + args);
        QCOMPARE(r.exitCode, 0);
        const bool marked = !args.isEmpty();
        const auto musics
            = PlaylistCorrelation::getMusicsListFromPlaylist(list, marked ? 1 : 0, marked ? 3 : 0);
        QCOMPARE(musics.entries.size(), 4);
        QJsonObject o;
        o.insert(QStringLiteral("entries"), QJsonArray::fromStringList(musics.entries));
        if (marked) {
            QJsonArray missing;
            for (int i : musics.missing)
                missing.append(i);
            QCOMPARE(missing.size(), 3);
            o.insert(QStringLiteral("missing"), missing);
        }
        QCOMPARE(r.out, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    }

    // With no template stored, rendering a format uses that format's
    // built-in default: the same text as after storing the defaults.
    void renderOnAFreshDatabase_data()
    {
        QTest::addColumn<QString>("format");
        for (const char *f : { "m3u", "m3u8", "pls", "wpl", "txt", "xls" })
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void renderOnAFreshDatabase()
    {
        QFETCH(QString, format);
        TestEnv env;
        const QStringList args { QStringLiteral("playlist"),         QStringLiteral("render"),
                                 QStringLiteral("--format"),         format,
                                 QStringLiteral("--base"),           env.file(QStringLiteral("l")),
                                 QStringLiteral("--name"),           QStringLiteral("Mix"),
                                 env.file(QStringLiteral("l/a.mp3")) };
        const auto fresh = env.cli(args);
        QCOMPARE(fresh.exitCode, 0);
        QVERIFY(fresh.out.contains("a.mp3"));
        QCOMPARE(env.cli({ QStringLiteral("settings"), QStringLiteral("templates"),
                           QStringLiteral("--defaults") })
                     .exitCode,
                 0);
        const auto stored = env.cli(args);
        QCOMPARE(stored.exitCode, 0);
        QCOMPARE(fresh.out, stored.out);
    }

    // A playlist over 64 MiB is counted piece by piece and its entries are
    // refused with the reason; neither holds the file in memory.
    void hugePlaylists()
    {
        TestEnv env;
        const QString small = env.writeFile(QStringLiteral("small.m3u"), "a.mp3\n");
        const QString big = env.file(QStringLiteral("big.m3u"));
        QByteArray block;
        for (int i = 0; i < 40000; ++i)
            block += "#EXTINF:1,x\nmusic/" + QByteArray::number(i).rightJustified(8, '0')
                + " track.mp3\n";
        qint64 lines = 0;
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            while (f.size() <= (qint64(72) << 20)) {
                QCOMPARE(f.write(block), qint64(block.size()));
                lines += 40000;
            }
        }
        const qint64 size = QFileInfo(big).size();
        // Peak memory of one call, from the kernel's accounting of children.
        const auto measured = [&](const QStringList &args) {
            QProcess p;
            p.start(QStringLiteral("/usr/bin/python3"),
                    QStringList {
                        QStringLiteral("-c"),
                        QStringLiteral(
                            "import resource,subprocess,sys\n"
                            "r=subprocess.run(sys.argv[1:],capture_output=True)\n"
                            "sys.stdout.write(r.stdout.decode()+'|'+r.stderr.decode()+'|'+str(r."
                            "returncode)+'|'"
                            "+str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))\n"),
                        TestEnv::cliPath(), QStringLiteral("--db"),
                        env.file(QStringLiteral("system.db")) }
                        + args);
            p.waitForFinished(120000);
            return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('|'));
        };
        const QStringList base
            = measured({ QStringLiteral("playlist"), QStringLiteral("count"), small });
        QCOMPARE(base.value(0).trimmed(), QStringLiteral("1"));
        const QStringList count
            = measured({ QStringLiteral("playlist"), QStringLiteral("count"), big });
        QCOMPARE(count.value(2), QStringLiteral("0"));
        QCOMPARE(count.value(0).trimmed(), QString::number(lines));
        const qint64 countGrowth
            = (count.value(3).toLongLong() - base.value(3).toLongLong()) * 1024;
        // Reading the file whole would take it once as bytes and twice as text.
        // (AddressSanitizer keeps freed memory in quarantine, so its builds
        // cannot judge the peak.)
        if (!kSanitized)
            QVERIFY2(countGrowth < size / 2, qPrintable(QString::number(countGrowth)));
        const QStringList entries
            = measured({ QStringLiteral("playlist"), QStringLiteral("entries"), big });
        QCOMPARE(entries.value(2), QStringLiteral("1"));
        QVERIFY2(entries.value(1).contains(QLatin1String("too large")),
                 qPrintable(entries.value(1)));
        QVERIFY(entries.value(0).isEmpty());
        const qint64 entriesGrowth
            = (entries.value(3).toLongLong() - base.value(3).toLongLong()) * 1024;
        if (!kSanitized)
            QVERIFY2(entriesGrowth < size / 4, qPrintable(QString::number(entriesGrowth)));
        // Merging into it refuses too and leaves it as it was.
        const QByteArray head = readAll(big).left(64);
        const auto merged
            = env.cli({ QStringLiteral("playlist"), QStringLiteral("merge"), big, small });
        QCOMPARE(merged.exitCode, 1);
        QCOMPARE(QFileInfo(big).size(), size);
        QCOMPARE(readAll(big).left(64), head);
    }

    void mergeAndMove()
    {
        TestEnv env;
        const QString target = env.writeFile(QStringLiteral("l/t.m3u"), "a.mp3\n");
        const QString append = env.writeFile(QStringLiteral("o/s.m3u"), "b.mp3\n");
        auto r = env.cli({ QStringLiteral("playlist"), QStringLiteral("merge"), target, append });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(target), QByteArray("a.mp3\r\n..\\o\\b.mp3"));
        QCOMPARE(readAll(append), QByteArray("b.mp3\n"));

        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("move"), target,
                      env.file(QStringLiteral("l/")) });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("same-folder"));
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("move"), target,
                      env.file(QStringLiteral("o")) });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.out), env.file(QStringLiteral("o/t.m3u")));
        QCOMPARE(readAll(env.file(QStringLiteral("o/t.m3u"))), QByteArray("..\\l\\a.mp3\r\nb.mp3"));
        QVERIFY(QFile::exists(target)); // the old file stays

        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("move"), target,
                      env.file(QStringLiteral("nowhere")) });
        QCOMPARE(r.exitCode, 1);
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("merge"), target,
                      env.file(QStringLiteral("none.m3u")) });
        QCOMPARE(r.exitCode, 1);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no command") << QStringList { QStringLiteral("playlist") } << 2;
        QTest::newRow("unknown command")
            << QStringList { QStringLiteral("playlist"), QStringLiteral("shuffle") } << 2;
        QTest::newRow("count without file")
            << QStringList { QStringLiteral("playlist"), QStringLiteral("count") } << 2;
        QTest::newRow("bad range")
            << QStringList { QStringLiteral("playlist"), QStringLiteral("entries"),
                             QStringLiteral("x.m3u"), QStringLiteral("--range"),
                             QStringLiteral("some") }
            << 2;
        QTest::newRow("render without base")
            << QStringList { QStringLiteral("playlist"), QStringLiteral("render"),
                             QStringLiteral("--format"), QStringLiteral("m3u") }
            << 2;
        QTest::newRow("missing playlist")
            << QStringList { QStringLiteral("playlist"), QStringLiteral("count"),
                             QStringLiteral("/nonexistent/x.m3u") }
            << 1;
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        TestEnv env;
        const auto r = env.cli(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_MAIN(TestPlaylistCli)
#include "tst_playlist_cli.moc"
