// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli as a whole: usage text of every group, the exit codes of bad
// usage and of failed operations, and the commands that stream standard input.
#include "testenv.h"

#include <QtTest>

class TestCliUsage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpOfEveryGroup_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("group");
        for (const char *g : { "path", "text", "playlist", "tags", "lyrics", "lrc", "drives",
                               "label", "analyse", "repair", "copy", "settings" })
            QTest::newRow(g) << QStringList { QString::fromLatin1(g), QStringLiteral("--help") }
                             << QString::fromLatin1(g);
        QTest::newRow("command of a group")
            << QStringList { QStringLiteral("playlist"), QStringLiteral("entries"),
                             QStringLiteral("--help") }
            << QStringLiteral("playlist");
        QTest::newRow("after other words")
            << QStringList { QStringLiteral("tags"), QStringLiteral("write"),
                             QStringLiteral("x.mp3"), QStringLiteral("--help") }
            << QStringLiteral("tags");
    }
    void helpOfEveryGroup()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, group);
        TestEnv env;
        const TestEnv::CliResult r = env.cli(args);
        QCOMPARE(r.exitCode, 0);
        const QByteArray lead = "cantorel-cli " + group.toUtf8();
        QVERIFY2(r.out.startsWith(lead) && QByteArray(" \n").contains(r.out.at(lead.size())),
                 r.out.constData());
        // The program's own usage names the group too.
        QVERIFY(env.cli({ QStringLiteral("--help") }).out.contains("  " + group.toUtf8() + '\n'));
    }

    // Words that the GUI library would take as its own options are texts of
    // the command like any other.
    void wordsReachTheCommand_data()
    {
        QTest::addColumn<QString>("word");
        for (const char *w :
             { "-reverse", "--reverse", "-platform", "-style", "-session", "-nograb" })
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void wordsReachTheCommand()
    {
        QFETCH(QString, word);
        TestEnv env;
        TestEnv::CliResult r = env.cli(
            { QStringLiteral("text"), QStringLiteral("convert"), QStringLiteral("q2b"), word });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, word.toUtf8());
        r = env.cli({ QStringLiteral("text"), QStringLiteral("sort"), word });
        QCOMPARE(r.exitCode, 2);
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no group") << QStringList {};
        QTest::newRow("unknown group") << QStringList { "play" };
        QTest::newRow("path: unknown command") << QStringList { "path", "shorten", "a" };
        QTest::newRow("path form: bad mode") << QStringList { "path", "form", "a", "2" };
        QTest::newRow("path relative: one path") << QStringList { "path", "relative", "a" };
        QTest::newRow("text similarity: one text") << QStringList { "text", "similarity", "a" };
        QTest::newRow("text convert: unknown operation")
            << QStringList { "text", "convert", "upper", "a" };
        QTest::newRow("text sort: unknown flag") << QStringList { "text", "sort", "--reverse" };
        QTest::newRow("playlist: no command") << QStringList { "playlist" };
        QTest::newRow("playlist count: no file") << QStringList { "playlist", "count" };
        QTest::newRow("playlist entries: bad range")
            << QStringList { "playlist", "entries", "x.m3u", "--range", "some" };
        QTest::newRow("playlist entries: range without value")
            << QStringList { "playlist", "entries", "x.m3u", "--range" };
        QTest::newRow("playlist render: no base")
            << QStringList { "playlist", "render", "--format", "m3u" };
        QTest::newRow("playlist render: name without value")
            << QStringList { "playlist", "render", "--format", "m3u", "--base", ".", "--name" };
        QTest::newRow("playlist convert: to without value")
            << QStringList { "playlist", "convert", "x.m3u", "--to" };
        QTest::newRow("playlist merge: one file") << QStringList { "playlist", "merge", "x.m3u" };
        QTest::newRow("playlist number: no file") << QStringList { "playlist", "number" };
        QTest::newRow("lyrics: unknown command") << QStringList { "lyrics", "clear", "x.mp3" };
        QTest::newRow("lyrics write: lang without value")
            << QStringList { "lyrics", "write", "x.mp3", "--lang" };
        QTest::newRow("lrc: two files") << QStringList { "lrc", "parse", "a.lrc", "b.lrc" };
        QTest::newRow("drives: an argument") << QStringList { "drives", "x" };
        QTest::newRow("label set: no encoding") << QStringList { "label", "set", "/", "L" };
        QTest::newRow("analyse: depth without value") << QStringList { "analyse", ".", "--depth" };
        QTest::newRow("analyse: negative depth") << QStringList { "analyse", ".", "--depth", "-1" };
        QTest::newRow("repair: threshold without value")
            << QStringList { "repair", "x.m3u", "--threshold" };
        QTest::newRow("repair: threshold too high")
            << QStringList { "repair", "x.m3u", "--threshold", "101" };
        QTest::newRow("copy: no target") << QStringList { "copy", "x.m3u" };
        QTest::newRow("settings set: no value") << QStringList { "settings", "set", "Volume" };
    }
    void badUsage()
    {
        QFETCH(QStringList, args);
        TestEnv env;
        const TestEnv::CliResult r = env.cli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    // Options a command does not know are bad usage, never ignored; a flag
    // takes no value. The option is named in the reason.
    void unknownOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("misspelt flag")
            << QStringList { "playlist", "entries", "@/l.m3u", "--fulll" } << QByteArray("--fulll");
        QTest::newRow("misspelt option with value")
            << QStringList { "playlist", "entries", "@/l.m3u", "--rang=all" }
            << QByteArray("--rang");
        QTest::newRow("flag given a value")
            << QStringList { "playlist", "entries", "@/l.m3u", "--full=yes" }
            << QByteArray("--full");
        QTest::newRow("option of another command")
            << QStringList { "playlist", "count", "@/l.m3u", "--range", "all" }
            << QByteArray("--range");
        QTest::newRow("before the file")
            << QStringList { "playlist", "--fulll", "entries", "@/l.m3u" } << QByteArray("--fulll");
        QTest::newRow("tags read: a write option")
            << QStringList { "tags", "read", "@/a.mp3", "--title", "T" } << QByteArray("--title");
        QTest::newRow("lyrics read: a write option")
            << QStringList { "lyrics", "read", "@/a.mp3", "--lang=eng" } << QByteArray("--lang");
        QTest::newRow("lrc parse")
            << QStringList { "lrc", "parse", "@/a.lrc", "--plain" } << QByteArray("--plain");
        QTest::newRow("drives") << QStringList { "drives", "--all" } << QByteArray("--all");
        QTest::newRow("label get")
            << QStringList { "label", "get", "/", "--raw" } << QByteArray("--raw");
        QTest::newRow("analyse") << QStringList { "analyse", "@", "--deep" }
                                 << QByteArray("--deep");
        QTest::newRow("repair") << QStringList { "repair", "@/l.m3u", "--lock" }
                                << QByteArray("--lock");
        QTest::newRow("copy") << QStringList { "copy", "@/l.m3u", "@", "--flatten" }
                              << QByteArray("--flatten");
        QTest::newRow("settings templates")
            << QStringList { "settings", "templates", "--default" } << QByteArray("--default");
        QTest::newRow("playlist convert")
            << QStringList { "playlist", "convert", "@/l.m3u", "--to", "pls", "--force" }
            << QByteArray("--force");
        QTest::newRow("playlist number")
            << QStringList { "playlist", "number", "@/l.m3u", "--width=3" }
            << QByteArray("--width");
    }
    void unknownOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, named);
        TestEnv env;
        env.writeFile(QStringLiteral("l.m3u"), "gone.mp3\n");
        const TestEnv::CliResult r
            = env.cli(args.replaceInStrings(QStringLiteral("@"), env.path()));
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(named), r.err.constData());
        // Nothing was done: the playlist is still the only file.
        QCOMPARE(QDir(env.path())
                     .entryList({ QStringLiteral("*.m3u"), QStringLiteral("*.pls") }, QDir::Files),
                 QStringList { QStringLiteral("l.m3u") });
    }

    // "--opt=value" is the same as "--opt value"; the word after an option
    // that takes a value is that value even when it looks like an option;
    // after "--" every word is an argument.
    void optionForms_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("same");
        QTest::addColumn<QByteArray>("out");
        const QStringList render { "playlist", "render", "--template", "@/t.txt", "--base", "@" };
        QTest::newRow("--range=missing")
            << QStringList { "playlist", "entries", "@/l.m3u", "--range=missing" }
            << QStringList { "playlist", "entries", "@/l.m3u", "--range", "missing" }
            << QByteArray("{\"entries\":[\"gone.mp3\"]}\n");
        QTest::newRow("--name=a=b")
            << render + QStringList { "--name=a=b" } << render + QStringList { "--name", "a=b" }
            << QByteArray("<a=b>");
        QTest::newRow("a flag's name as a value")
            << render + QStringList { "--name", "--full" }
            << render + QStringList { "--name=--full" } << QByteArray("<--full>");
        QTest::newRow("an option's name as a value")
            << QStringList { "playlist", "render", "--template", "@/t.txt",
                             "--name",   "--base", "--base",     "@" }
            << render + QStringList { "--name=--base" } << QByteArray("<--base>");
        QTest::newRow("empty value") << render + QStringList { "--name=" }
                                     << render + QStringList { "--name", "" } << QByteArray("<>");
        QTest::newRow("arguments after --")
            << render + QStringList { "--name", "N", "--", "--x.mp3" }
            << render + QStringList { "--name=N", "--", "--x.mp3" } << QByteArray("<N>--x.mp3;");
    }
    void optionForms()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, same);
        QFETCH(QByteArray, out);
        TestEnv env;
        env.writeFile(QStringLiteral("l.m3u"), "gone.mp3\nl.m3u\n");
        env.writeFile(QStringLiteral("t.txt"), "<[!Playlist]>{{---[!FileName];---}}");
        const TestEnv::CliResult r
            = env.cli(args.replaceInStrings(QStringLiteral("@"), env.path()));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, out);
        const TestEnv::CliResult s
            = env.cli(same.replaceInStrings(QStringLiteral("@"), env.path()));
        QCOMPARE(s.exitCode, 0);
        QCOMPARE(s.out, out);
    }

    // Operations that cannot be done: exit 1 with the reason on standard
    // error, and nothing on standard output.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("playlist count: missing file")
            << QStringList { "playlist", "count", "@/none.m3u" } << QByteArray("no such file");
        QTest::newRow("label get: missing root")
            << QStringList { "label", "get", "@/no-drive" } << QByteArray("no such drive");
        QTest::newRow("repair: missing start folder")
            << QStringList { "repair", "@/l.m3u", "--start", "@/nowhere" }
            << QByteArray("no such folder");
        QTest::newRow("analyse: missing folder")
            << QStringList { "analyse", "@/nowhere" } << QByteArray("no such folder");
        QTest::newRow("copy: missing target")
            << QStringList { "copy", "@/l.m3u", "@/nowhere" } << QByteArray("does not exist");
        QTest::newRow("text convert: bad expression")
            << QStringList { "text", "convert", "part-b2q:(", "abc" }
            << QByteArray("invalid expression");
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, reason);
        TestEnv env;
        env.writeFile(QStringLiteral("l.m3u"), "gone.mp3\n");
        const TestEnv::CliResult r
            = env.cli(args.replaceInStrings(QStringLiteral("@"), env.path()));
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(reason), r.err.constData());
    }

    // Many pairs, the last line without its line feed: one ratio per pair, in
    // order, each exactly as the single-pair command prints it.
    void similarityPairsOnLargeInput()
    {
        TestEnv env;
        const int count = 300000;
        QByteArray input;
        for (int i = 0; i < count; ++i)
            input += "song " + QByteArray::number(i) + " 晴天\tsong " + QByteArray::number(i % 97)
                + " 晴\n";
        input.chop(1);
        const TestEnv::CliResult r = env.cli(
            { QStringLiteral("text"), QStringLiteral("similarity"), QStringLiteral("--pairs") },
            input);
        QCOMPARE(r.exitCode, 0);
        const QList<QByteArray> lines = r.out.split('\n');
        QCOMPARE(lines.size(), count + 1);
        QVERIFY(lines.last().isEmpty());
        for (const int i : { 0, 5, 96, 97, 123456, count - 1 }) {
            const TestEnv::CliResult one
                = env.cli({ QStringLiteral("text"), QStringLiteral("similarity"),
                            QStringLiteral("song %1 晴天").arg(i),
                            QStringLiteral("song %1 晴").arg(i % 97) });
            QCOMPARE(lines.at(i), one.out);
        }
    }

    void convertReadsStandardInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("dash") << QStringList { "text", "convert", "t2s", "-" };
        QTest::newRow("no text") << QStringList { "text", "convert", "t2s" };
    }
    void convertReadsStandardInput()
    {
        QFETCH(QStringList, args);
        TestEnv env;
        QByteArray input;
        QByteArray expected;
        for (int i = 0; i < 50000; ++i) {
            input += "漢語 " + QByteArray::number(i) + "\r\n";
            expected += "汉语 " + QByteArray::number(i) + "\r\n";
        }
        const TestEnv::CliResult r = env.cli(args, input);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.size(), expected.size());
        QVERIFY(r.out == expected);
    }
};

QTEST_GUILESS_MAIN(TestCliUsage)
#include "tst_cli_usage.moc"
