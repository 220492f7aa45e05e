// SPDX-License-Identifier: GPL-3.0-or-later
// The drive tree: building it from fixture drives, the analysis counts,
// depths, colours, order, exclusion, hidden folders, favourite paths and
// labels, the progress window with cancel, and bad input (link loops,
// unreadable and vanishing folders, names that are not UTF-8, very large
// folders); and the command line's analyse on the same code.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filesystemtree.h"
#include "fixturedrives.h"
#include "progresswindow.h"
#include "systemconstant.h"
#include "systemcorrelation.h"
#include "testenv.h"
#include "wrentreewidget.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString fs(const QString &p)
{
    return FixtureDrives::write(p);
}

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

QTreeWidgetItem *childNamed(QTreeWidgetItem *item, const QString &name)
{
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == name)
            return item->child(i);
    }
    return nullptr;
}

// The item at a path of shown names below a top-level item.
QTreeWidgetItem *at(QTreeWidgetItem *top, const QStringList &names)
{
    QTreeWidgetItem *item = top;
    for (const QString &n : names) {
        item = item ? childNamed(item, n) : nullptr;
    }
    return item;
}

bool coloured(QTreeWidgetItem *item)
{
    const QColor c(FileSystemTree::STR_MUSIC_COLOR);
    return item->foreground(0).color() == c && item->foreground(1).color() == c;
}

// A drive tree widget as the main window sets it up.
struct Tree
{
    WrenTreeWidget widget;
    Tree() { FileSystemTree::setupTree(&widget); }
    QTreeWidgetItem *top(int i) { return widget.topLevelItem(i); }
};

} // namespace

class TestFileSystemTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With default settings a stick is analysed five levels deep at start,
    // a fixed disk and a CD-ROM are only listed, a network mapping too.
    void buildTree_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("count");
        QTest::newRow("stick with label")
            << 0 << "a-stick(MUSIC)" << SystemConstant::INT_ITEM_TYPE_REMOVABLE
            << QStringLiteral("可移动磁盘") << "4";
        QTest::newRow("cd-rom") << 1 << "b-cd" << SystemConstant::INT_ITEM_TYPE_CDROM
                                << QStringLiteral("光盘驱动器") << "-";
        QTest::newRow("fixed disk without label")
            << 2 << "c-disk" << SystemConstant::INT_ITEM_TYPE_FIXED << QStringLiteral("本地磁盘")
            << "-";
        QTest::newRow("network mapping")
            << 3 << "d-net(server:/export/d-net)" << SystemConstant::INT_ITEM_TYPE_NETWORK
            << QStringLiteral("网络驱动器") << "-";
    }
    // In the default layout the description column shows its texts whole.
    void descriptionsShownWhole()
    {
        TestEnv env;
        FixtureDrives drives;
        drives.addDrive(QStringLiteral("a-stick"), FixtureDrives::Removable,
                        QStringLiteral("MUSIC"));
        drives.addDrive(QStringLiteral("c-disk"), FixtureDrives::Fixed);
        Tree t;
        t.widget.resize(400, 300);
        FileSystemTree::updateDrivesInfo(&t.widget);
        t.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.widget));
        const QFontMetrics fm(t.widget.font());
        for (int i = 0; i < t.widget.topLevelItemCount(); ++i) {
            const QString text = t.top(i)->text(2);
            QVERIFY2(
                t.widget.columnWidth(2) >= fm.horizontalAdvance(text),
                qPrintable(QStringLiteral("%1 px for %2").arg(t.widget.columnWidth(2)).arg(text)));
        }
    }

    void buildTree()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, description);
        QFETCH(QString, count);
        TestEnv env;
        FixtureDrives drives;
        const QString stick = drives.addDrive(QStringLiteral("a-stick"), FixtureDrives::Removable,
                                              QStringLiteral("MUSIC"));
        drives.addDrive(QStringLiteral("b-cd"), FixtureDrives::CdRom);
        const QString disk = drives.addDrive(QStringLiteral("c-disk"), FixtureDrives::Fixed);
        drives.addDrive(QStringLiteral("d-net"), FixtureDrives::Network);
        for (const char *f : { "/a.mp3", "/L1/L2/L3/L4/b.mp3", "/L1/L2/L3/L4/L5/deep.mp3",
                               "/L1/x.flac", "/L1/y.ogg" })
            fs(stick + QString::fromLatin1(f));
        fs(disk + QStringLiteral("/m.mp3"));

        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        QCOMPARE(t.widget.topLevelItemCount(), 4);
        QTreeWidgetItem *item = t.top(index);
        QVERIFY2(item->text(0).endsWith(QStringLiteral("/mnt/") + text), qPrintable(item->text(0)));
        QCOMPARE(item->data(2, Qt::UserRole).toInt(), type);
        QCOMPARE(item->text(2), description);
        QCOMPARE(item->text(1), count);
        // A drive's path is its mount point with one trailing "/".
        QVERIFY(item->data(0, Qt::UserRole)
                    .toString()
                    .endsWith(text.section(QLatin1Char('('), 0, 0) + QLatin1Char('/')));
        if (index == 0) {
            // Five levels: L5 is listed with "-", its music not counted.
            QCOMPARE(at(item, { "L1" })->text(1), QStringLiteral("3"));
            QCOMPARE(at(item, { "L1", "L2", "L3", "L4" })->text(1), QStringLiteral("1"));
            QCOMPARE(at(item, { "L1", "L2", "L3", "L4", "L5" })->text(1), QStringLiteral("-"));
            QVERIFY(coloured(at(item, { "L1" })));
            QVERIFY(!coloured(at(item, { "L1", "L2" })));
        }
    }

    // Depths count levels; a later analysis of a sub-folder adds to every
    // ancestor; an analysed item is not analysed again.
    void depthsAndAncestorCounts()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::AnalyLevel, QStringLiteral("0|0|0|0"));
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("disk"), FixtureDrives::Fixed);
        for (const char *f :
             { "/F/1.mp3", "/F/2.wav", "/F/3.ape", "/F/Sub/4.mp3", "/F/Sub/5.dsf", "/top.mp3" })
            fs(disk + QString::fromLatin1(f));
        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        QTreeWidgetItem *drive = t.top(0);
        QCOMPARE(drive->text(1), QStringLiteral("-"));
        FileSystemTree::analysisPathMusic(&t.widget, drive, 0, 0);
        QCOMPARE(drive->text(1), QStringLiteral("1"));
        QTreeWidgetItem *folder = at(drive, { "F" });
        QCOMPARE(folder->text(1), QStringLiteral("-"));
        FileSystemTree::analysisPathMusic(&t.widget, folder, 1, 0);
        QCOMPARE(folder->text(1), QStringLiteral("3"));
        QCOMPARE(at(folder, { "Sub" })->text(1), QStringLiteral("-"));
        QCOMPARE(drive->text(1), QStringLiteral("4"));
        FileSystemTree::analysisPathMusic(&t.widget, at(folder, { "Sub" }), 0, 0);
        QCOMPARE(at(folder, { "Sub" })->text(1), QStringLiteral("2"));
        QCOMPARE(folder->text(1), QStringLiteral("5"));
        QCOMPARE(drive->text(1), QStringLiteral("6"));
        // Analysed once: nothing changes, nothing is listed twice.
        FileSystemTree::analysisPathMusic(&t.widget, folder, 3, 1);
        QCOMPARE(folder->text(1), QStringLiteral("5"));
        QCOMPARE(childTexts(folder), QStringList { QStringLiteral("Sub") });
    }

    // Playlists before folders, in plain character order; extensions are
    // compared as written; a playlist shows its entry count.
    void orderAndExtensions()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::AnalyLevel, QStringLiteral("0|0|0|0"));
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("disk"), FixtureDrives::Fixed);
        FixtureDrives::write(disk + QStringLiteral("/a.m3u"), "x.mp3\r\ny.mp3\r\n");
        FixtureDrives::write(disk + QStringLiteral("/B.pls"),
                             "[playlist]\nFile1=x.mp3\nNumberOfEntries=1\n");
        fs(disk + QStringLiteral("/Sub/k.txt"));
        fs(disk + QStringLiteral("/music.MP3"));
        fs(disk + QStringLiteral("/LIST.M3U"));
        fs(disk + QStringLiteral("/notes.txt"));
        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        FileSystemTree::analysisPathMusic(&t.widget, t.top(0), 0, 0);
        QCOMPARE(childTexts(t.top(0)), (QStringList { "B.pls", "a.m3u", "Sub" }));
        QCOMPARE(t.top(0)->text(1), QStringLiteral("0"));
        QCOMPARE(at(t.top(0), { "a.m3u" })->text(1), QStringLiteral("2"));
        QCOMPARE(at(t.top(0), { "B.pls" })->text(1), QStringLiteral("1"));
        QCOMPARE(at(t.top(0), { "a.m3u" })->data(2, Qt::UserRole).toInt(),
                 SystemConstant::INT_ITEM_TYPE_PLAYLIST);
        QCOMPARE(FileSystemTree::getPlaylistCount(t.top(0)), 2);
        QVERIFY(!coloured(t.top(0)));
    }

    // An excluded folder is listed with "-" and not entered, whatever the
    // form its entry is written in.
    void exclusion_data()
    {
        QTest::addColumn<QString>("entry"); // {} stands for the drive's mount point
        QTest::addColumn<bool>("excluded");
        QTest::newRow("slash form") << "{}/Windows" << true;
        QTest::newRow("other letter case") << "{}/WINDOWS" << true;
        QTest::newRow("backslashes") << "{}\\Windows" << true;
        QTest::newRow("trailing separator") << "{}/Windows/" << true;
        QTest::newRow("another folder") << "{}/Window" << false;
        QTest::newRow("empty entries only") << "||" << false;
    }
    void exclusion()
    {
        QFETCH(QString, entry);
        QFETCH(bool, excluded);
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::AnalyLevel, QStringLiteral("0|0|0|0"));
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("disk"), FixtureDrives::Fixed);
        fs(disk + QStringLiteral("/Windows/a.mp3"));
        fs(disk + QStringLiteral("/Windows/b.mp3"));
        fs(disk + QStringLiteral("/Other/c.mp3"));
        DataBaseCorrelation::setSetting(Setting::ExcludePath,
                                        QString(entry).replace(QStringLiteral("{}"), disk));
        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        FileSystemTree::analysisPathMusic(&t.widget, t.top(0), 3, 1);
        QCOMPARE(at(t.top(0), { "Windows" })->text(1),
                 excluded ? QStringLiteral("-") : QStringLiteral("2"));
        QCOMPARE(t.top(0)->text(1), excluded ? QStringLiteral("1") : QStringLiteral("3"));
        QCOMPARE(FileSystemTree::isExcludedPath(disk + QStringLiteral("/Windows")), excluded);
    }

    // Hidden folders are left out; a link back up ends; a link to a music
    // file counts; a folder that cannot be opened keeps "-".
    void badFolders()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::AnalyLevel, QStringLiteral("0|0|0|0"));
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("disk"), FixtureDrives::Fixed);
        fs(disk + QStringLiteral("/.hidden/a.mp3"));
        fs(disk + QStringLiteral("/A/b.mp3"));
        QVERIFY(QFile::link(disk, disk + QStringLiteral("/A/up")));
        QVERIFY(
            QFile::link(disk + QStringLiteral("/A/b.mp3"), disk + QStringLiteral("/A/link.mp3")));
        QVERIFY(QFile::link(disk + QStringLiteral("/nowhere"),
                            disk + QStringLiteral("/A/dangling.mp3")));
        // Not valid UTF-8: reached through its own bytes all the same.
        const QByteArray odd = QFile::encodeName(disk) + "/\xff\xfe-odd";
        QVERIFY(::mkdir(odd.constData(), 0755) == 0);
        const int fd = ::open((odd + "/c.mp3").constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        fs(disk + QStringLiteral("/Locked/d.mp3"));
        QVERIFY(::chmod(QFile::encodeName(disk + QStringLiteral("/Locked")).constData(), 0) == 0);
        const bool rootIgnoresModes = ::geteuid() == 0;

        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        FileSystemTree::analysisPathMusic(&t.widget, t.top(0), 10, 1);
        ::chmod(QFile::encodeName(disk + QStringLiteral("/Locked")).constData(), 0755);

        QTreeWidgetItem *drive = t.top(0);
        QVERIFY(!childNamed(drive, QStringLiteral(".hidden")));
        QCOMPARE(at(drive, { "A" })->text(1), QStringLiteral("2"));
        // The loop is listed once and not entered.
        QCOMPARE(at(drive, { "A", "up" })->text(1), QStringLiteral("-"));
        QCOMPARE(at(drive, { "A", "up" })->childCount(), 0);
        QTreeWidgetItem *oddItem = nullptr;
        for (int i = 0; i < drive->childCount(); ++i) {
            if (drive->child(i)->text(0).endsWith(QStringLiteral("-odd")))
                oddItem = drive->child(i);
        }
        QVERIFY(oddItem);
        QCOMPARE(oddItem->text(1), QStringLiteral("1"));
        if (!rootIgnoresModes)
            QCOMPARE(at(drive, { "Locked" })->text(1), QStringLiteral("-"));
        QCOMPARE(drive->text(1), rootIgnoresModes ? QStringLiteral("4") : QStringLiteral("3"));
    }

    // Favourite paths are revealed and analysed; favourite labels analyse a
    // fixed disk; a favourite that is gone is skipped. A later analysis of
    // the drive uses the items that are there instead of listing them twice.
    void favourites()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::AnalyLevel, QStringLiteral("0|0|0|0"));
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("a-disk"), FixtureDrives::Fixed);
        const QString other = drives.addDrive(QStringLiteral("b-disk"), FixtureDrives::Fixed,
                                              QStringLiteral("SONGS"));
        fs(disk + QStringLiteral("/Music/Pop/A/B/1.mp3"));
        fs(disk + QStringLiteral("/Music/Pop/A/B/C/2.mp3"));
        fs(disk + QStringLiteral("/Music/Pop/3.mp3"));
        fs(disk + QStringLiteral("/Music/Rock/4.mp3"));
        fs(other + QStringLiteral("/X/Y/5.mp3"));
        fs(other + QStringLiteral("/X/Y/Z/6.mp3"));
        DataBaseCorrelation::setSetting(Setting::LikesPath,
                                        disk + QStringLiteral("/Music/Pop|") + disk
                                            + QStringLiteral("/Gone"));
        DataBaseCorrelation::setSetting(Setting::LikePathLevel, 3);
        DataBaseCorrelation::setSetting(Setting::LikesName, QStringLiteral("NOPE|SONGS"));
        DataBaseCorrelation::setSetting(Setting::LikeDiskLevel, 2);
        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);

        QTreeWidgetItem *pop = at(t.top(0), { "Music", "Pop" });
        QVERIFY(pop);
        QCOMPARE(pop->data(0, Qt::UserRole).toString(), disk + QStringLiteral("/Music/Pop"));
        QCOMPARE(at(t.top(0), { "Music" })->data(0, Qt::UserRole).toString(),
                 disk + QStringLiteral("/Music"));
        QCOMPARE(pop->text(1), QStringLiteral("2")); // 3 levels: Pop, A, B
        QCOMPARE(at(pop, { "A", "B", "C" })->text(1), QStringLiteral("-"));
        QCOMPARE(t.top(0)->text(1), QStringLiteral("2")); // ancestors counted
        QVERIFY(t.top(0)->isExpanded() && pop->isExpanded());
        QCOMPARE(t.top(1)->text(1), QStringLiteral("0")); // 2 levels: root, X
        QCOMPARE(at(t.top(1), { "X", "Y" })->text(1), QStringLiteral("-"));

        // The folders above the favourite show its musics but were never
        // listed: each can still be analysed, and the drive's count then
        // changes by what was new, not by the whole count again.
        QTreeWidgetItem *music = at(t.top(0), { "Music" });
        QCOMPARE(music->text(1), QStringLiteral("2"));
        FileSystemTree::analysisPathMusic(&t.widget, music, 3, 1);
        QCOMPARE(childTexts(music), (QStringList { "Pop", "Rock" }));
        QCOMPARE(music->text(1), QStringLiteral("3")); // Pop as counted, Rock listed
        QCOMPARE(t.top(0)->text(1), QStringLiteral("3"));
        FileSystemTree::analysisPathMusic(&t.widget, music, 3, 1); // once analysed, left alone
        QCOMPARE(t.top(0)->text(1), QStringLiteral("3"));
        FileSystemTree::analysisPathMusic(&t.widget, t.top(0), 2, 1);
        QCOMPARE(t.top(0)->text(1), QStringLiteral("3"));
        QCOMPARE(pop->text(1), QStringLiteral("2"));

        // A favourite without music leaves the drive unanalysed; analysing
        // the drive later uses the items that are there.
        DataBaseCorrelation::setSetting(Setting::LikesPath, QString());
        FixtureDrives::write(disk + QStringLiteral("/Music/Empty/list.m3u"), "x.mp3\n");
        FileSystemTree::updateDrivesInfo(&t.widget);
        QVERIFY(FileSystemTree::openPath(&t.widget, disk + QStringLiteral("/Music/Empty"), 1));
        QCOMPARE(t.top(0)->text(1), QStringLiteral("-"));
        FileSystemTree::analysisPathMusic(&t.widget, t.top(0), 3, 1);
        QCOMPARE(childTexts(at(t.top(0), { "Music" })), (QStringList { "Empty", "Pop", "Rock" }));
        QCOMPARE(childTexts(at(t.top(0), { "Music", "Empty" })),
                 QStringList { QStringLiteral("list.m3u") });
        QCOMPARE(at(t.top(0), { "Music" })->text(1), QStringLiteral("2"));
        QCOMPARE(t.top(0)->text(1), QStringLiteral("2"));
        QVERIFY(!FileSystemTree::openPath(&t.widget, disk + QStringLiteral("/Gone"), 1));
        QVERIFY(!FileSystemTree::openPath(&t.widget, QStringLiteral("/proc/self"), 1));
    }

    // A label comes from the file system on the device itself (libblkid),
    // without udev's by-label links: the tree shows it and a favourite
    // label analyses the drive.
    void labelFromTheDevice()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::AnalyLevel, QStringLiteral("0|0|0|0"));
        DataBaseCorrelation::setSetting(Setting::LikesName, QStringLiteral("SONGS"));
        DataBaseCorrelation::setSetting(Setting::LikeDiskLevel, 2);
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("c-disk"), FixtureDrives::Fixed);
        const QString other = drives.addDrive(QStringLiteral("d-disk"), FixtureDrives::Fixed);
        QProcess mkfs;
        mkfs.start(QStringLiteral("/usr/sbin/mkfs.vfat"),
                   { QStringLiteral("-n"), QStringLiteral("SONGS"), QStringLiteral("-C"),
                     drives.deviceOf(QStringLiteral("c-disk")), QStringLiteral("1440") });
        QVERIFY2(mkfs.waitForFinished(30000) && mkfs.exitCode() == 0,
                 "mkfs.vfat (dosfstools) failed");
        fs(disk + QStringLiteral("/A/1.mp3"));
        fs(other + QStringLiteral("/A/2.mp3"));
        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        QVERIFY2(t.top(0)->text(0).endsWith(QStringLiteral("/mnt/c-disk(SONGS)")),
                 qPrintable(t.top(0)->text(0)));
        QCOMPARE(t.top(0)->text(1), QStringLiteral("1"));
        QVERIFY(t.top(1)->text(0).endsWith(QStringLiteral("/mnt/d-disk")));
        QCOMPARE(t.top(1)->text(1), QStringLiteral("-"));
    }

    // The drive descriptions of this system are Chinese; those the Windows
    // inventory gives are still understood.
    void descriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("icon");
        QTest::newRow("removable")
            << QStringLiteral("可移动磁盘") << SystemConstant::INT_ITEM_TYPE_REMOVABLE << "usb.png";
        QTest::newRow("local disk")
            << QStringLiteral("本地磁盘") << SystemConstant::INT_ITEM_TYPE_FIXED << "disk.png";
        QTest::newRow("network drive")
            << QStringLiteral("网络驱动器") << SystemConstant::INT_ITEM_TYPE_NETWORK << "net.png";
        QTest::newRow("cd drive") << QStringLiteral("光盘驱动器")
                                  << SystemConstant::INT_ITEM_TYPE_CDROM << "cd.png";
        QTest::newRow("windows fixed")
            << QStringLiteral("本地固定磁盘") << SystemConstant::INT_ITEM_TYPE_FIXED << "disk.png";
        QTest::newRow("windows english") << QStringLiteral("Local Fixed Disk")
                                         << SystemConstant::INT_ITEM_TYPE_FIXED << "disk.png";
        QTest::newRow("windows network")
            << QStringLiteral("网络映射") << SystemConstant::INT_ITEM_TYPE_NETWORK << "net.png";
    }
    void descriptions()
    {
        QFETCH(QString, description);
        QFETCH(int, type);
        QFETCH(QString, icon);
        QCOMPARE(FileSystemTree::getTreeItem_TypeOrIcon(description, 1).toInt(), type);
        QCOMPARE(FileSystemTree::getTreeItem_TypeOrIcon(description, 2).toString(), icon);
        QCOMPARE(SystemCorrelation::driveTypeOfDescription(description), type);
    }

    // After a mount or an unmount only the drives that came or went change:
    // the others keep their items, counts and expanded folders.
    void syncDrives()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        FixtureDrives drives;
        const QString b = drives.addDrive(QStringLiteral("b-stick"), FixtureDrives::Removable);
        const QString d = drives.addDrive(QStringLiteral("d-disk"), FixtureDrives::Fixed);
        fs(b + QStringLiteral("/Pop/1.mp3"));
        fs(d + QStringLiteral("/Rock/2.mp3"));
        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        QCOMPARE(t.widget.topLevelItemCount(), 2);
        QTreeWidgetItem *stick = t.top(0);
        QTreeWidgetItem *disk = t.top(1);
        FileSystemTree::analysisPathMusic(&t.widget, disk, 2, 1);
        QTreeWidgetItem *rock = at(disk, { "Rock" });
        QVERIFY(rock);
        rock->setExpanded(true);
        disk->setExpanded(true);
        stick->setExpanded(false);

        // A stick between the two, and a network share, are mounted.
        const QString c = drives.addDrive(QStringLiteral("c-stick"), FixtureDrives::Removable);
        fs(c + QStringLiteral("/New/3.mp3"));
        drives.addDrive(QStringLiteral("e-net"), FixtureDrives::Network);
        FileSystemTree::syncDrives(&t.widget);
        QCOMPARE(t.widget.topLevelItemCount(), 4);
        QCOMPARE(t.top(0), stick);
        QVERIFY(t.top(1)->text(0).endsWith(QStringLiteral("/mnt/c-stick")));
        QCOMPARE(t.top(1)->text(1), QStringLiteral("1")); // analysed as at start
        QCOMPARE(t.top(2), disk);
        QVERIFY(t.top(3)->text(0).startsWith(QStringLiteral("/")));
        QCOMPARE(t.top(3)->text(2), QStringLiteral("网络驱动器"));
        QVERIFY(disk->isExpanded() && rock->isExpanded() && !stick->isExpanded());
        QCOMPARE(disk->text(1), QStringLiteral("1"));

        // The first stick is pulled out.
        drives.removeDrive(QStringLiteral("b-stick"));
        FileSystemTree::syncDrives(&t.widget);
        QCOMPARE(t.widget.topLevelItemCount(), 3);
        QVERIFY(t.top(0)->text(0).endsWith(QStringLiteral("/mnt/c-stick")));
        QCOMPARE(t.top(1), disk);
        QVERIFY(disk->isExpanded() && rock->isExpanded());
        QCOMPARE(at(disk, { "Rock" }), rock);
    }

    // From 10 entries the top level shows the progress window; cancelling
    // it after three entries leaves the count of those three.
    void progressAndCancel()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::AnalyLevel, QStringLiteral("0|0|0|0"));
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("disk"), FixtureDrives::Fixed);
        for (const char *f : { "/a1.mp3", "/a2.mp3", "/a3.mp3" })
            fs(disk + QString::fromLatin1(f));
        for (int i = 0; i < 9; ++i)
            fs(disk + QStringLiteral("/b%1/m.mp3").arg(i));
        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        int seenMaximum = 0;
        QString seenTitle;
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *p = qobject_cast<ProgressWindow *>(w);
                if (p && p->isVisible() && p->value() >= 4) {
                    seenMaximum = p->count;
                    seenTitle = p->windowTitle();
                    Dialogs::answer(QMessageBox::Yes); // "确定要中断操作吗？"
                    p->close();
                }
            }
        });
        poll.start();
        FileSystemTree::analysisPathMusic(&t.widget, t.top(0), 0, 0);
        poll.stop();
        QCOMPARE(seenMaximum, 12);
        QCOMPARE(seenTitle, QStringLiteral("分析音乐情况..."));
        QCOMPARE(t.top(0)->text(1), QStringLiteral("3"));
        // The folder reached before the cancel is listed, the rest not.
        QCOMPARE(childTexts(t.top(0)), QStringList { QStringLiteral("b0") });
        // Below 10 entries there is no progress window at all.
        int windows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows += qobject_cast<ProgressWindow *>(w) != nullptr;
        QCOMPARE(windows, 0);
    }

    // A folder removed while the analysis runs keeps "-"; 50,000 entries
    // in one folder are all counted.
    void vanishingAndLargeFolders()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::AnalyLevel, QStringLiteral("0|0|0|0"));
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("disk"), FixtureDrives::Fixed);
        for (int i = 0; i < 12; ++i)
            fs(disk + QStringLiteral("/f%1/m.mp3").arg(i, 2, 10, QLatin1Char('0')));
        const QByteArray big = QFile::encodeName(disk + QStringLiteral("/f05/big"));
        QVERIFY(::mkdir(big.constData(), 0755) == 0);
        for (int i = 0; i < 50000; ++i) {
            const int fd = ::open((big + "/s" + QByteArray::number(i) + ".mp3").constData(),
                                  O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        Tree t;
        FileSystemTree::updateDrivesInfo(&t.widget);
        bool removed = false;
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!removed) {
                removed = QDir(disk + QStringLiteral("/f09")).removeRecursively();
            }
        });
        poll.start();
        FileSystemTree::analysisPathMusic(&t.widget, t.top(0), 3, 0);
        poll.stop();
        QVERIFY(removed);
        QCOMPARE(at(t.top(0), { "f09" })->text(1), QStringLiteral("-"));
        QCOMPARE(at(t.top(0), { "f05", "big" })->text(1), QStringLiteral("50000"));
        QCOMPARE(t.top(0)->text(1), QStringLiteral("50011"));
    }

    // The command line analyses with the same code and prints the tree.
    void cliAnalyse()
    {
        TestEnv env;
        FixtureDrives drives;
        const QString dir = drives.addDrive(QStringLiteral("disk"), FixtureDrives::Fixed);
        fs(dir + QStringLiteral("/a.mp3"));
        fs(dir + QStringLiteral("/Skip/b.mp3"));
        fs(dir + QStringLiteral("/Sub/c.mp3"));
        fs(dir + QStringLiteral("/Sub/Deeper/d.mp3"));
        FixtureDrives::write(dir + QStringLiteral("/Sub/p.m3u"), "c.mp3\nc.mp3\n");
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::ExcludePath, dir + QStringLiteral("/Skip"));
        const auto r = env.cli(
            { QStringLiteral("analyse"), dir, QStringLiteral("--depth"), QStringLiteral("2") });
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value(QStringLiteral("path")).toString(), dir);
        QCOMPARE(o.value(QStringLiteral("count")).toInt(), 2);
        QCOMPARE(o.value(QStringLiteral("own")).toInt(), 1);
        const QJsonArray folders = o.value(QStringLiteral("folders")).toArray();
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders.at(0).toObject().value(QStringLiteral("path")).toString(),
                 dir + QStringLiteral("/Skip"));
        QVERIFY(folders.at(0).toObject().value(QStringLiteral("count")).isNull());
        const QJsonObject sub = folders.at(1).toObject();
        QCOMPARE(sub.value(QStringLiteral("count")).toInt(), 1);
        QCOMPARE(sub.value(QStringLiteral("playlists"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("count"))
                     .toInt(),
                 2);
        QVERIFY(sub.value(QStringLiteral("folders"))
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(QStringLiteral("count"))
                    .isNull());
        QCOMPARE(env.cli({ QStringLiteral("analyse"), dir + QStringLiteral("/none") }).exitCode, 1);
        QCOMPARE(env.cli({ QStringLiteral("analyse"), dir, QStringLiteral("--depth"),
                           QStringLiteral("x") })
                     .exitCode,
                 2);
    }
};

QTEST_MAIN(TestFileSystemTree)
#include "tst_filesystemtree.moc"
