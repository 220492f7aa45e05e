// SPDX-License-Identifier: GPL-3.0-or-later
// The device check: player profiles, each rule against a folder tree, the
// fixes judged by mutagen and by reading playlists back, the directory
// order of real FAT and exFAT file systems, and the command line.
#include "checkprofile.h"
#include "databasecorrelation.h"
#include "fixtures.h"
#include "mediaprobe.h"
#include "playlistcorrelation.h"
#include "stickcheck.h"
#include "stickfix.h"
#include "testenv.h"
#include "textcodec.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr,
         int timeout = 120000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeout))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitCode() != 0)
        qWarning().noquote() << program << args << p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A noisy picture, so JPEG cannot squeeze it small.
QByteArray jpeg(int width, int height, bool progressive)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(int(random.bounded(256)), (x * 255) / width, (y * 255) / height);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

QJsonObject show(const QStringList &files)
{
    QByteArray out;
    if (!run(QStringLiteral("/usr/bin/python3"),
             QStringList { Fixtures::script(QStringLiteral("cover_tool.py")),
                           QStringLiteral("show") }
                 + files,
             &out))
        return {};
    return QJsonDocument::fromJson(out).object();
}

QByteArray checksum(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A profile with every limit set low enough for the tree below.
CheckProfile tightProfile()
{
    CheckProfile p;
    p.name = QStringLiteral("测试");
    p.maxDepth = 3;
    p.maxFolders = 4;
    p.maxFilesPerFolder = 3;
    p.maxNameChars = 40;
    p.maxNameBytes = 0;
    p.musicFormats = { QStringLiteral("mp3") };
    p.playlistFormats = { QStringLiteral("m3u") };
    p.separator = QStringLiteral("\\");
    p.playlistEncoding = QStringLiteral("GBK");
    p.maxCoverPixels = 500;
    p.maxCoverBytes = 100 * 1024;
    p.progressiveJpeg = false;
    p.maxId3Version = 3;
    return p;
}

const QString kLongName = QStringLiteral(
    "一首名字非常非常长的歌曲，长到车载播放器的屏幕根本放不下它的名字 Extended Mix.mp3");

} // namespace

class TestStickCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;
    QString m_mp3; // an ID3v2.4 mp3 without pictures
    QString m_flac;
    QString m_ogg;

    // The tree every rule finds something in:
    //   deep/1/2/3/        folder level 4
    //   many/a.mp3 b.mp3 c.mp3 d.mp3
    //   cover.mp3          ID3v2.4, a progressive 1200x900 JPEG of ~300 KB
    //   <kLongName>
    //   x.flac, y.ogg, p.pls, slash.m3u ("many/a.mp3"), utf8.m3u (UTF-8),
    //   names.m3u          names the long file, relative, with backslashes
    void makeTree(const QString &root)
    {
        QDir().mkpath(root + QStringLiteral("/deep/1/2/3"));
        for (const char *n : { "a", "b", "c", "d" })
            QVERIFY(QFile::copy(m_mp3, root + QStringLiteral("/many/%1.mp3").arg(QLatin1String(n)))
                    || (QDir().mkpath(root + QStringLiteral("/many"))
                        && QFile::copy(
                            m_mp3, root + QStringLiteral("/many/%1.mp3").arg(QLatin1String(n)))));
        const QString cover = root + QStringLiteral("/cover.mp3");
        QVERIFY(QFile::copy(m_mp3, cover));
        QFile::setPermissions(cover, QFile::ReadOwner | QFile::WriteOwner);
        write(m_made.filePath(QStringLiteral("big.jpg")), jpeg(1200, 900, true));
        QVERIFY(run(QStringLiteral("/usr/bin/python3"),
                    { Fixtures::script(QStringLiteral("cover_tool.py")), QStringLiteral("embed"),
                      cover, m_made.filePath(QStringLiteral("big.jpg")) }));
        QVERIFY(QFile::copy(m_mp3, root + QLatin1Char('/') + kLongName));
        QVERIFY(QFile::copy(m_flac, root + QStringLiteral("/x.flac")));
        QVERIFY(QFile::copy(m_ogg, root + QStringLiteral("/y.ogg")));
        write(root + QStringLiteral("/p.pls"),
              "[playlist]\nFile1=many\\a.mp3\nTitle1=a\nNumberOfEntries=1\nVersion=2\n");
        write(root + QStringLiteral("/slash.m3u"), "#EXTM3U\r\nmany/a.mp3\r\nmany/b.mp3\r\n");
        write(root + QStringLiteral("/utf8.m3u"),
              QStringLiteral("#EXTM3U\r\n#EXTINF:-1,晴天\r\nmany\\c.mp3\r\n").toUtf8());
        bool ok = true;
        write(root + QStringLiteral("/names.m3u"),
              TextCodec::encode(QStringLiteral("#EXTM3U\r\n") + kLongName
                                    + QStringLiteral("\r\nmany\\d.mp3\r\n"),
                                QStringLiteral("GBK"), &ok));
        QVERIFY(ok);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")), "needs /usr/bin/python3");
        QVERIFY(Fixtures::makeMusic(m_made.path(), QStringLiteral("mp3,flac,ogg"), true));
        m_mp3 = m_made.filePath(QStringLiteral("mp3.mp3"));
        m_flac = m_made.filePath(QStringLiteral("flac.flac"));
        m_ogg = m_made.filePath(QStringLiteral("ogg.ogg"));
        // Untagged: give the mp3 an ID3v2.4 tag of its own.
        write(m_made.filePath(QStringLiteral("tiny.png")), QByteArray());
        QImage(4, 4, QImage::Format_RGB32).save(m_made.filePath(QStringLiteral("tiny.png")));
        QVERIFY(run(QStringLiteral("/usr/bin/python3"),
                    { Fixtures::script(QStringLiteral("cover_tool.py")), QStringLiteral("embed"),
                      m_mp3, m_made.filePath(QStringLiteral("tiny.png")) }));
    }

    void profilesRoundTripAsJson()
    {
        const QList<CheckProfile> builtIn = CheckProfiles::builtIn();
        QCOMPARE(builtIn.size(), 2);
        QCOMPARE(builtIn.at(0).name, CheckProfiles::STR_CAR_STRICT);
        QList<CheckProfile> back;
        QString error;
        QVERIFY(CheckProfiles::importJson(CheckProfiles::exportJson(builtIn), &back, &error));
        QVERIFY(back == builtIn);
    }

    void profileImportRefusesBadDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{name: x");
        QTest::newRow("no name") << QByteArray(R"({"maxDepth": 8})");
        QTest::newRow("empty name") << QByteArray(R"({"name": "  "})");
        QTest::newRow("number as text") << QByteArray(R"({"name": "x", "maxDepth": "8"})");
        QTest::newRow("negative") << QByteArray(R"({"name": "x", "maxFolders": -1})");
        QTest::newRow("bad separator") << QByteArray(R"({"name": "x", "separator": "|"})");
        QTest::newRow("list of text") << QByteArray(R"({"name": "x", "musicFormats": [3]})");
        QTest::newRow("item not a profile") << QByteArray(R"([{"name": "x"}, 3])");
    }
    void profileImportRefusesBadDocuments()
    {
        QFETCH(QByteArray, json);
        QList<CheckProfile> profiles;
        QString error;
        QVERIFY(!CheckProfiles::importJson(json, &profiles, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(profiles.isEmpty());
    }

    void userProfilesAreStoredInTheSettings()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        CheckProfile mine = tightProfile();
        mine.musicFormats = { QStringLiteral("MP3"), QStringLiteral(".wma") };
        QString error;
        QVERIFY(CheckProfiles::save(mine, &error));
        // Formats are kept as lower-case extensions without the dot.
        CheckProfile found;
        QVERIFY(CheckProfiles::find(mine.name, &found));
        QCOMPARE(found.musicFormats,
                 (QStringList { QStringLiteral("mp3"), QStringLiteral("wma") }));
        QCOMPARE(CheckProfiles::all().size(), 3);
        // The CLI, another process, finds it in the same database.
        const TestEnv::CliResult r = env.cli(
            { QStringLiteral("check"), env.path(), QStringLiteral("--profile"), mine.name });
        QVERIFY2(r.exitCode == 0 || r.exitCode == 5, r.err.constData());
        QCOMPARE(
            QJsonDocument::fromJson(r.out).object().value(QStringLiteral("profile")).toString(),
            mine.name);
        // Built-in names stay the built-in profiles.
        CheckProfile fake = mine;
        fake.name = CheckProfiles::STR_PORTABLE;
        QVERIFY(!CheckProfiles::save(fake, &error));
        QVERIFY(CheckProfiles::remove(mine.name));
        QVERIFY(!CheckProfiles::find(mine.name, &found));
        QVERIFY(CheckProfiles::find(QString(), &found));
        QCOMPARE(found.name, CheckProfiles::STR_CAR_STRICT);
    }

    void probeReadsTagVersionAndPictures()
    {
        QTemporaryDir dir;
        const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
        const QString flac = dir.filePath(QStringLiteral("a.flac"));
        QVERIFY(QFile::copy(m_mp3, mp3));
        QVERIFY(QFile::copy(m_flac, flac));
        QFile::setPermissions(mp3, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(flac, QFile::ReadOwner | QFile::WriteOwner);
        write(dir.filePath(QStringLiteral("p.jpg")), jpeg(640, 480, true));
        write(dir.filePath(QStringLiteral("b.jpg")), jpeg(300, 200, false));
        for (const QString &music : { mp3, flac }) {
            QVERIFY(run(QStringLiteral("/usr/bin/python3"),
                        { Fixtures::script(QStringLiteral("cover_tool.py")),
                          QStringLiteral("embed"), music,
                          dir.filePath(music == mp3 ? QStringLiteral("p.jpg")
                                                    : QStringLiteral("b.jpg")) }));
        }
        const MediaFacts m = MediaProbe::probe(mp3, QStringLiteral("mp3"));
        QCOMPARE(m.id3Major, 4);
        QCOMPARE(m.pictures.size(), 1);
        QCOMPARE(m.pictures.at(0).width, 640);
        QCOMPARE(m.pictures.at(0).height, 480);
        QVERIFY(m.pictures.at(0).progressive);
        QCOMPARE(m.pictures.at(0).bytes, QFileInfo(dir.filePath(QStringLiteral("p.jpg"))).size());
        const MediaFacts f = MediaProbe::probe(flac, QStringLiteral("flac"));
        QCOMPARE(f.id3Major, 0);
        QCOMPARE(f.pictures.size(), 1);
        QCOMPARE(f.pictures.at(0).width, 300);
        QVERIFY(!f.pictures.at(0).progressive);
        // Damaged files give what can be read, never a crash.
        QFile cut(mp3);
        QVERIFY(cut.resize(200));
        QVERIFY(MediaProbe::probe(mp3, QStringLiteral("mp3")).pictures.isEmpty());
    }

    void eachRuleFindsItsProblems_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("paths"); // relative to the root
        QTest::newRow("depth") << StickCheck::STR_RULE_DEPTH << QStringList { "deep/1/2/3" };
        QTest::newRow("folders") << StickCheck::STR_RULE_FOLDERS << QStringList { "" };
        QTest::newRow("files per folder")
            << StickCheck::STR_RULE_FILES_PER_FOLDER << QStringList { "", "many" };
        QTest::newRow("name length")
            << StickCheck::STR_RULE_NAME_LENGTH << QStringList { kLongName };
        QTest::newRow("music format")
            << StickCheck::STR_RULE_MUSIC_FORMAT << QStringList { "x.flac", "y.ogg" };
        QTest::newRow("playlist format")
            << StickCheck::STR_RULE_PLAYLIST_FORMAT << QStringList { "p.pls" };
        QTest::newRow("separator")
            << StickCheck::STR_RULE_PLAYLIST_SEPARATOR << QStringList { "slash.m3u" };
        QTest::newRow("encoding") << StickCheck::STR_RULE_PLAYLIST_ENCODING
                                  << QStringList { "utf8.m3u" };
        QTest::newRow("cover size")
            << StickCheck::STR_RULE_COVER_SIZE << QStringList { "cover.mp3" };
        QTest::newRow("cover bytes")
            << StickCheck::STR_RULE_COVER_BYTES << QStringList { "cover.mp3" };
        QTest::newRow("progressive")
            << StickCheck::STR_RULE_PROGRESSIVE_JPEG << QStringList { "cover.mp3" };
        QTest::newRow("id3 version") << StickCheck::STR_RULE_ID3_VERSION
                                     << QStringList { kLongName,    "cover.mp3",  "many/a.mp3",
                                                      "many/b.mp3", "many/c.mp3", "many/d.mp3" };
    }
    void eachRuleFindsItsProblems()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, paths);
        TestEnv env;
        QTemporaryDir dir;
        makeTree(dir.path());
        const CheckReport report = StickCheck::run(dir.path(), tightProfile());
        QVERIFY(report.error.isEmpty());
        QStringList found;
        for (const CheckProblem &p : report.problems) {
            if (p.rule != rule)
                continue;
            found.append(
                QDir(dir.path()).relativeFilePath(p.path).replace(QLatin1String("."), QString())
                        == QString()
                    ? QString()
                    : QDir(dir.path()).relativeFilePath(p.path));
            QCOMPARE(p.fixable, StickCheck::isFixable(rule));
            QVERIFY(!p.detail.isEmpty());
        }
        std::sort(found.begin(), found.end());
        std::sort(paths.begin(), paths.end());
        QCOMPARE(found, paths);

        // Without limits the same tree has no problem at all.
        CheckProfile none;
        none.name = QStringLiteral("无限制");
        QVERIFY(StickCheck::run(dir.path(), none).problems.isEmpty());
    }

    void fixesMendWhatTheyCan()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        QVERIFY(DataBaseCorrelation::insertDefaultTemplates());
        QTemporaryDir dir;
        makeTree(dir.path());
        const QString root = dir.path();
        const CheckProfile profile = tightProfile();
        const CheckReport before = StickCheck::run(root, profile);
        QStringList fixable;
        for (const QString &r : StickCheck::rules()) {
            if (StickCheck::isFixable(r))
                fixable.append(r);
        }
        const FixOutcome outcome = StickFix::apply(before, profile, fixable, QChar(u'\\'));
        for (const CheckProblem &p : outcome.failed)
            qWarning().noquote() << "not fixed:" << p.rule << p.path << p.detail;
        QVERIFY(outcome.failed.isEmpty());

        // What is left has no fix.
        const CheckReport after = StickCheck::run(root, profile);
        for (const CheckProblem &p : after.problems)
            QVERIFY2(!p.fixable, qPrintable(p.rule + QLatin1Char(' ') + p.path));

        // mutagen: ID3v2.3, a baseline JPEG within the limits, audio intact.
        const QString cover = root + QStringLiteral("/cover.mp3");
        const QJsonObject shown = show({ cover, root + QStringLiteral("/many/a.mp3") });
        const QJsonObject c = shown.value(cover).toObject();
        QCOMPARE(c.value(QStringLiteral("id3")).toArray().at(1).toInt(), 3);
        QVERIFY(c.value(QStringLiteral("length")).toDouble() > 0);
        const QJsonArray pictures = c.value(QStringLiteral("pictures")).toArray();
        QCOMPARE(pictures.size(), 1);
        const QJsonObject pic = pictures.at(0).toObject();
        QVERIFY(!pic.value(QStringLiteral("progressive")).toBool());
        QVERIFY(pic.value(QStringLiteral("width")).toInt() <= 500);
        QVERIFY(pic.value(QStringLiteral("height")).toInt() <= 500);
        QVERIFY(pic.value(QStringLiteral("width")).toInt() > 0);
        QVERIFY(pic.value(QStringLiteral("bytes")).toInt() <= 100 * 1024);
        QCOMPARE(shown.value(root + QStringLiteral("/many/a.mp3"))
                     .toObject()
                     .value(QStringLiteral("id3"))
                     .toArray()
                     .at(1)
                     .toInt(),
                 3);

        // Playlists: backslashes, GBK, m3u instead of pls; every entry is there.
        QVERIFY(!QFile::exists(root + QStringLiteral("/p.pls")));
        QVERIFY(QFile::exists(root + QStringLiteral("/p.m3u")));
        for (const QString &name : { QStringLiteral("slash.m3u"), QStringLiteral("utf8.m3u"),
                                     QStringLiteral("names.m3u"), QStringLiteral("p.m3u") }) {
            const QString path = root + QLatin1Char('/') + name;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            bool ok = true;
            const QString text = TextCodec::decode(bytes, QStringLiteral("GBK"), &ok);
            QVERIFY2(ok, qPrintable(name));
            QVERIFY2(!text.contains(QLatin1String("many/")), qPrintable(name));
            const auto musics = PlaylistCorrelation::getMusicsListFromPlaylist(path, 1, 3);
            QVERIFY2(!musics.entries.isEmpty(), qPrintable(name));
            QVERIFY2(
                musics.missing.isEmpty(),
                qPrintable(name + QLatin1String(": ") + musics.entries.join(QLatin1Char(','))));
        }
        // The long name was cut, and the playlist that named it follows.
        QVERIFY(!QFile::exists(root + QLatin1Char('/') + kLongName));
        const QStringList mp3s = QDir(root).entryList({ QStringLiteral("*.mp3") }, QDir::Files);
        for (const QString &n : mp3s)
            QVERIFY2(n.size() <= 40, qPrintable(n));
        QCOMPARE(mp3s.size(), 2);
    }

    void shortNamesAvoidTakenNames()
    {
        CheckProfile p;
        p.maxNameChars = 10;
        QCOMPARE(StickFix::shortenedName(QStringLiteral("abcdefghijklmn.mp3"), p),
                 QStringLiteral("abcdef.mp3"));
        p.maxNameChars = 0;
        p.maxNameBytes = 9;
        p.playlistEncoding = QStringLiteral("GBK");
        // Two bytes a Chinese character in GBK: never half a character.
        QCOMPARE(StickFix::shortenedName(QStringLiteral("晴天晴天.mp3"), p),
                 QStringLiteral("晴天.mp3"));
        p.maxNameBytes = 4;
        QVERIFY(StickFix::shortenedName(QStringLiteral("晴天.mp3"), p).isEmpty());

        TestEnv env;
        QTemporaryDir dir;
        const QString longA = QStringLiteral("abcdefghij-one.mp3");
        const QString longB = QStringLiteral("abcdefghij-two.mp3");
        write(dir.filePath(longA), "a");
        write(dir.filePath(longB), "b");
        CheckProfile limit;
        limit.name = QStringLiteral("短");
        limit.maxNameChars = 14;
        const CheckReport report = StickCheck::run(dir.path(), limit);
        QCOMPARE(report.count(StickCheck::STR_RULE_NAME_LENGTH), 2);
        const FixOutcome outcome
            = StickFix::apply(report, limit, { StickCheck::STR_RULE_NAME_LENGTH }, QChar(u'\\'));
        QCOMPARE(outcome.fixed.size(), 2);
        QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(
            names,
            (QStringList { QStringLiteral("abcdefgh 2.mp3"), QStringLiteral("abcdefghij.mp3") }));
        // Both contents survive, one under each name.
        QSet<QByteArray> contents;
        for (const QString &n : names) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::ReadOnly));
            contents.insert(f.readAll());
        }
        QCOMPARE(contents, (QSet<QByteArray> { "a", "b" }));
    }

    void interruptedReorderIsRecovered()
    {
        // A reorder stopped after moving two of four files into the new
        // folder: the next fix of that folder brings every file back.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("music"));
        const QString temp = dir.filePath(QStringLiteral(".cantorel-order-music"));
        for (const char *n : { "1.mp3", "2.mp3" })
            write(temp + QLatin1Char('/') + QLatin1String(n), n);
        for (const char *n : { "3.mp3", "10.mp3" })
            write(folder + QLatin1Char('/') + QLatin1String(n), n);
        QString error;
        QVERIFY2(StickFix::reorderFolder(folder, false, &error), qPrintable(error));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList { "1.mp3", "10.mp3", "2.mp3", "3.mp3" }));
        QVERIFY(!QFileInfo::exists(temp));
        // Stopped after the old folder was removed: the new one takes its name.
        QVERIFY(QDir().rename(folder, temp));
        StickFix::recoverReorder(dir.path());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    }

    void fatDirectoryOrderIsFound()
    {
        // A FAT image written by mtools in a scrambled order, mounted with
        // fusefat: the check sees the directory order mdir lists.
        if (geteuid() != 0)
            QSKIP("mounting needs root");
        for (const char *tool :
             { "mformat", "mcopy", "mdir", "fusefat", "fusermount", "fsck.fat" }) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()
                && QStandardPaths::findExecutable(
                       QLatin1String(tool),
                       { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") })
                       .isEmpty())
                QFAIL(qPrintable(QStringLiteral("missing tool: ") + QLatin1String(tool)));
        }
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("stick.img"));
        QVERIFY(run(QStringLiteral("mformat"),
                    { QStringLiteral("-C"), QStringLiteral("-i"), image, QStringLiteral("-T"),
                      QStringLiteral("16384"), QStringLiteral("-h"), QStringLiteral("2"),
                      QStringLiteral("-s"), QStringLiteral("32"), QStringLiteral("::") }));
        QVERIFY(run(QStringLiteral("mmd"),
                    { QStringLiteral("-i"), image, QStringLiteral("::/music") }));
        for (const QString &n : { QStringLiteral("歌曲10.mp3"), QStringLiteral("歌曲2.mp3"),
                                  QStringLiteral("歌曲1.mp3") }) {
            QVERIFY(QFile::copy(m_mp3, dir.filePath(n)));
            QVERIFY(
                run(QStringLiteral("mcopy"),
                    { QStringLiteral("-i"), image, dir.filePath(n), QStringLiteral("::/music/") }));
        }
        QByteArray listing;
        QVERIFY(
            run(QStringLiteral("mdir"),
                { QStringLiteral("-i"), image, QStringLiteral("-b"), QStringLiteral("::/music") },
                &listing));
        QCOMPARE(
            QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList { "::/music/歌曲10.mp3", "::/music/歌曲2.mp3", "::/music/歌曲1.mp3" }));

        const QString mount = dir.filePath(QStringLiteral("mnt"));
        QDir().mkpath(mount);
        QVERIFY(run(QStringLiteral("fusefat"),
                    { QStringLiteral("-o"), QStringLiteral("rw+"), image, mount }));
        CheckProfile order;
        order.name = QStringLiteral("顺序");
        order.directoryOrder = true;
        order.fileSystems = { QStringLiteral("FAT32") };
        const CheckReport report = StickCheck::run(mount, order);
        run(QStringLiteral("fusermount"), { QStringLiteral("-u"), mount });
        QCOMPARE(report.fileSystem, QStringLiteral("FAT32"));
        QCOMPARE(report.count(StickCheck::STR_RULE_FILESYSTEM), 0);
        QCOMPARE(report.count(StickCheck::STR_RULE_DIRECTORY_ORDER), 1);
        QCOMPARE(report.problems.first().path.section(QLatin1Char('/'), -1).toLower(),
                 QStringLiteral("music"));
        QVERIFY(run(QStringLiteral("fsck.fat"), { QStringLiteral("-n"), image }));
    }

    void exfatDirectoryOrderIsFixed()
    {
        // exFAT through exfat-fuse on a loop device: the fix writes the
        // folder in name order, judged on the image itself. (fusefat cannot
        // serve here: a rename out of a sub-folder fails there after the
        // entry is already gone.)
        if (geteuid() != 0)
            QSKIP("loop devices and mounting need root");
        for (const char *tool : { "mkfs.exfat", "mount.exfat-fuse", "losetup", "fsck.exfat" }) {
            if (QStandardPaths::findExecutable(QLatin1String(tool),
                                               { QStringLiteral("/usr/sbin"),
                                                 QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin") })
                    .isEmpty())
                QFAIL(qPrintable(QStringLiteral("missing tool: ") + QLatin1String(tool)));
        }
        TestEnv env;
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("stick.img"));
        QFile img(image);
        QVERIFY(img.open(QIODevice::WriteOnly));
        QVERIFY(img.resize(64 * 1024 * 1024));
        img.close();
        QVERIFY(run(QStringLiteral("mkfs.exfat"), { image }));
        QByteArray loopOut;
        QVERIFY(run(QStringLiteral("losetup"),
                    { QStringLiteral("-f"), QStringLiteral("--show"), image }, &loopOut));
        const QString loop = QString::fromLocal8Bit(loopOut).trimmed();
        const QString mount = dir.filePath(QStringLiteral("mnt"));
        QDir().mkpath(mount);
        auto detach = qScopeGuard([&] {
            run(QStringLiteral("umount"), { mount });
            run(QStringLiteral("losetup"), { QStringLiteral("-d"), loop });
        });
        QVERIFY(run(QStringLiteral("mount.exfat-fuse"), { loop, mount }));
        const QStringList scrambled { "歌曲3.mp3", "歌曲10.mp3", "歌曲1.mp3", "歌曲2.mp3" };
        QHash<QString, QByteArray> sums;
        int i = 0;
        for (const QString &n : scrambled) {
            ++i;
            write(mount + QStringLiteral("/music/") + n, QByteArray(4096 + i, char('a' + i)));
            sums.insert(n, checksum(mount + QStringLiteral("/music/") + n));
        }
        for (const char *n : { "b", "a", "c" })
            write(mount + QLatin1Char('/') + QLatin1String(n) + QStringLiteral(".mp3"), n);
        // exfat-fuse lists what was created since mounting newest first; a
        // new mount lists the disk's order, as a player reads it.
        QVERIFY(run(QStringLiteral("umount"), { mount }));
        QVERIFY(run(QStringLiteral("mount.exfat-fuse"), { loop, mount }));

        const TestEnv::CliResult checked
            = env.cli({ QStringLiteral("check"), mount, QStringLiteral("--profile"),
                        CheckProfiles::STR_CAR_STRICT });
        QCOMPARE(checked.exitCode, 5);
        const QJsonArray problems = QJsonDocument::fromJson(checked.out)
                                        .object()
                                        .value(QStringLiteral("problems"))
                                        .toArray();
        QStringList orderPaths;
        for (const QJsonValue &v : problems) {
            if (v.toObject().value(QStringLiteral("rule")).toString()
                == StickCheck::STR_RULE_DIRECTORY_ORDER)
                orderPaths.append(v.toObject().value(QStringLiteral("path")).toString());
        }
        std::sort(orderPaths.begin(), orderPaths.end());
        QCOMPARE(orderPaths, (QStringList { mount, mount + QStringLiteral("/music") }));

        const TestEnv::CliResult fixed
            = env.cli({ QStringLiteral("check"), mount, QStringLiteral("--fix"),
                        StickCheck::STR_RULE_DIRECTORY_ORDER });
        QVERIFY2(fixed.exitCode == 5, fixed.err.constData()); // the file system and the rest remain
        const QJsonObject out = QJsonDocument::fromJson(fixed.out).object();
        QCOMPARE(out.value(QStringLiteral("fixed")).toArray().size(), 2);

        // The directory entries on the disk, read from the image itself.
        QVERIFY(run(QStringLiteral("umount"), { mount }));
        QVERIFY(run(QStringLiteral("fsck.exfat"), { QStringLiteral("-n"), loop }));
        QByteArray listing;
        QVERIFY(
            run(QStringLiteral("/usr/bin/python3"),
                { Fixtures::script(QStringLiteral("exfat_ls.py")), loop, QStringLiteral("music") },
                &listing));
        QCOMPARE(QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList { "歌曲1.mp3", "歌曲2.mp3", "歌曲3.mp3", "歌曲10.mp3" }));
        QVERIFY(run(QStringLiteral("/usr/bin/python3"),
                    { Fixtures::script(QStringLiteral("exfat_ls.py")), loop }, &listing));
        QCOMPARE(QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList { "music", "a.mp3", "b.mp3", "c.mp3" }));
        // Mounted again, the check finds them in order and every file whole.
        QVERIFY(run(QStringLiteral("mount.exfat-fuse"), { loop, mount }));
        CheckProfile order;
        order.name = QStringLiteral("顺序");
        order.directoryOrder = true;
        QCOMPARE(StickCheck::run(mount, order).count(StickCheck::STR_RULE_DIRECTORY_ORDER), 0);
        for (const QString &n : scrambled)
            QCOMPARE(checksum(mount + QStringLiteral("/music/") + n), sums.value(n));
    }

    // The "lost+found" folder that ext file systems keep at their root is
    // no folder of the user's: it is left out of the counts and problems
    // there, and only there. An ext4 image made by mkfs.ext4, on a loop mount.
    void lostAndFoundIsLeftOut()
    {
        if (geteuid() != 0)
            QSKIP("loop devices and mounting need root");
        QTemporaryDir dir;
        const QString image = Fixtures::makeImage(dir.path(), QStringLiteral("ext4"));
        QVERIFY2(!image.isEmpty(), "mkfs.ext4 (e2fsprogs) could not make an image");
        const QString mount = dir.filePath(QStringLiteral("mnt"));
        QDir().mkpath(mount);
        QVERIFY(run(QStringLiteral("mount"),
                    { QStringLiteral("-o"), QStringLiteral("loop"), image, mount }));
        auto unmount = qScopeGuard([&] { run(QStringLiteral("umount"), { mount }); });
        QVERIFY(QFileInfo(mount + QStringLiteral("/lost+found")).isDir());
        // What e2fsck leaves there after a repair: a file named by its inode.
        write(mount + QStringLiteral("/lost+found/#12"), "x");
        QVERIFY(QFile::copy(m_mp3, mount + QStringLiteral("/a.mp3")));
        // A folder of the user's with the same name, below the root.
        QVERIFY(QDir().mkpath(mount + QStringLiteral("/music/lost+found")));
        QVERIFY(QFile::copy(m_mp3, mount + QStringLiteral("/music/lost+found/b.mp3")));

        // Two folders at most, names of at most 9 characters: "lost+found"
        // breaks both rules wherever it is counted.
        CheckProfile p;
        p.name = QStringLiteral("测试");
        p.maxFolders = 2;
        p.maxNameChars = 9;
        const CheckReport report = StickCheck::run(mount, p);
        QVERIFY(report.error.isEmpty());
        QCOMPARE(report.fileSystem, QStringLiteral("ext4"));
        QCOMPARE(report.folders, 2); // music, music/lost+found
        QCOMPARE(report.files, 2); // a.mp3, b.mp3
        QStringList named;
        for (const CheckProblem &problem : report.problems)
            named << problem.rule + QLatin1Char(' ') + problem.path.mid(mount.size());
        QCOMPARE(named,
                 (QStringList { StickCheck::STR_RULE_NAME_LENGTH
                                + QStringLiteral(" /music/lost+found") }));

        // Checked from a folder below the root, its own lost+found counts.
        const CheckReport below = StickCheck::run(mount + QStringLiteral("/music"), p);
        QCOMPARE(below.folders, 1);
        QCOMPARE(below.files, 1);
        QCOMPARE(below.count(StickCheck::STR_RULE_NAME_LENGTH), 1);
    }

    void commandLineExitCodes_data()
    {
        QTest::addColumn<QStringList>("args"); // ROOT stands for the tree
        QTest::addColumn<int>("exitCode");
        QTest::newRow("problems") << QStringList { "check", "ROOT" } << 5;
        QTest::newRow("no problem")
            << QStringList { "check", "ROOT/many", "--profile", "无限制" } << 0;
        QTest::newRow("profile with =")
            << QStringList { "check", "ROOT/many", "--profile=无限制" } << 0;
        QTest::newRow("unknown option") << QStringList { "check", "ROOT", "--prof", "x" } << 2;
        QTest::newRow("missing root") << QStringList { "check", "ROOT/none" } << 1;
        QTest::newRow("unknown profile") << QStringList { "check", "ROOT", "--profile", "x" } << 1;
        QTest::newRow("unknown rule") << QStringList { "check", "ROOT", "--fix", "colour" } << 2;
        QTest::newRow("rule without fix")
            << QStringList { "check", "ROOT", "--fix", "capacity" } << 2;
        QTest::newRow("no root") << QStringList { "check" } << 2;
    }
    void commandLineExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        CheckProfile none;
        none.name = QStringLiteral("无限制");
        QString error;
        QVERIFY(CheckProfiles::save(none, &error));
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("many")));
        QVERIFY(QFile::copy(m_flac, dir.filePath(QStringLiteral("many/a.flac"))));
        write(dir.filePath(QStringLiteral("x.ogg")), "not music");
        for (QString &a : args)
            a.replace(QLatin1String("ROOT"), dir.path());
        const TestEnv::CliResult r = env.cli(args);
        QVERIFY2(r.exitCode == exitCode, r.out.constData());
        if (exitCode == 0 || exitCode == 5) {
            QVERIFY(r.out.endsWith('\n'));
            const QJsonObject o = QJsonDocument::fromJson(r.out).object();
            QCOMPARE(o.keys(), (QStringList { "fixed", "problems", "profile", "root" }));
            QCOMPARE(o.value(QStringLiteral("problems")).toArray().isEmpty(), exitCode == 0);
            for (const QJsonValue &v : o.value(QStringLiteral("problems")).toArray())
                QCOMPARE(v.toObject().keys(),
                         (QStringList { "detail", "fixable", "path", "rule" }));
        } else {
            QVERIFY(!r.err.isEmpty());
        }
    }
};

QTEST_MAIN(TestStickCheck)
#include "tst_stickcheck.moc"
