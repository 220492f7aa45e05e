// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli as a well-behaved command: a successful call writes nothing on
// standard error (outside a desktop session too), and a command that handles
// no image never loads Qt Gui, while one that does loads it and gets the
// pictures right; likewise TagLib for commands that open no music file.
#include "fixtures.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = TestEnv::CliResult;

// Runs the program as a shell outside a desktop session would: no
// XDG_RUNTIME_DIR, no display. With `libraries`, the dynamic loader lists
// every library it loads (LD_DEBUG goes to standard error, so the program's
// own standard error is not judged then).
Run runCli(const TestEnv &env, const QStringList &args, const QByteArray &input = QByteArray(),
           bool libraries = false)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    e.remove(QStringLiteral("DISPLAY"));
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    e.remove(QStringLiteral("QT_QPA_PLATFORM"));
    e.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (libraries)
        e.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    return env.cli(args, input, e);
}

bool loaded(const QByteArray &loaderLog, const QByteArray &library)
{
    for (const QByteArray &line : loaderLog.split('\n')) {
        if (line.contains("file=") && line.contains(library))
            return true;
    }
    return false;
}

} // namespace

class TestCliStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;

    // The arguments with each "@name" replaced by the made music file's path.
    QStringList made(QStringList args) const
    {
        for (QString &a : args) {
            if (a.startsWith(QLatin1Char('@')))
                a = m_made.filePath(a.mid(1));
        }
        return args;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(Fixtures::makeMusic(m_made.path(), QStringLiteral("mp3,flac"))); }

    void quietOnSuccess_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("--version") << QStringList { "--version" } << QByteArray();
        QTest::newRow("settings get")
            << QStringList { "settings", "get", "TextCode", "x" } << QByteArray();
        QTest::newRow("text sort") << QStringList { "text", "sort" } << QByteArray("b\na\n");
        QTest::newRow("text similarity --pairs")
            << QStringList { "text", "similarity", "--pairs" } << QByteArray("ab\tabc\n");
        // An mp3 without an APEv2 tag: which tag blocks a file lacks is no
        // news on every read.
        QTest::newRow("tags read mp3")
            << QStringList { "tags", "read", "@mp3.mp3" } << QByteArray();
        QTest::newRow("tags read flac")
            << QStringList { "tags", "read", "@flac.flac" } << QByteArray();
    }

    void quietOnSuccess()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        TestEnv env;
        const Run r = runCli(env, made(args), input);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!r.out.isEmpty());
        QCOMPARE(r.err, QByteArray());
    }

    void noGuiWithoutImages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("--version") << QStringList { "--version" } << QByteArray();
        QTest::newRow("text sort") << QStringList { "text", "sort" } << QByteArray("b\na\n");
        QTest::newRow("text convert")
            << QStringList { "text", "convert", "s2t", "汉字" } << QByteArray();
        QTest::newRow("path form") << QStringList { "path", "form", "a/b" } << QByteArray();
        // PNG covers are measured from their header: no image library.
        QTest::newRow("tags read, PNG cover")
            << QStringList { "tags", "read", "@flac.flac" } << QByteArray();
    }

    void noGuiWithoutImages()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        TestEnv env;
        const Run r = runCli(env, made(args), input, true);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(loaded(r.err, "libQt6Core"), "the loader log lists the libraries");
        QVERIFY(!loaded(r.err, "libQt6Gui"));
        QVERIFY(!loaded(r.err, "libEGL"));
        QVERIFY(!loaded(r.err, "libfontconfig"));
        QVERIFY(!loaded(r.err, "libX11"));
        // Nor the label libraries: D-Bus (with libsystemd) and libblkid.
        QVERIFY(!loaded(r.err, "libQt6DBus"));
        QVERIFY(!loaded(r.err, "libdbus-1"));
        QVERIFY(!loaded(r.err, "libsystemd"));
        QVERIFY(!loaded(r.err, "libblkid"));
        QVERIFY(!loaded(r.err, "cantorel-drives"));
    }

    // TagLib (with the tags module) is loaded by the commands that open a
    // music file, and only by them.
    void tagLibOnlyForMusic_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("tagLib");
        QTest::newRow("--version") << QStringList { "--version" } << QByteArray() << false;
        QTest::newRow("text sort")
            << QStringList { "text", "sort" } << QByteArray("b\na\n") << false;
        QTest::newRow("analyse") << QStringList { "analyse", "@" } << QByteArray() << false;
        QTest::newRow("tags read")
            << QStringList { "tags", "read", "@mp3.mp3" } << QByteArray() << true;
        QTest::newRow("lyrics read")
            << QStringList { "lyrics", "read", "@flac.flac" } << QByteArray() << true;
    }

    void tagLibOnlyForMusic()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(bool, tagLib);
        TestEnv env;
        const Run r = runCli(env, made(args), input, true);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(loaded(r.err, "libQt6Core"), "the loader log lists the libraries");
        QCOMPARE(loaded(r.err, "libtag.so"), tagLib);
        QCOMPARE(loaded(r.err, "cantorel-tags"), tagLib);
    }

    // A program copied without its tags module says so and fails the
    // commands that open music, instead of reading every file as empty; the
    // other commands work as before.
    void missingTagsModuleFails()
    {
        TestEnv env;
        const QString lone = env.path() + QStringLiteral("/lone/cantorel-cli");
        QVERIFY(QDir().mkpath(QFileInfo(lone).path()));
        QVERIFY(QFile::copy(TestEnv::cliPath(), lone));
        const auto run = [&](const QStringList &args, const QByteArray &input) {
            QProcess p;
            p.start(lone, QStringList { QStringLiteral("--db"), env.file("system.db") } + args);
            p.write(input);
            p.closeWriteChannel();
            p.waitForFinished(60000);
            return std::make_pair(p.exitCode(), p.readAllStandardError());
        };
        const auto tags = run({ QStringLiteral("tags"), QStringLiteral("read"),
                                m_made.filePath(QStringLiteral("mp3.mp3")) },
                              QByteArray());
        QCOMPARE(tags.first, 1);
        QVERIFY2(tags.second.contains("cantorel-tags"), tags.second.constData());
        const auto sort = run({ QStringLiteral("text"), QStringLiteral("sort") }, "b\na\n");
        QCOMPARE(sort.first, 0);
        QCOMPARE(sort.second, QByteArray());
    }

    // Reading a label opens libblkid when it is needed, and only that: the
    // D-Bus module is for writing labels.
    void labelReadLoadsBlkid()
    {
        TestEnv env;
        const QString image
            = Fixtures::makeImage(env.path(), QStringLiteral("vfat"), QStringLiteral("LAZY"));
        QVERIFY2(!image.isEmpty(), "mkfs.vfat (dosfstools) makes the image");
        const Run r = runCli(env, { QStringLiteral("label"), QStringLiteral("get"), image },
                             QByteArray(), true);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("LAZY"));
        QVERIFY(loaded(r.err, "libblkid"));
        QVERIFY(!loaded(r.err, "libQt6DBus"));
    }

    // A JPEG cover is measured from its header (no image library), and the
    // image library is loaded when the picture must really be decoded: the
    // picture is set, measured and exported right.
    void jpegThroughTheImageModule()
    {
        TestEnv env;
        const QString music = env.path() + QStringLiteral("/song.mp3");
        QVERIFY(QFile::copy(m_made.filePath(QStringLiteral("mp3.mp3")), music));
        QFile::setPermissions(music, QFile::ReadOwner | QFile::WriteOwner);
        const QString jpeg = env.writeFile(QStringLiteral("cover.jpg"),
                                           Fixtures::imageBytes(37, 23, Qt::darkCyan, "JPEG"));

        Run r = runCli(env,
                       { QStringLiteral("tags"), QStringLiteral("picture-set"), music,
                         QStringLiteral("--type"), QStringLiteral("3"), jpeg });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());

        r = runCli(env, { QStringLiteral("tags"), QStringLiteral("read"), music }, QByteArray(),
                   true);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(loaded(r.err, "libQt6Core"), "the loader log lists the libraries");
        QVERIFY(!loaded(r.err, "cantorel-images"));
        QVERIFY(!loaded(r.err, "libQt6Gui"));
        QJsonObject cover;
        for (const QJsonValue &p :
             QJsonDocument::fromJson(r.out).array().at(0).toObject().value("pictures").toArray()) {
            if (p.toObject().value("type").toInt() == 3)
                cover = p.toObject();
        }
        QCOMPARE(cover.value("mime").toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(cover.value("width").toInt(), 37);
        QCOMPARE(cover.value("height").toInt(), 23);

        const QString out = env.path() + QStringLiteral("/exported.png");
        const QStringList exportArgs { QStringLiteral("tags"),
                                       QStringLiteral("picture-export"),
                                       music,
                                       QStringLiteral("--type"),
                                       QStringLiteral("3"),
                                       out };
        r = runCli(env, exportArgs);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        r = runCli(env, exportArgs, QByteArray(), true);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(loaded(r.err, "cantorel-images"));
        QVERIFY(loaded(r.err, "libQt6Gui"));
        const QImage exported(out);
        QCOMPARE(exported.size(), QSize(37, 23));
    }
};

QTEST_GUILESS_MAIN(TestCliStartup)
#include "tst_cli_startup.moc"
