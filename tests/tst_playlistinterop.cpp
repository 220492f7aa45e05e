// SPDX-License-Identifier: GPL-3.0-or-later
// Our playlists as other programs read them: every format rendered by the
// command-line program for a small music folder, then read back by
// totem-pl-parser (the reader of GNOME programs) and, for WPL, by Python's
// XML parser (expat); moved playlists too; and playlists totem writes, read
// by us.
#include "databaseconstant.h"
#include "fixtures.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString judge()
{
    return Fixtures::script(QStringLiteral("totem_playlist.py"));
}

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run python(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    Run r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The files as the file system names them, so that "a/../b" and "b" agree.
QStringList canonical(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths) {
        const QString c = QFileInfo(p).canonicalFilePath();
        out << (c.isEmpty() ? QStringLiteral("<missing> ") + p : c);
    }
    return out;
}

// What totem-pl-parser finds in a playlist, as files.
QStringList totemReads(const QString &playlist)
{
    const Run r = python({ judge(), QStringLiteral("read"), playlist });
    if (r.code != 0)
        return { QStringLiteral("<totem failed> ") + r.err };
    return canonical(lines(r.out));
}

// What cantorel-cli finds in a playlist, as files; a missing entry or a
// failed command is named in the list, so the comparison shows it.
QStringList cantorelReads(const TestEnv &env, const QString &playlist)
{
    const auto read = env.cli({ QStringLiteral("playlist"), QStringLiteral("entries"), playlist,
                                QStringLiteral("--full"), QStringLiteral("--range"),
                                QStringLiteral("marked") });
    if (read.exitCode != 0)
        return { QStringLiteral("<cantorel-cli failed> ") + QString::fromUtf8(read.err) };
    const QJsonObject o = QJsonDocument::fromJson(read.out).object();
    QStringList entries;
    for (const QJsonValue &v : o.value(QStringLiteral("entries")).toArray())
        entries << v.toString();
    entries = canonical(entries);
    for (const QJsonValue &v : o.value(QStringLiteral("missing")).toArray())
        entries << QStringLiteral("<missing at> ") + QString::number(v.toInt());
    return entries;
}

// The src values of a WPL as expat reads them, against the file's folder.
QStringList expatReads(const QString &playlist)
{
    const Run r = python({ QStringLiteral("-c"),
                           QStringLiteral("import os,sys,xml.etree.ElementTree as E\n"
                                          "d=os.path.dirname(sys.argv[1])\n"
                                          "for m in E.parse(sys.argv[1]).iter('media'):\n"
                                          "    print(os.path.join(d,m.get('src')))\n"),
                           playlist });
    if (r.code != 0)
        return { QStringLiteral("<expat failed> ") + r.err };
    return canonical(lines(r.out));
}

// The musics of the folder: names other readers trip on ("&", "#", "%",
// spaces, Chinese) and one music outside the playlist's folder.
QStringList writeMusics(const TestEnv &env)
{
    QStringList musics;
    for (const char *name :
         { "lists/a.mp3", "lists/华语/晴天.mp3", "lists/R&B/x y 100%.ogg", "up/b #1.mp3" })
        musics << env.writeFile(QString::fromUtf8(name), "x");
    return musics;
}

} // namespace

