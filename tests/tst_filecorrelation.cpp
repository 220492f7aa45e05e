// SPDX-License-Identifier: GPL-3.0-or-later
// Paths (drive letters, UNC and POSIX paths on given mount tables), file
// names, sizes, times, temporary files, number prefixes, copying, and the
// `path` commands of cantorel-cli.
#include "filecorrelation.h"
#include "programfolder.h"
#include "testenv.h"
#include "volumeroots.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>

namespace {

// The mount table of a machine with two sticks, one with a space in its name.
const QStringList kMounts
    = { QStringLiteral("/"), QStringLiteral("/media/usb"), QStringLiteral("/media/usb2/"),
        QStringLiteral("/mnt/My Stick"), QStringLiteral("/home"),
        // A single file mounted over another (a bind mount): a volume of its own.
        QStringLiteral("/media/usb/lists/bound.mp3") };

} // namespace

class TestFileCorrelation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        VolumeRoots::setProvider([] { return kMounts; });
    }
    void cleanupTestCase() { VolumeRoots::setProvider({}); }

    void pathForm_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drive colon gets a slash") << "E:music\\a.mp3" << 0 << "E:/music/a.mp3";
        QTest::newRow("drive colon gets a backslash") << "E:music/a.mp3" << 1 << "E:\\music\\a.mp3";
        QTest::newRow("to backslashes") << "E:/a/b" << 1 << "E:\\a\\b";
        QTest::newRow("caret after colon stays") << "E:^x" << 0 << "E:^x";
        QTest::newRow("bare drive stays") << "E:" << 1 << "E:";
        QTest::newRow("case, doubles and dots kept") << "e:\\A\\\\b\\..\\c" << 0 << "e:/A//b/../c";
        QTest::newRow("unc") << "\\\\srv\\share\\a" << 0 << "//srv/share/a";
        QTest::newRow("posix to backslashes") << "/media/usb/a" << 1 << "\\media\\usb\\a";
    }
    void pathForm()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(FileCorrelation::standardPathSeparator(path, mode), expected);
    }

    void splitDrive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("rest");
        QTest::newRow("slash") << "C:/windows/system"
                               << "C:\\"
                               << "windows/system";
        QTest::newRow("backslash") << "e:\\Music\\a.mp3"
                                   << "e:\\"
                                   << "Music\\a.mp3";
        QTest::newRow("rest ends at the next drive") << "C:\\a\\D:\\b"
                                                     << "C:\\"
                                                     << "a\\D";
        QTest::newRow("no drive") << "Music\\a.mp3"
                                  << ""
                                  << "";
        QTest::newRow("mount point") << "/media/usb/Music/a.mp3"
                                     << "/media/usb/"
                                     << "Music/a.mp3";
        QTest::newRow("mount point with space") << "/mnt/My Stick/a.mp3"
                                                << "/mnt/My Stick/"
                                                << "a.mp3";
        QTest::newRow("root volume") << "/srv/a.mp3"
                                     << "/"
                                     << "srv/a.mp3";
    }
    void splitDrive()
    {
        QFETCH(QString, path);
        QFETCH(QString, drive);
        QFETCH(QString, rest);
        const auto split = FileCorrelation::splitDrivePath(path);
        QCOMPARE(split.first, drive);
        QCOMPARE(split.second, rest);
    }

    void fullAndDrivePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("drive");
        QTest::newRow("drive letter") << "E:\\a.mp3" << true << false;
        QTest::newRow("drive without separator") << "e:a.mp3" << true << false;
        QTest::newRow("drive alone") << "E:" << true << true;
        QTest::newRow("drive and backslash") << "E:\\" << true << true;
        QTest::newRow("drive and slashes") << "e://" << true << true;
        QTest::newRow("unc") << "\\\\server\\share\\a.mp3" << true << false;
        QTest::newRow("unc with slashes") << "//server/share" << true << false;
        QTest::newRow("posix file") << "/media/usb/a.mp3" << true << false;
        QTest::newRow("posix mount point") << "/media/usb/" << true << true;
        QTest::newRow("posix mount point without slash") << "/media/usb2" << true << true;
        QTest::newRow("posix folder that is no mount") << "/media" << true << false;
        QTest::newRow("posix root") << "/" << true << true;
        QTest::newRow("slash then backslash") << "/\\x" << false << false;
        QTest::newRow("rooted on the drive") << "\\Music\\a.mp3" << false << false;
        QTest::newRow("relative") << "Music/a.mp3" << false << false;
        QTest::newRow("empty") << "" << false << true;
    }
    void fullAndDrivePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, full);
        QFETCH(bool, drive);
        QCOMPARE(FileCorrelation::isFullPath(path), full);
        QCOMPARE(FileCorrelation::isDrivePath(path), drive);
    }

    void relativePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below") << "E:\\lists\\pop\\a.mp3"
                               << "E:\\lists"
                               << "pop\\a.mp3";
        QTest::newRow("beside") << "E:\\music\\a.mp3"
                                << "E:\\lists"
                                << "..\\music\\a.mp3";
        QTest::newRow("name with the base as prefix") << "E:\\listsold\\a.mp3"
                                                      << "E:\\lists"
                                                      << "..\\listsold\\a.mp3";
        QTest::newRow("Music2 is not inside Music") << "E:\\Music2\\a.mp3"
                                                    << "E:\\Music"
                                                    << "..\\Music2\\a.mp3";
        QTest::newRow("case ignored, own case kept") << "E:\\LISTS\\Pop\\a.mp3"
                                                     << "e:/lists"
                                                     << "Pop\\a.mp3";
        QTest::newRow("base with trailing separator") << "E:/lists/a.mp3"
                                                      << "E:\\lists\\"
                                                      << "a.mp3";
        QTest::newRow("deeper base") << "E:\\a.mp3"
                                     << "E:\\x\\y"
                                     << "..\\..\\a.mp3";
        QTest::newRow("ancestor of the base") << "E:\\lists"
                                              << "E:\\lists\\pop"
                                              << "..\\..\\lists";
        QTest::newRow("other drive") << "D:\\a.mp3"
                                     << "E:\\lists"
                                     << "D:\\a.mp3";
        QTest::newRow("already relative") << "pop\\a.mp3"
                                          << "E:\\lists"
                                          << "pop\\a.mp3";
        QTest::newRow("other unc share") << "\\\\srv1\\x\\a.mp3"
                                         << "\\\\srv2\\y\\lists"
                                         << "\\\\srv1\\x\\a.mp3";
        QTest::newRow("same unc share") << "\\\\srv\\x\\m\\a.mp3"
                                        << "\\\\srv\\x\\lists"
                                        << "..\\m\\a.mp3";
        QTest::newRow("empty base") << "E:/a.mp3"
                                    << ""
                                    << "E:\\a.mp3";
        // POSIX: relative paths keep backslashes; other volumes keep the full path.
        QTest::newRow("posix below") << "/media/usb/lists/pop/a.mp3"
                                     << "/media/usb/lists"
                                     << "pop\\a.mp3";
        QTest::newRow("posix beside") << "/media/usb/Music/a.mp3"
                                      << "/media/usb/lists"
                                      << "..\\Music\\a.mp3";
        QTest::newRow("posix case ignored") << "/media/usb/LISTS/a.mp3"
                                            << "/media/usb/lists"
                                            << "a.mp3";
        QTest::newRow("posix other stick") << "/media/usb2/a.mp3"
                                           << "/media/usb/lists"
                                           << "/media/usb2/a.mp3";
        QTest::newRow("posix stick against root volume") << "/media/usb/a.mp3"
                                                         << "/srv/lists"
                                                         << "/media/usb/a.mp3";
        QTest::newRow("posix root volume") << "/srv/music/a.mp3"
                                           << "/opt/lists"
                                           << "..\\..\\srv\\music\\a.mp3";
        QTest::newRow("windows path against posix base") << "E:\\a.mp3"
                                                         << "/media/usb/lists"
                                                         << "E:\\a.mp3";
        QTest::newRow("posix file that is a mount point") << "/media/usb/lists/bound.mp3"
                                                          << "/media/usb/lists"
                                                          << "/media/usb/lists/bound.mp3";
        QTest::newRow("posix beside the mounted file") << "/media/usb/lists/free.mp3"
                                                       << "/media/usb/lists"
                                                       << "free.mp3";
        QTest::newRow("posix name with a colon") << "/media/usb/lists/a:b.mp3"
                                                 << "/media/usb/lists"
                                                 << "a:\\b.mp3";
        QTest::newRow("posix ancestor of the base") << "/media/usb/a.mp3"
                                                    << "/media/usb/lists/pop"
                                                    << "..\\..\\a.mp3";
    }
    void relativePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(FileCorrelation::getRelativePath(path, base), expected);
        // The batch form gives the same, also after other files of the same
        // folder (whose volume root it keeps) and of other folders.
        const FileCorrelation::RelativePaths batch(base);
        const QString folder = path.left(
            std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
        for (const QString &other :
             { folder + QStringLiteral("other.mp3"), QStringLiteral("/media/usb2/x/y.mp3"),
               QStringLiteral("/media/usb/lists/bound.mp3"), QStringLiteral("E:\\x\\y.mp3") })
            QCOMPARE(batch.of(other), FileCorrelation::getRelativePath(other, base));
        QCOMPARE(batch.of(path), expected);
        QCOMPARE(batch.of(path), expected);
    }

    void fullPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "music/mp3/xxx.mp3"
                                  << "e:/myMusic"
                                  << "e:\\myMusic\\music\\mp3\\xxx.mp3";
        QTest::newRow("one up") << "../mp3/xxx.mp3"
                                << "e:/myMusic"
                                << "e:\\mp3\\xxx.mp3";
        QTest::newRow("rooted on the drive") << "\\Music\\a.mp3"
                                             << "e:/myMusic"
                                             << "e:\\Music\\a.mp3";
        QTest::newRow("up past the drive") << "..\\..\\x.mp3"
                                           << "E:\\a"
                                           << "E:\\x.mp3";
        QTest::newRow("dot") << ".\\a.mp3"
                             << "E:\\lists"
                             << "E:\\lists\\a.mp3";
        QTest::newRow("inner dots stay") << "a\\..\\b.mp3"
                                         << "E:\\l"
                                         << "E:\\l\\a\\..\\b.mp3";
        QTest::newRow("full stays") << "D:/x/a.mp3"
                                    << "E:\\l"
                                    << "D:\\x\\a.mp3";
        QTest::newRow("unc stays") << "\\\\server\\share\\a.mp3"
                                   << "E:\\a"
                                   << "\\\\server\\share\\a.mp3";
        QTest::newRow("against unc") << "..\\a.mp3"
                                     << "\\\\srv\\share\\lists\\pop"
                                     << "\\\\srv\\share\\lists\\a.mp3";
        QTest::newRow("empty path") << ""
                                    << "E:\\lists"
                                    << "E:\\lists";
        // POSIX bases compose in slash form on the base's volume.
        QTest::newRow("posix stays") << "/media/usb2/a b.mp3"
                                     << "E:\\l"
                                     << "/media/usb2/a b.mp3";
        QTest::newRow("posix relative") << "Music\\a.mp3"
                                        << "/media/usb/lists"
                                        << "/media/usb/lists/Music/a.mp3";
        QTest::newRow("posix up") << "..\\Music\\a.mp3"
                                  << "/media/usb/lists/"
                                  << "/media/usb/Music/a.mp3";
        QTest::newRow("posix up stops at the volume") << "../../../a.mp3"
                                                      << "/media/usb/lists"
                                                      << "/media/usb/a.mp3";
        QTest::newRow("posix rooted on the volume") << "\\Music\\a.mp3"
                                                    << "/mnt/My Stick/lists"
                                                    << "/mnt/My Stick/Music/a.mp3";
        QTest::newRow("posix rooted on the root volume") << "\\Music\\a.mp3"
                                                         << "/srv/lists"
                                                         << "/Music/a.mp3";
    }
    void fullPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(FileCorrelation::getFullPath(path, base), expected);
    }

    void relativeThenFullComesBack_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::newRow("windows") << "E:\\Music\\Pop\\a.mp3"
                                 << "E:\\lists\\car";
        QTest::newRow("posix") << "/media/usb/Music/Pop/a.mp3"
                               << "/media/usb/lists/car";
    }
    void relativeThenFullComesBack()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        const QString relative = FileCorrelation::getRelativePath(path, base);
        QVERIFY(!FileCorrelation::isFullPath(relative));
        QCOMPARE(FileCorrelation::getFullPath(relative, base), path);
    }

    void playlistFromWindows_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on the stick") << "E:\\Music\\a.mp3"
                                      << "/media/usb/lists"
                                      << "/media/usb/Music/a.mp3";
        QTest::newRow("slashes") << "e:/Music/a.mp3"
                                 << "/mnt/My Stick"
                                 << "/mnt/My Stick/Music/a.mp3";
        QTest::newRow("root volume") << "E:\\Music\\a.mp3"
                                     << "/srv/lists"
                                     << "/Music/a.mp3";
        QTest::newRow("not a windows path") << "\\Music\\a.mp3"
                                            << "/media/usb"
                                            << "";
        QTest::newRow("windows base") << "E:\\Music\\a.mp3"
                                      << "F:\\lists"
                                      << "";
    }
    void playlistFromWindows()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(FileCorrelation::replaceDriveWithVolumeRoot(path, base), expected);
    }

    void volumeRoots()
    {
        const QByteArray mountInfo
            = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              "40 22 8:17 / /media/u/MY\\040MUSIC rw shared:2 - vfat /dev/sdb1 rw\n"
              "41 22 0:5 / /proc rw - proc proc rw\n"
              "broken line\n";
        QCOMPARE(VolumeRoots::parseMountInfo(mountInfo),
                 QStringList({ QStringLiteral("/"), QStringLiteral("/media/u/MY MUSIC"),
                               QStringLiteral("/proc") }));
        QCOMPARE(VolumeRoots::rootOf(QStringLiteral("/media/usb2/x")),
                 QStringLiteral("/media/usb2"));
        QCOMPARE(VolumeRoots::rootOf(QStringLiteral("/media/usb22/x")), QStringLiteral("/"));
        QCOMPARE(VolumeRoots::rootOf(QStringLiteral("\\media\\usb\\x")),
                 QStringLiteral("/media/usb"));
        QCOMPARE(VolumeRoots::rootOf(QStringLiteral("/Media/usb/x")), QStringLiteral("/"));
    }

    void nativePath()
    {
        QCOMPARE(FileCorrelation::nativePath(QStringLiteral("/media/usb\\Music\\a.mp3")),
                 QDir::toNativeSeparators(QStringLiteral("/media/usb/Music/a.mp3")));
    }

    void splitext_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("two dots") << "E:\\x\\a.b.mp3"
                                  << "a.b"
                                  << ".mp3";
        QTest::newRow("only extension") << ".mp3"
                                        << ""
                                        << ".mp3";
        QTest::newRow("no dot") << "E:/x/README"
                                << "README"
                                << "";
        QTest::newRow("trailing dot") << "a."
                                      << "a"
                                      << ".";
        QTest::newRow("dot in folder only") << "E:\\a.b\\song"
                                            << "song"
                                            << "";
        QTest::newRow("drive") << "E:\\"
                               << ""
                               << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void splitext()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        const auto split = FileCorrelation::correct_OsPathSplitext(path);
        QCOMPARE(split.first, name);
        QCOMPARE(split.second, extension);
        QCOMPARE(FileCorrelation::getFileName(path), name);
    }

    void folderHasNoExtension()
    {
        TestEnv env;
        const QString folder = env.file(QStringLiteral("Music.2024"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(FileCorrelation::correct_OsPathSplitext(folder).first,
                 QStringLiteral("Music.2024"));
        QCOMPARE(FileCorrelation::getFileExtension(folder), QString());
        // Reached through backslashes as a playlist writes them.
        QString written = folder;
        written.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QCOMPARE(FileCorrelation::getFileExtension(written), QString());
    }

    void extensionCase_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("letterCase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as written") << "Song.MP3" << 0 << "MP3";
        QTest::newRow("lower") << "Song.MP3" << 1 << "mp3";
        QTest::newRow("upper") << "song.Flac" << 2 << "FLAC";
        QTest::newRow("drive") << "E:\\" << 1 << "";
        QTest::newRow("mount point") << "/media/usb2" << 0 << "";
        QTest::newRow("none") << "E:\\Music\\Song" << 0 << "";
    }
    void extensionCase()
    {
        QFETCH(QString, path);
        QFETCH(int, letterCase);
        QFETCH(QString, expected);
        QCOMPARE(FileCorrelation::getFileExtension(path, letterCase), expected);
    }

    void autoFileSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("below a KB") << qint64(1023) << "1023 B";
        QTest::newRow("one KB") << qint64(1024) << "1.000 KB";
        QTest::newRow("one and a half KB") << qint64(1536) << "1.500 KB";
        QTest::newRow("five MB") << qint64(5242880) << "5.000 MB";
        QTest::newRow("just below a GB") << qint64(1073741823) << "1024.000 MB";
        QTest::newRow("GB") << qint64(3) * 1073741824 << "3.000 GB";
    }
    void autoFileSize()
    {
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        QCOMPARE(FileCorrelation::autoFileSize(size), expected);
    }

    void sizes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("auto") << 0 << 1 << QVariant(QStringLiteral("1.500 KB"));
        QTest::newRow("bytes with unit") << 1 << 1 << QVariant(QStringLiteral("1536 B"));
        QTest::newRow("bytes") << 1 << 0 << QVariant(qint64(1536));
        QTest::newRow("KB with unit") << 2 << 1 << QVariant(QStringLiteral("1.5 KB"));
        QTest::newRow("KB") << 2 << 0 << QVariant(1.5);
        QTest::newRow("MB rounded") << 3 << 0 << QVariant(0.001);
        QTest::newRow("GB with unit") << 4 << 1 << QVariant(QStringLiteral("0.0 GB"));
    }
    void sizes()
    {
        QFETCH(int, mode);
        QFETCH(int, unit);
        QFETCH(QVariant, expected);
        TestEnv env;
        const QString file = env.writeFile(QStringLiteral("a.bin"), QByteArray(1536, 'x'));
        const QVariant size = FileCorrelation::getSize(file, mode, unit);
        if (expected.typeId() == QMetaType::QString)
            QCOMPARE(size.toString(), expected.toString());
        else
            QCOMPARE(size.toDouble(), expected.toDouble());
        QCOMPARE(FileCorrelation::getSize(env.path(), mode, unit).toInt(), 0);
    }

    void fileTimes()
    {
        TestEnv env;
        const QString file = env.writeFile(QStringLiteral("t.txt"), "x");
        const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
            QVERIFY(f.setFileTime(when.addDays(1), QFileDevice::FileAccessTime));
        }
        QCOMPARE(FileCorrelation::getFileTime(file, 1, 0).toDouble(),
                 double(when.toSecsSinceEpoch()));
        QCOMPARE(FileCorrelation::getFileTime(file, 1, 1).toString(), QStringLiteral("2021-03-04"));
        QCOMPARE(FileCorrelation::getFileTime(file, 1, 2).toString(), QStringLiteral("05:06:07"));
        QCOMPARE(FileCorrelation::getFileTime(file, 2, 3).toString(),
                 QStringLiteral("2021-03-05 05:06:07"));
        // Creation: birth or status change time, which is now, not the set time.
        QVERIFY(FileCorrelation::getFileTime(file, 0, 0).toDouble()
                > double(when.toSecsSinceEpoch()));
    }

    void hidden()
    {
        TestEnv env;
        QVERIFY(FileCorrelation::isHiddenFile(env.writeFile(QStringLiteral(".hidden.m3u"), "x")));
        QVERIFY(!FileCorrelation::isHiddenFile(env.writeFile(QStringLiteral("shown.m3u"), "x")));
    }

    void temporaryFiles()
    {
        TestEnv env;
        const QString folder = env.file(QStringLiteral("temp"));
        QVERIFY(!QFileInfo::exists(folder));
        FileCorrelation::clearTemporarilyFiles(); // no folder: nothing happens
        const QRegularExpression name(QStringLiteral("^[0-9_+\\-=@#$%&a-z]{5,10}\\.png$"));
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString p = FileCorrelation::getTemporarilyFilepath(QStringLiteral("png"));
            const QFileInfo info(p);
            QCOMPARE(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
            QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
            QVERIFY(!info.exists());
            seen.insert(p);
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly)); // taken names are not given again
        }
        QCOMPARE(seen.size(), 50);
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/keep")));
        env.writeFile(QStringLiteral("temp/.dot"), "x");
        FileCorrelation::clearTemporarilyFiles();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(QFileInfo(folder + QStringLiteral("/keep")).isDir());
    }

    void numberPrefix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix") << "E:\\lists\\03 Pop.m3u"
                                << "E:\\lists\\Pop.m3u";
        QTest::newRow("only digits") << "E:\\lists\\2024.m3u"
                                     << "E:\\lists\\2024.m3u";
        QTest::newRow("no space") << "E:/lists/01Song.mp3"
                                  << "E:/lists/Song.mp3";
        QTest::newRow("digits in folder stay") << "E:\\01 a\\02 b.m3u"
                                               << "E:\\01 a\\b.m3u";
        QTest::newRow("dot in folder, none in name") << "E:\\a.b\\03 Pop"
                                                     << "E:\\a.b\\Pop";
        QTest::newRow("name alone") << "12 Rock.wpl"
                                    << "Rock.wpl";
        QTest::newRow("posix") << "/media/usb/07  Car Mix.m3u8"
                               << "/media/usb/Car Mix.m3u8";
    }
    void numberPrefix()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(FileCorrelation::removePathPrefixesNumber(path), expected);
    }

    void copyKeepsContentTimesAndPermissions()
    {
        TestEnv env;
        const QByteArray content = QByteArray("ID3") + QByteArray(3 << 20, '\x7f');
        const QString source = env.writeFile(QStringLiteral("src/a.mp3"), content);
        const QDateTime when(QDate(2019, 8, 1), QTime(12, 0, 0));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        const QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadUser | QFileDevice::WriteUser;
        QVERIFY(QFile::setPermissions(source, perms));
        // Backslashes as a playlist writes them; the folders do not exist yet.
        QString target = env.file(QStringLiteral("out/deep/er/a.mp3"));
        target.replace(QLatin1Char('/'), QLatin1Char('\\'));
        QVERIFY(FileCorrelation::copyFileWithDirs(source, target));
        const QString written = env.file(QStringLiteral("out/deep/er/a.mp3"));
        QFile copy(written);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
        QCOMPARE(QFileInfo(written).lastModified(), when);
        QCOMPARE(QFileInfo(written).permissions(), perms);
    }

    void copyReplacesAnExistingTarget()
    {
        TestEnv env;
        const QString source = env.writeFile(QStringLiteral("a.mp3"), "new");
        const QString target = env.writeFile(QStringLiteral("b/a.mp3"), "old and longer");
        QVERIFY(FileCorrelation::copyFileWithDirs(source, target));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
    }

    void copyFailures()
    {
        TestEnv env;
        const QString target = env.writeFile(QStringLiteral("b/a.mp3"), "old");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^复制文件（可创建目录）：")));
        QVERIFY(
            !FileCorrelation::copyFileWithDirs(env.file(QStringLiteral("missing.mp3")), target));
        // A folder cannot be made where a file stands.
        const QString source = env.writeFile(QStringLiteral("a.mp3"), "x");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^复制文件（可创建目录）：")));
        QVERIFY(
            !FileCorrelation::copyFileWithDirs(source, target + QStringLiteral("/under/a.mp3")));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }

    void longPaths()
    {
        // 4,000 characters: pure path functions and file access survive it.
        const QString part(240, QLatin1Char('n'));
        QStringList parts;
        for (int i = 0; i < 17; ++i)
            parts << part;
        const QString relative = parts.join(QLatin1Char('\\')) + QStringLiteral("\\a.mp3");
        QVERIFY(relative.size() > 3900);
        const QString full = FileCorrelation::getFullPath(relative, QStringLiteral("E:\\l"));
        QCOMPARE(full, QStringLiteral("E:\\l\\") + relative);
        QCOMPARE(FileCorrelation::getRelativePath(full, QStringLiteral("E:\\l")), relative);
        QCOMPARE(FileCorrelation::getFileExtension(full), QStringLiteral("mp3"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^复制文件（可创建目录）：")));
        QVERIFY(!FileCorrelation::copyFileWithDirs(QStringLiteral("/nonexistent/") + relative,
                                                   QStringLiteral("/nonexistent2/") + relative));
    }

    void cliPath_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::newRow("form") << QStringList { "form", "E:music\\a.mp3" } << 0 << "E:/music/a.mp3";
        QTest::newRow("form backslash") << QStringList { "form", "E:/a/b", "1" } << 0 << "E:\\a\\b";
        QTest::newRow("relative") << QStringList { "relative", "E:\\LISTS\\Pop\\a.mp3", "e:/lists" }
                                  << 0 << "Pop\\a.mp3";
        QTest::newRow("full") << QStringList { "full", "..\\..\\x.mp3", "E:\\a" } << 0
                              << "E:\\x.mp3";
        QTest::newRow("noprefix") << QStringList { "noprefix", "E:\\lists\\03 Pop.m3u" } << 0
                                  << "E:\\lists\\Pop.m3u";
        QTest::newRow("chinese") << QStringList { "noprefix", "E:/歌单/01 周杰伦.m3u" } << 0
                                 << "E:/歌单/周杰伦.m3u";
        QTest::newRow("bad mode") << QStringList { "form", "a", "2" } << 2 << "";
        QTest::newRow("missing base") << QStringList { "relative", "a" } << 2 << "";
        QTest::newRow("unknown") << QStringList { "split", "a" } << 2 << "";
    }
    void cliPath()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        TestEnv env;
        const TestEnv::CliResult r = env.cli(QStringList { QStringLiteral("path") } + args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(QString::fromUtf8(r.out), out);
    }
};

QTEST_GUILESS_MAIN(TestFileCorrelation)
#include "tst_filecorrelation.moc"
