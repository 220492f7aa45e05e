// SPDX-License-Identifier: GPL-3.0-or-later
// Work shared out among threads gives exactly what the same work gives one
// item at a time: similarity batches, sorting, repair matching, folder
// analysis, and tag files read through the reading stream and then saved.
#include "fixtures.h"
#include "testenv.h"

#include "detachedtree.h"
#include "folderanalysis.h"
#include "listcorrelation.h"
#include "musicinfo.h"
#include "repaircorrelation.h"
#include "stringcorrelation.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

QString randomName(QRandomGenerator &rng)
{
    static const QStringList parts { QStringLiteral("晴天"),   QStringLiteral("稻香"),
                                     QStringLiteral("Love"),   QStringLiteral("Story"),
                                     QStringLiteral("周杰伦"), QStringLiteral("Live"),
                                     QStringLiteral("01"),     QStringLiteral("2"),
                                     QStringLiteral("夜曲"),   QStringLiteral(" - "),
                                     QStringLiteral("ä"),      QStringLiteral("😀") };
    QString s;
    const int n = rng.bounded(1, 6);
    for (int k = 0; k < n; ++k)
        s += parts.at(rng.bounded(int(parts.size())));
    return s;
}

struct BytePair
{
    const char *name;
    QByteArray a;
    QByteArray b;
};

QList<BytePair> bytePairs()
{
    return {
        { "ascii", "Love Story.mp3", "Love Stroy.mp3" },
        { "chinese", "周杰伦 - 晴天", "晴天 周杰伦" },
        { "four-byte characters",
          "\xF0\x9F\x98\x80"
          "a\xF0\xA0\x80\x80",
          "a\xF0\x9F\x98\x80" },
        { "invalid byte",
          "ab\xFF"
          "cd",
          "abcd" },
        { "truncated sequence at the end", "晴\xE5\xA4", "晴天" },
        { "overlong form", "\xC0\xAFx", "/x" },
        { "overlong three bytes", "\xE0\x80\xAFx", "\xEF\xBF\xBDx" },
        { "encoded surrogate", "\xED\xA0\x80z", "z" },
        { "above U+10FFFF", "\xF4\x90\x80\x80q", "q" },
        { "byte order mark first",
          "\xEF\xBB\xBF"
          "abc",
          "abc" },
        { "byte order mark inside",
          "a\xEF\xBB\xBF"
          "bc",
          "\xEF\xBB\xBF\xEF\xBB\xBF"
          "abc" },
        { "noncharacters", "\xEF\xBF\xBEx\xEF\xB7\x90", "x\xEF\xBF\xBF\xEF\xB7\x90" },
        { "nul characters", QByteArray("a\0b", 3), QByteArray("\0ab", 3) },
        { "both empty", QByteArray(), QByteArray() },
        { "second empty", "abc", QByteArray() },
        { "a tab in the second text", "a", "a\tb" },
        { "ratio below 0.01", "x", QByteArray(250, 'y') + 'x' },
        { "ratio below 0.0001", "x", QByteArray(30000, 'y') + 'x' },
        { "ratio 2/3", "ab", "abxy" },
        { "ratio 0.01", "a", QByteArray(198, 'b') + 'a' },
    };
}

// The line `text similarity --pairs` writes for a pair: the ratio of the
// texts QString::fromUtf8 makes of the bytes, as the single call writes it.
QByteArray ratioLine(const QByteArray &a, const QByteArray &b)
{
    return QString::number(
               StringCorrelation::getTextSimilarity(QString::fromUtf8(a), QString::fromUtf8(b)),
               'g', QLocale::FloatingPointShortest)
               .toLatin1()
        + '\n';
}

bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

