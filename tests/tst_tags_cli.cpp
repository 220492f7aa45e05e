// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli tags: the JSON of "read", the exit codes, and the writes
// judged by mutagen.
#include "fixtures.h"
#include "testenv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject mutagenView(const QString &path)
{
    return Fixtures::mutagen(path);
}

QJsonArray readJson(const TestEnv &env, const QStringList &files)
{
    const TestEnv::CliResult r
        = env.cli(QStringList { QStringLiteral("tags"), QStringLiteral("read") } + files);
    if (r.exitCode != 0 || !r.out.endsWith('\n'))
        return QJsonArray();
    return QJsonDocument::fromJson(r.out).array();
}

} // namespace

class TestTagsCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;

    QString copyOf(const QString &file, const QTemporaryDir &dir)
    {
        const QString to = dir.filePath(file);
        QFile::copy(m_made.filePath(file), to);
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                { Fixtures::script(QStringLiteral("make_music.py")), m_made.path(),
                  QStringLiteral("--formats"), QStringLiteral("mp3,flac,ape,ogg") });
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QProcess bare;
        bare.start(QStringLiteral("/usr/bin/python3"),
                   { Fixtures::script(QStringLiteral("make_music.py")),
                     m_made.filePath(QStringLiteral("bare")), QStringLiteral("--formats"),
                     QStringLiteral("mp3"), QStringLiteral("--untagged") });
        QVERIFY(bare.waitForFinished(120000));
        QCOMPARE(bare.exitCode(), 0);
    }

    void readPrintsOneObjectPerFile()
    {
        TestEnv env;
        const QString mp3 = m_made.filePath(QStringLiteral("mp3.mp3"));
        const QString missing = m_made.filePath(QStringLiteral("missing.flac"));
        const QJsonArray all = readJson(env, { mp3, missing });
        QCOMPARE(all.size(), 2);
        const QJsonObject o = all.at(0).toObject();
        QCOMPARE(o.keys(),
                 (QStringList { "album", "artist", "bitrate", "genre", "length", "path", "pictures",
                                "title", "year" }));
        QCOMPARE(o.value(QStringLiteral("path")).toString(), mp3);
        QCOMPARE(o.value(QStringLiteral("title")).toString(), QStringLiteral("晴天 Sunny"));
        QCOMPARE(o.value(QStringLiteral("year")).toString(), QStringLiteral("2003"));
        QVERIFY(o.value(QStringLiteral("length")).isDouble());
        QVERIFY(o.value(QStringLiteral("length")).toDouble() > 0.4);
        QVERIFY(o.value(QStringLiteral("bitrate")).toString().endsWith(QLatin1String(" KB")));
        const QJsonArray pictures = o.value(QStringLiteral("pictures")).toArray();
        QCOMPARE(pictures.size(), 2);
        const QJsonObject cover = pictures.at(0).toObject();
        QCOMPARE(cover.keys(),
                 (QStringList { "bytes", "desc", "height", "mime", "type", "width" }));
        QCOMPARE(cover.value(QStringLiteral("type")).toInt(), 3);
        QCOMPARE(cover.value(QStringLiteral("width")).toInt(), 4);
        QCOMPARE(cover.value(QStringLiteral("bytes")).toInt(), 73);

        const QJsonObject none = all.at(1).toObject();
        QCOMPARE(none.value(QStringLiteral("path")).toString(), missing);
        QCOMPARE(none.value(QStringLiteral("title")).toString(), QString());
        QCOMPARE(none.value(QStringLiteral("length")).toDouble(), 0.0);
        QCOMPARE(none.value(QStringLiteral("bitrate")).toString(), QString());
        QVERIFY(none.value(QStringLiteral("pictures")).toArray().isEmpty());
    }

    // The JSON is written directly, not through QJsonDocument: it must be
    // the very bytes QJsonDocument writes for the same values, also for
    // texts that need escaping, pictures and files that cannot be read.
    void readWritesWhatQtWrites()
    {
        TestEnv env;
        QTemporaryDir dir;
        const QString mp3 = copyOf(QStringLiteral("mp3.mp3"), dir);
        const QString flac = copyOf(QStringLiteral("flac.flac"), dir);
        const QString title = QStringLiteral("a\"b\\c\t\x01\x1f\x7f é 周 𝄞 \u2028/");
        QCOMPARE(env.cli({ QStringLiteral("tags"), QStringLiteral("write"), mp3,
                           QStringLiteral("--title"), title, QStringLiteral("--album"),
                           QStringLiteral("line\nbreak\r") })
                     .exitCode,
                 0);
        QCOMPARE(env.cli({ QStringLiteral("tags"), QStringLiteral("write"), flac,
                           QStringLiteral("--artist"), QStringLiteral("\\\\server\\\"x\"") })
                     .exitCode,
                 0);
        const QStringList files { mp3,
                                  flac,
                                  m_made.filePath(QStringLiteral("ape.ape")),
                                  m_made.filePath(QStringLiteral("ogg.ogg")),
                                  m_made.filePath(QStringLiteral("bare/mp3.mp3")),
                                  dir.filePath(QStringLiteral("missing \"quoted\".mp3")),
                                  dir.filePath(QStringLiteral("名字.mid")) };
        const TestEnv::CliResult r
            = env.cli(QStringList { QStringLiteral("tags"), QStringLiteral("read") } + files);
        QCOMPARE(r.exitCode, 0);
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(r.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(parsed.array().size(), files.size());
        QCOMPARE(parsed.array().at(0).toObject().value(QStringLiteral("title")).toString(), title);
        QCOMPARE(r.out, parsed.toJson(QJsonDocument::Compact) + '\n');
    }

    void writeThenRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("titleKey");
        QTest::newRow("mp3") << "mp3.mp3"
                             << "TIT2";
        QTest::newRow("flac") << "flac.flac"
                              << "TITLE";
        QTest::newRow("ape") << "ape.ape"
                             << "Title";
    }
    void writeThenRead()
    {
        QFETCH(QString, file);
        QFETCH(QString, titleKey);
        TestEnv env;
        QTemporaryDir dir;
        const QString path = copyOf(file, dir);
        const TestEnv::CliResult r = env.cli(
            { QStringLiteral("tags"), QStringLiteral("write"), path, QStringLiteral("--title"),
              QStringLiteral("--稻香--"), QStringLiteral("--genre"), QStringLiteral("R&B") });
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = readJson(env, { path }).at(0).toObject();
        QCOMPARE(o.value(QStringLiteral("title")).toString(), QStringLiteral("--稻香--"));
        QCOMPARE(o.value(QStringLiteral("genre")).toString(), QStringLiteral("R&B"));
        // Fields not given stay as they were.
        QCOMPARE(o.value(QStringLiteral("artist")).toString(), QStringLiteral("周杰伦"));
        const QJsonObject fields = mutagenView(path).value(QStringLiteral("fields")).toObject();
        QStringList titles;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.key().compare(titleKey, Qt::CaseInsensitive) == 0)
                titles << it.value().toArray().at(0).toString();
        }
        QCOMPARE(titles, QStringList { QStringLiteral("--稻香--") });
    }

    void failuresAndUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        const QString bare = QStringLiteral("bare/mp3.mp3");
        QTest::newRow("write without a tag block")
            << QStringList { "write", bare, "--title", "x" } << 1;
        QTest::newRow("write to a missing file")
            << QStringList { "write", "nothing.mp3", "--title", "x" } << 1;
        QTest::newRow("export a missing type")
            << QStringList { "picture-export", "mp3.mp3", "--type", "8", "out.png" } << 1;
        QTest::newRow("set an image that is not one")
            << QStringList { "picture-set", "mp3.mp3", "--type", "3", "mp3.mp3" } << 1;
        QTest::newRow("no type") << QStringList { "picture-delete", "mp3.mp3" } << 2;
        QTest::newRow("bad type") << QStringList { "picture-delete", "mp3.mp3", "--type", "x" }
                                  << 2;
        QTest::newRow("unknown command") << QStringList { "erase", "mp3.mp3" } << 2;
        QTest::newRow("read nothing") << QStringList { "read" } << 2;
        QTest::newRow("write, value missing") << QStringList { "write", "mp3.mp3", "--title" } << 2;
        QTest::newRow("set, value missing")
            << QStringList { "picture-set", "mp3.mp3", "--type" } << 2;
    }
    void failuresAndUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        TestEnv env;
        QTemporaryDir dir;
        QFile::copy(m_made.filePath(QStringLiteral("mp3.mp3")),
                    dir.filePath(QStringLiteral("mp3.mp3")));
        QDir().mkpath(dir.filePath(QStringLiteral("bare")));
        QFile::copy(m_made.filePath(QStringLiteral("bare/mp3.mp3")),
                    dir.filePath(QStringLiteral("bare/mp3.mp3")));
        QStringList full { QStringLiteral("tags") };
        for (const QString &a : args)
            full << (a.contains(QLatin1Char('.')) ? dir.filePath(a) : a);
        const QByteArray before = [&] {
            QFile f(dir.filePath(QStringLiteral("mp3.mp3")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const TestEnv::CliResult r = env.cli(full);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(!r.err.isEmpty());
        QFile f(dir.filePath(QStringLiteral("mp3.mp3")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // Ogg files keep no pictures: the save succeeds, yet nothing is stored,
    // and that must not be reported as done.
    void pictureSetWhereNoneIsKept()
    {
        TestEnv env;
        QTemporaryDir dir;
        const QString path = copyOf(QStringLiteral("ogg.ogg"), dir);
        const QString image = dir.filePath(QStringLiteral("cover.png"));
        QImage img(3, 3, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(image));
        const TestEnv::CliResult r
            = env.cli({ QStringLiteral("tags"), QStringLiteral("picture-set"), path,
                        QStringLiteral("--type"), QStringLiteral("3"), image });
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("keeps no picture of type 3"));
        QVERIFY(readJson(env, { path })
                    .at(0)
                    .toObject()
                    .value(QStringLiteral("pictures"))
                    .toArray()
                    .isEmpty());
    }

    void pictureSetExportDelete()
    {
        TestEnv env;
        QTemporaryDir dir;
        const QString path = copyOf(QStringLiteral("flac.flac"), dir);
        const QString image = dir.filePath(QStringLiteral("artist.png"));
        QImage img(9, 6, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(image));

        QCOMPARE(env.cli({ QStringLiteral("tags"), QStringLiteral("picture-set"), path,
                           QStringLiteral("--type"), QStringLiteral("8"), image })
                     .exitCode,
                 0);
        QJsonArray pictures
            = readJson(env, { path }).at(0).toObject().value(QStringLiteral("pictures")).toArray();
        QCOMPARE(pictures.size(), 3);
        QCOMPARE(pictures.at(2).toObject().value(QStringLiteral("type")).toInt(), 8);
        QCOMPARE(pictures.at(2).toObject().value(QStringLiteral("desc")).toString(),
                 QStringLiteral("Artist"));

        const QString out = dir.filePath(QStringLiteral("artist.jpg"));
        QCOMPARE(env.cli({ QStringLiteral("tags"), QStringLiteral("picture-export"), path,
                           QStringLiteral("--type"), QStringLiteral("8"), out })
                     .exitCode,
                 0);
        QImage exported(out);
        QCOMPARE(exported.size(), QSize(9, 6));
        QVERIFY(QFile(out).open(QIODevice::ReadOnly));
        QFile jpeg(out);
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        QVERIFY(jpeg.read(3) == QByteArray("\xff\xd8\xff"));

        QCOMPARE(env.cli({ QStringLiteral("tags"), QStringLiteral("picture-delete"), path,
                           QStringLiteral("--type"), QStringLiteral("3") })
                     .exitCode,
                 0);
        pictures
            = readJson(env, { path }).at(0).toObject().value(QStringLiteral("pictures")).toArray();
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures.at(0).toObject().value(QStringLiteral("type")).toInt(), 4);
        QCOMPARE(mutagenView(path).value(QStringLiteral("pictures")).toArray().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTagsCli)
#include "tst_tags_cli.moc"