class TestPlaylistInterop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const Run r = python({ judge(), QStringLiteral("check") });
        if (r.code == 3)
            QSKIP("totem-pl-parser is not installed (scripts/deps.sh installs "
                  "python3-gi and gir1.2-totemplparser-1.0)");
        QCOMPARE(r.code, 0);
    }

    // Each built-in template of a playlist format.
    void renderedFilesReadElsewhere_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("templ");
        for (const DataBaseConstant::TemplateRow &row : DataBaseConstant::defaultTemplates()) {
            if (row.extension == QLatin1String("txt") || row.extension == QLatin1String("xls"))
                continue;
            QTest::newRow(qPrintable(row.name)) << row.extension << row.content;
        }
    }
    void renderedFilesReadElsewhere()
    {
        QFETCH(QString, extension);
        QFETCH(QString, templ);
        TestEnv env;
        const QStringList musics = writeMusics(env);
        QCOMPARE(env.cli({ QStringLiteral("settings"), QStringLiteral("set"),
                           QStringLiteral("PathSeparator"), QStringLiteral("/") })
                     .exitCode,
                 0);
        const QString templateFile = env.writeFile(QStringLiteral("t.txt"), templ.toUtf8());
        const auto rendered
            = env.cli(QStringList { QStringLiteral("playlist"), QStringLiteral("render"),
                                    QStringLiteral("--template"), templateFile,
                                    QStringLiteral("--base"), env.file(QStringLiteral("lists")),
                                    QStringLiteral("--name"), QStringLiteral("Tom & Jerry") }
                      + musics);
        QCOMPARE(rendered.exitCode, 0);
        const QString playlist
            = env.writeFile(QStringLiteral("lists/p.") + extension, rendered.out);
        QCOMPARE(totemReads(playlist), canonical(musics));
        if (extension == QLatin1String("wpl"))
            QCOMPARE(expatReads(playlist), canonical(musics));

        // Moved to another folder, it still names the same files.
        QDir().mkpath(env.file(QStringLiteral("elsewhere/deeper")));
        const auto moved = env.cli({ QStringLiteral("playlist"), QStringLiteral("move"), playlist,
                                     env.file(QStringLiteral("elsewhere/deeper")) });
        QCOMPARE(moved.exitCode, 0);
        const QString target = env.file(QStringLiteral("elsewhere/deeper/p.") + extension);
        QCOMPARE(totemReads(target), canonical(musics));
        if (extension == QLatin1String("wpl"))
            QCOMPARE(expatReads(target), canonical(musics));
    }

    // The lengths in the built-in m3u and pls templates, as totem reads
    // them: whole seconds. A decimal there ("2.75") reads as minutes and
    // seconds (2 minutes 75 seconds).
    void lengthsReadElsewhere_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("templ");
        for (const DataBaseConstant::TemplateRow &row : DataBaseConstant::defaultTemplates()) {
            if ((row.extension == QLatin1String("m3u") || row.extension == QLatin1String("pls"))
                && row.content.contains(QLatin1String("[!Lenght]")))
                QTest::newRow(qPrintable(row.name)) << row.extension << row.content;
        }
    }
    void lengthsReadElsewhere()
    {
        QFETCH(QString, extension);
        QFETCH(QString, templ);
        TestEnv env;
        QDir().mkpath(env.file(QStringLiteral("lists")));
        const QStringList musics {
            Fixtures::writeSilentWav(env.file(QStringLiteral("lists/a.wav")), 2.75),
            Fixtures::writeSilentWav(env.file(QStringLiteral("lists/b.wav")), 1.5),
        };
        QVERIFY(!musics.contains(QString()));
        const QString templateFile = env.writeFile(QStringLiteral("t.txt"), templ.toUtf8());
        const auto rendered
            = env.cli(QStringList { QStringLiteral("playlist"), QStringLiteral("render"),
                                    QStringLiteral("--template"), templateFile,
                                    QStringLiteral("--base"), env.file(QStringLiteral("lists")) }
                      + musics);
        QCOMPARE(rendered.exitCode, 0);
        const QString playlist
            = env.writeFile(QStringLiteral("lists/p.") + extension, rendered.out);
        QCOMPARE(totemReads(playlist), canonical(musics));
        QStringList seconds;
        if (extension == QLatin1String("pls")) {
            // totem hands the Length lines over with its entries.
            const Run r = python({ judge(), QStringLiteral("durations"), playlist });
            QVERIFY2(r.code == 0, qPrintable(r.err));
            seconds = lines(r.out);
        } else {
            // totem reads no length from #EXTINF lines; its duration reader
            // judges the texts that stand there.
            static const QRegularExpression extinf(QStringLiteral("^#EXTINF:([^,]*),"),
                                                   QRegularExpression::MultilineOption);
            QStringList texts;
            for (auto it = extinf.globalMatch(QString::fromUtf8(rendered.out)); it.hasNext();)
                texts << it.next().captured(1);
            QCOMPARE(texts, (QStringList { QStringLiteral("2"), QStringLiteral("1") }));
            const Run r = python(QStringList { judge(), QStringLiteral("seconds") } + texts);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            seconds = lines(r.out);
        }
        QCOMPARE(seconds, (QStringList { QStringLiteral("2"), QStringLiteral("1") }));
    }

    // With backslashes (the setting's default) the players of the sticks
    // read them; here Cantorel itself resolves every entry.
    void backslashesResolvedByCantorel_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char *e : { "m3u", "m3u8", "pls", "wpl" })
            QTest::newRow(e) << QString::fromLatin1(e);
    }
    void backslashesResolvedByCantorel()
    {
        QFETCH(QString, extension);
        TestEnv env;
        const QStringList musics = writeMusics(env);
        const auto rendered
            = env.cli(QStringList { QStringLiteral("playlist"), QStringLiteral("render"),
                                    QStringLiteral("--format"), extension, QStringLiteral("--base"),
                                    env.file(QStringLiteral("lists")) }
                      + musics);
        QCOMPARE(rendered.exitCode, 0);
        QVERIFY(rendered.out.contains("..\\up\\b #1.mp3"));
        const QString playlist
            = env.writeFile(QStringLiteral("lists/p.") + extension, rendered.out);
        QCOMPARE(cantorelReads(env, playlist), canonical(musics));
    }

    // Playlists totem writes (relative paths, and file: URIs for music
    // outside the folder) name the same files for us.
    void writtenByTotem_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("m3u") << QStringLiteral("m3u");
        QTest::newRow("pls") << QStringLiteral("pls");
    }
    void writtenByTotem()
    {
        QFETCH(QString, extension);
        TestEnv env;
        const QStringList musics = writeMusics(env);
        const QString playlist = env.file(QStringLiteral("lists/t.") + extension);
        const Run w = python(QStringList { judge(), QStringLiteral("write"), playlist, extension }
                             + musics);
        QCOMPARE(w.code, 0);
        QCOMPARE(cantorelReads(env, playlist), canonical(musics));
    }
};

QTEST_MAIN(TestPlaylistInterop)
#include "tst_playlistinterop.moc"