class TestBatches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Enough pairs for every core to get a share; each ratio as the single
    // call gives it, in the order of the lines.
    void similarityPairsAsOneByOne()
    {
        TestEnv env;
        QRandomGenerator rng(7);
        QByteArray input;
        QByteArray expected;
        for (int k = 0; k < 60000; ++k) {
            const QString a = randomName(rng);
            const QString b = rng.bounded(3) ? randomName(rng) : a;
            input += a.toUtf8() + '\t' + b.toUtf8() + (k % 5 ? "\n" : "\r\n");
            expected += QString::number(StringCorrelation::getTextSimilarity(a, b), 'g',
                                        QLocale::FloatingPointShortest)
                            .toLatin1()
                + '\n';
        }
        const TestEnv::CliResult r = env.cli(
            { QStringLiteral("text"), QStringLiteral("similarity"), QStringLiteral("--pairs") },
            input);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.out.size(), expected.size());
        QVERIFY(r.out == expected);
    }

    // A line without a tab deep in a batch: the ratios before it, then the
    // failure naming it, whichever thread met it.
    void similarityPairsStopAtTheBadLine()
    {
        TestEnv env;
        QByteArray input;
        for (int k = 0; k < 50000; ++k)
            input += k == 31234 ? QByteArray("no tab here\n") : QByteArray("abc\tabd\n");
        const TestEnv::CliResult r = env.cli(
            { QStringLiteral("text"), QStringLiteral("similarity"), QStringLiteral("--pairs") },
            input);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out.count('\n'), 31234);
        QVERIFY(r.err.contains("line 31235"));
    }

    // Texts as the bytes came: valid or not, with a byte order mark or a
    // character U+FFFE, a line end of CR LF or none. Each ratio is the one
    // of the texts QString::fromUtf8 makes of the bytes, written as the
    // single call writes it (tiny ratios in the exponent form included).
    void similarityPairsOfAnyBytes_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        for (const BytePair &p : bytePairs())
            QTest::newRow(p.name) << p.a << p.b;
    }
    void similarityPairsOfAnyBytes()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        TestEnv env;
        for (const QByteArray &end : { QByteArray("\n"), QByteArray("\r\n"), QByteArray() }) {
            const TestEnv::CliResult r = env.cli(
                { QStringLiteral("text"), QStringLiteral("similarity"), QStringLiteral("--pairs") },
                a + '\t' + b + end);
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.err, QByteArray());
            QCOMPARE(r.out, ratioLine(a, b));
        }
    }

    // All of them together many times over, so that they fall on every
    // thread and across the blocks the input is read in, and a line longer
    // than such a block: still one ratio per line in the order of the lines.
    void similarityPairsOfAnyBytesTogether()
    {
        const QList<BytePair> pairs = bytePairs();
        QByteArray input;
        QByteArray expected;
        for (int round = 0; round < 2000; ++round) {
            for (const BytePair &p : pairs) {
                input += p.a + '\t' + p.b + (round % 2 ? "\r\n" : "\n");
                expected += ratioLine(p.a, p.b);
            }
            if (round == 1000) {
                const QByteArray longA = QByteArray("晴天 ").repeated(60000);
                const QByteArray longB = QByteArray("晴 天").repeated(50000);
                input += longA + '\t' + longB + '\n';
                expected += ratioLine(longA, longB);
            }
        }
        TestEnv env;
        const TestEnv::CliResult r = env.cli(
            { QStringLiteral("text"), QStringLiteral("similarity"), QStringLiteral("--pairs") },
            input);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.count('\n'), expected.count('\n'));
        QVERIFY(r.out == expected);
    }

    // A reader down the pipe gets the ratios of what was written so far
    // while the input is still open; the rest follows once it is closed.
    void similarityPairsStream()
    {
        TestEnv env;
        QProcess p;
        p.start(TestEnv::cliPath(),
                { QStringLiteral("--db"), env.file(QStringLiteral("system.db")),
                  QStringLiteral("text"), QStringLiteral("similarity"),
                  QStringLiteral("--pairs") });
        QVERIFY(p.waitForStarted(10000));
        const QByteArray line("01 周杰伦 - 晴天.mp3\t周杰伦-晴天 (Live).flac\n");
        const QByteArray ratio = ratioLine("01 周杰伦 - 晴天.mp3", "周杰伦-晴天 (Live).flac");
        const int first = 40000; // well over the blocks the input is read in
        p.write(line.repeated(first));
        QVERIFY(p.waitForBytesWritten(60000));
        QByteArray out;
        while (out.isEmpty() && p.state() == QProcess::Running && p.waitForReadyRead(60000))
            out += p.readAllStandardOutput();
        QVERIFY2(!out.isEmpty(), "no ratio came before the input was closed");
        QVERIFY(out.size() < ratio.size() * (first + 1000));
        p.write(line.repeated(1000));
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        out += p.readAllStandardOutput();
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(out.size(), ratio.size() * (first + 1000));
        QVERIFY(out == ratio.repeated(first + 1000));
    }

    // Lines that are not valid UTF-8, or begin with a byte order mark, come
    // out as their decoded text; valid lines as they came. The order is
    // stringsSort's, for enough lines that the keys are made on many threads.
    void sortBytesAndOrder()
    {
        TestEnv env;
        QRandomGenerator rng(11);
        QList<QByteArray> lines;
        for (int k = 0; k < 30000; ++k)
            lines << randomName(rng).toUtf8();
        lines << QByteArray("\xEF\xBB\xBF"
                            "bom")
              << QByteArray("bad\xFF") << QByteArray("\xED\xA0\x80z") << QByteArray("x\xEF\xBB\xBF")
              << QByteArray() << QByteArray("007 a") << QByteArray("7 a");
        QStringList texts;
        for (const QByteArray &l : lines)
            texts << QString::fromUtf8(l);
        for (const bool desc : { false, true }) {
            QByteArray expected;
            for (const QString &t : ListCorrelation::stringsSort(texts, desc))
                expected += t.toUtf8() + '\n';
            QStringList args { QStringLiteral("text"), QStringLiteral("sort") };
            if (desc)
                args << QStringLiteral("--desc");
            const TestEnv::CliResult r = env.cli(args, lines.join('\n') + '\n');
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.out == expected, desc ? "descending" : "ascending");
        }
    }

    // Equal keys keep their first order, in both directions, also across
    // the ranges the sort is cut into.
    void sortIsStable()
    {
        QStringList texts;
        for (int k = 0; k < 20000; ++k)
            texts << (k % 3 ? QStringLiteral("same") : QStringLiteral("other %1").arg(k % 7));
        for (const bool desc : { false, true }) {
            const QList<int> order = ListCorrelation::stringsSortOrder(texts, desc);
            QCOMPARE(order.size(), texts.size());
            for (qsizetype k = 1; k < order.size(); ++k) {
                if (texts.at(order.at(k - 1)) == texts.at(order.at(k)))
                    QVERIFY(order.at(k - 1) < order.at(k));
            }
        }
    }

    void repairOnAllCoresAsOneByOne()
    {
        QTemporaryDir dir;
        QRandomGenerator rng(3);
        for (int k = 0; k < 600; ++k) {
            const QString folder = dir.filePath(QStringLiteral("d%1").arg(k % 9));
            QDir().mkpath(folder);
            QVERIFY(touch(folder + QLatin1Char('/') + randomName(rng) + QStringLiteral(".mp3")));
        }
        // Enough entries that they are shared out among several threads.
        QStringList entries;
        for (int k = 0; k < 240; ++k)
            entries << QStringLiteral("..\\gone\\") + randomName(rng) + QStringLiteral(".mp3");
        const MusicListing listing = MusicListing::listFolder(dir.path());
        for (const int percent : { 30, 70 }) {
            const QList<QList<RepairCorrelation::Candidate>> all
                = RepairCorrelation::findMusics(listing, entries, dir.path(), percent, false);
            QCOMPARE(all.size(), entries.size());
            qsizetype found = 0;
            for (qsizetype k = 0; k < entries.size(); ++k) {
                const QList<RepairCorrelation::Candidate> one = RepairCorrelation::findMusic(
                    listing, entries.at(k), dir.path(), percent, false);
                QCOMPARE(all.at(k).size(), one.size());
                for (qsizetype c = 0; c < one.size(); ++c) {
                    QCOMPARE(all.at(k).at(c).path, one.at(c).path);
                    QCOMPARE(all.at(k).at(c).similarity, one.at(c).similarity);
                }
                found += one.size();
            }
            QVERIFY(found > 0);
        }
    }

    // More sub-folders than one window of listing ahead, nested, with a
    // link back up and a hidden folder; and a descriptor limit far below
    // the number of folders, which listing ahead must never come near.
    void analysisOfAWideTree()
    {
        QTemporaryDir dir;
        int expected = 0;
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 150; ++b) {
                const QString folder = dir.filePath(
                    QStringLiteral("a%1/b%2").arg(a).arg(b, 3, 10, QLatin1Char('0')));
                QVERIFY(QDir().mkpath(folder));
                for (int m = 0; m < (b % 4); ++m, ++expected)
                    QVERIFY(touch(folder + QStringLiteral("/%1.mp3").arg(m)));
                QVERIFY(touch(folder + QStringLiteral("/cover.jpg")));
            }
        }
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a1/.hidden"))));
        QVERIFY(touch(dir.filePath(QStringLiteral("a1/.hidden/x.mp3"))));
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("a2/b001/up"))));

        // In process, against the counts made here.
        DetachedTree tree(dir.path());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("leads back to a folder above it")));
        QCOMPARE(FolderAnalysis::analysisPathMusic(tree, tree.root(), 4, 1, {}), expected);
        const QJsonObject json = DetachedTree::toJson(tree.root());
        QCOMPARE(json.value(QStringLiteral("count")).toInt(), expected);
        const QJsonArray top = json.value(QStringLiteral("folders")).toArray();
        QCOMPARE(top.size(), 3);
        QCOMPARE(top.at(0).toObject().value(QStringLiteral("folders")).toArray().size(), 150);
        QCOMPARE(top.at(0)
                     .toObject()
                     .value(QStringLiteral("folders"))
                     .toArray()
                     .at(3)
                     .toObject()
                     .value(QStringLiteral("own"))
                     .toInt(),
                 3);

        // The command line under a limit of 64 open files gives the same.
        TestEnv env;
        QProcess p;
        p.setChildProcessModifier([] {
            const rlimit limit { 64, 64 };
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        p.start(TestEnv::cliPath(),
                { QStringLiteral("--db"), env.file(QStringLiteral("system.db")),
                  QStringLiteral("analyse"), dir.path(), QStringLiteral("--depth"),
                  QStringLiteral("4") });
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonObject cli = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(cli, json);
        QVERIFY(!p.readAllStandardError().contains("cannot"));
    }

    // Every file object reads through the reading stream; one that has read
    // (fields, pictures, length) and is then written saves for real, and
    // mutagen reads what it saved.
    void saveThroughTheReadingStream()
    {
        QTemporaryDir made;
        QVERIFY(Fixtures::makeMusic(made.path(), QStringLiteral("mp3,flac,ogg,m4a,wma,ape")));
        for (const QString &name : QDir(made.path()).entryList(QDir::Files)) {
            const QString path = made.filePath(name);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            musicInfo info(path);
            const MusicObject music = info.openMusic(1);
            QVERIFY2(music, qPrintable(name));
            QVERIFY(info.getMusicLenght(2, music).toDouble() > 0);
            info.getMusic_pictures(music);
            info.writeMusic_title(music, QStringLiteral("新的标题 %1").arg(name));
            QVERIFY2(info.saveMusicInfo(music), qPrintable(name));
            QProcess mutagen;
            mutagen.start(QStringLiteral("/usr/bin/python3"),
                          { Fixtures::script(QStringLiteral("mutagen_tags.py")), path });
            QVERIFY(mutagen.waitForFinished(60000));
            const QJsonObject seen = QJsonDocument::fromJson(mutagen.readAllStandardOutput())
                                         .object()
                                         .value(path)
                                         .toObject();
            QVERIFY2(QJsonDocument(seen).toJson().contains(
                         QStringLiteral("新的标题 %1").arg(name).toUtf8()),
                     qPrintable(name + QStringLiteral(": ")
                                + QString::fromUtf8(QJsonDocument(seen).toJson())));
            QCOMPARE(musicInfo(path).getMusic_title(), QStringLiteral("新的标题 %1").arg(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestBatches)
#include "tst_batches.moc"
