// SPDX-License-Identifier: GPL-3.0-or-later
// Drives, network mappings and volume labels: the inventory on fixture mount
// tables, the "wmic" parsers on captured text, and labels written to real
// FAT, exFAT and ext images, read back by blkid and checked by fsck.
#include "blockprobe.h"
#include "fixtures.h"
#include "othermethods.h"
#include "systembackend.h"
#include "systemcorrelation.h"
#include "testenv.h"
#include "volumeroots.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fake system tree: a mount table, sysfs block folders and by-label links,
// installed as the sources of the platform backend while it lives.
class FixtureSystem
{
public:
    FixtureSystem()
    {
        QDir().mkpath(sys());
        QDir().mkpath(byLabel());
        SystemSources s;
        s.mountInfo = m_dir.filePath(QStringLiteral("mountinfo"));
        s.sysBlock = sys() + QStringLiteral("/class/block");
        s.byLabel = byLabel();
        QDir().mkpath(s.sysBlock);
        SystemBackend::setSources(s);
        SystemBackend::setInstance(nullptr);
    }
    ~FixtureSystem() { SystemBackend::setSources(SystemSources()); }

    QString sys() const { return m_dir.filePath(QStringLiteral("sys")); }
    QString byLabel() const { return m_dir.filePath(QStringLiteral("by-label")); }
    QString path() const { return m_dir.path(); }

    // Device sources written as /dev/NAME are taken from the fixture's own
    // dev/ folder, so no real device of this machine is ever read.
    void setMountInfo(const QByteArray &text) const
    {
        QByteArray fixed = text;
        fixed.replace(" /dev/", " " + QFile::encodeName(dev()) + '/');
        QFile f(m_dir.filePath(QStringLiteral("mountinfo")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(fixed);
    }
    QString dev() const { return m_dir.filePath(QStringLiteral("dev")); }
    // A block device `dev` whose sysfs folder is `devicePath` (under sys/);
    // `removable` goes into its parent disk's folder when not empty.
    void addBlock(const QString &dev, const QString &devicePath, const QString &removable) const
    {
        const QString real = sys() + QLatin1Char('/') + devicePath;
        QVERIFY(QDir().mkpath(real));
        if (!removable.isEmpty()) {
            QFile f(QFileInfo(real).path() + QStringLiteral("/removable"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(removable.toUtf8());
        }
        QVERIFY(QFile::link(QStringLiteral("../../") + devicePath,
                            sys() + QStringLiteral("/class/block/") + dev));
    }
    // A by-label link, named as udev names them, to ../../<dev>.
    void addLabel(const QString &name, const QString &dev) const
    {
        QVERIFY(QFile::link(QStringLiteral("../../") + dev, byLabel() + QLatin1Char('/') + name));
    }

private:
    QTemporaryDir m_dir;
};

QByteArray mountLine(int id, const QByteArray &point, const QByteArray &type,
                     const QByteArray &source, const QByteArray &root = "/")
{
    return QByteArray::number(id) + " 1 8:1 " + root + ' ' + point + " rw,relatime shared:1 - "
        + type + ' ' + source + " rw\n";
}

// fsck.fat finds the file system sound. dosfstools 4.2 takes every label
// byte above 0x7F for an invalid character (Windows writes such labels on
// Chinese systems), so that one complaint is not counted; any other is.
bool fsckClean(const QString &image)
{
    QProcess p;
    const QString program = Fixtures::findTool(QStringLiteral("fsck.fat"));
    if (program.isEmpty()) {
        qWarning() << "tool missing: fsck.fat";
        return false;
    }
    p.start(program, { QStringLiteral("-n"), image });
    if (!p.waitForFinished(60000))
        return false;
    if (p.exitCode() == 0)
        return true;
    const QStringList lines
        = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const bool harmless = line.startsWith(QLatin1String("fsck.fat "))
            || (line.startsWith(QLatin1String("Volume label '"))
                && line.endsWith(QLatin1String("stored in root directory is not valid.")))
            || line.trimmed() == QLatin1String("Auto-removing label.")
            || line == QLatin1String("Leaving filesystem unchanged.")
            || line.startsWith(image + QLatin1Char(':'));
        if (!harmless) {
            qWarning().noquote() << "fsck.fat:" << line;
            return false;
        }
    }
    return true;
}

} // namespace

// Records the URLs the desktop would have opened.
class Catcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void take(const QUrl &url) { urls << url; }
};

class TestDrives : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // libblkid's cache keeps the label of whatever volume last had a device
    // name; one remembered for another kind of file system than the one now
    // mounted there is not shown.
    void cachedLabelsFitTheMount_data()
    {
        QTest::addColumn<QString>("cachedType");
        QTest::addColumn<QString>("mountType");
        QTest::addColumn<bool>("shown");
        const auto row = [](const char *name, const char *cached, const char *mount, bool shown) {
            QTest::newRow(name) << QString::fromLatin1(cached) << QString::fromLatin1(mount)
                                << shown;
        };
        row("same type", "exfat", "exfat", true);
        row("kernel and blkid names", "ntfs", "ntfs3", true);
        row("fat names", "vfat", "msdos", true);
        row("ext4 remembered, exFAT mounted", "ext4", "exfat", false);
        row("ext4 remembered, FUSE mounted", "ext4", "fuseblk", false);
        row("exFAT remembered, FUSE mounted", "exfat", "fuseblk", true);
        row("type not remembered", "", "vfat", false);
        row("mount type unknown", "ext4", "", true);
    }
    void cachedLabelsFitTheMount()
    {
        QFETCH(QString, cachedType);
        QFETCH(QString, mountType);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        // A file stands in for the device. libblkid trusts an entry probed in
        // the last two seconds and not older than the device, so it does
        // not probe the file again.
        const QString device = dir.filePath(QStringLiteral("loop9"));
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        file.close();
        QString entry = QStringLiteral("<device DEVNO=\"0x0000\" TIME=\"%1.0\" LABEL=\"新歌\"")
                            .arg(QDateTime::currentSecsSinceEpoch());
        if (!cachedType.isEmpty())
            entry += QStringLiteral(" TYPE=\"%1\"").arg(cachedType);
        entry += QStringLiteral(">%1</device>\n").arg(device);
        QFile cache(dir.filePath(QStringLiteral("blkid.tab")));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(entry.toUtf8());
        cache.close();
        qputenv("BLKID_FILE", QFile::encodeName(cache.fileName()));
        const QString label = BlockProbe::cachedLabel(device, mountType);
        qunsetenv("BLKID_FILE");
        QCOMPARE(label, shown ? QStringLiteral("新歌") : QString());
    }

    void cleanup()
    {
        SystemBackend::setSources(SystemSources());
        SystemBackend::setInstance(nullptr);
    }

    // Each kind of mount, on its own: listed with its description, or left out.
    void inventoryKinds_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("dev");
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<QString>("removable");
        QTest::addColumn<QString>("labelLink");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");

        const QString usb = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/"
                                           "target6:0:0/6:0:0:0/block/sdb/sdb1");
        QTest::newRow("usb stick, labelled")
            << mountLine(30, "/media/u/MUSIC", "vfat", "/dev/sdb1") << "sdb1" << usb << "0"
            << "MUSIC"
            << "/media/u/MUSIC"
            << "MUSIC" << QStringLiteral("可移动磁盘");
        QTest::newRow("usb stick without label")
            << mountLine(30, "/media/u/9C33-6BBD", "vfat", "/dev/sdb1") << "sdb1" << usb << "0"
            << ""
            << "/media/u/9C33-6BBD"
            << "" << QStringLiteral("可移动磁盘");
        QTest::newRow("card in a reader: removable flag")
            << mountLine(31, "/media/u/CARD", "exfat", "/dev/sdc1") << "sdc1"
            << "devices/platform/reader/host7/block/sdc/sdc1"
            << "1"
            << "CARD"
            << "/media/u/CARD"
            << "CARD" << QStringLiteral("可移动磁盘");
        QTest::newRow("mmc card")
            << mountLine(32, "/media/u/SD", "vfat", "/dev/mmcblk0p1") << "mmcblk0p1"
            << "devices/platform/soc/mmc_host/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1"
            << "0"
            << ""
            << "/media/u/SD"
            << "" << QStringLiteral("可移动磁盘");
        QTest::newRow("cd-rom") << mountLine(33, "/media/u/DISC", "iso9660", "/dev/sr0") << "sr0"
                                << "devices/pci0000:00/ata2/host1/target1:0:0/1:0:0:0/block/sr0"
                                << "1"
                                << "DISC"
                                << "/media/u/DISC"
                                << "DISC" << QStringLiteral("光盘驱动器");
        QTest::newRow("fixed disk")
            << mountLine(34, "/", "ext4", "/dev/sda2") << "sda2"
            << "devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2"
            << "0"
            << ""
            << "/"
            << "" << QStringLiteral("本地磁盘");
        QTest::newRow("spaces and escapes in point and label")
            << mountLine(35, "/media/u/My\\040Disk\\134x", "vfat", "/dev/sdb1") << "sdb1" << usb
            << "0"
            << "My\\x20Disk"
            << "/media/u/My Disk\\x"
            << "My Disk" << QStringLiteral("可移动磁盘");
        QTest::newRow("GB2312 label bytes")
            << mountLine(36, "/media/u/stick", "vfat", "/dev/sdb1") << "sdb1" << usb << "0"
            << "\\xd2\\xf4\\xc0\\xd6"
            << "/media/u/stick" << QStringLiteral("音乐") << QStringLiteral("可移动磁盘");
        QTest::newRow("UTF-8 label")
            << mountLine(37, "/media/u/stick", "vfat", "/dev/sdb1") << "sdb1" << usb << "0"
            << QStringLiteral("音乐") << "/media/u/stick" << QStringLiteral("音乐")
            << QStringLiteral("可移动磁盘");
        QTest::newRow("device gone from sysfs")
            << mountLine(38, "/media/u/GONE", "vfat", "/dev/sdz1") << ""
            << ""
            << ""
            << ""
            << ""
            << ""
            << "";
        QTest::newRow("bind mount of a folder")
            << mountLine(39, "/srv/music", "ext4", "/dev/sda2", "/home/u/Music") << "sda2"
            << "devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2"
            << "0"
            << ""
            << ""
            << ""
            << "";
        const QString loop = QStringLiteral("devices/virtual/block/loop0");
        QTest::newRow("snap squashfs")
            << mountLine(40, "/snap/core/1", "squashfs", "/dev/loop0") << "loop0" << loop << "0"
            << ""
            << ""
            << ""
            << "";
        for (const char *pseudo : { "proc", "sysfs", "tmpfs", "devtmpfs", "overlay", "cgroup2" }) {
            QTest::newRow(pseudo) << mountLine(41, "/pseudo", pseudo, pseudo) << ""
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "";
        }
        QTest::newRow("network file system is no drive")
            << mountLine(42, "/mnt/nas", "nfs4", "nas:/export") << ""
            << ""
            << ""
            << ""
            << ""
            << ""
            << "";
    }
    void inventoryKinds()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, dev);
        QFETCH(QString, devicePath);
        QFETCH(QString, removable);
        QFETCH(QString, labelLink);
        QFETCH(QString, drive);
        QFETCH(QString, label);
        QFETCH(QString, description);
        FixtureSystem fx;
        fx.setMountInfo(line);
        if (!devicePath.isEmpty())
            fx.addBlock(dev, devicePath, removable);
        if (!labelLink.isEmpty())
            fx.addLabel(labelLink, dev);
        const QList<DriveRecord> drives = SystemCorrelation::getSystemDrives();
        if (drive.isEmpty()) {
            QVERIFY2(drives.isEmpty(), qPrintable(drives.value(0).drive));
            return;
        }
        QCOMPARE(drives.size(), 1);
        QCOMPARE(drives.first().drive, drive);
        QCOMPARE(drives.first().label, label);
        QCOMPARE(drives.first().description, description);
        QVERIFY(SystemCorrelation::driveTypeOfDescription(description) >= 0);
    }

    // A whole table: drives in mount-point order, network mappings apart, a
    // later mount hiding an earlier one, lines that are not understood skipped.
    void inventoryTable()
    {
        FixtureSystem fx;
        fx.addBlock(
            QStringLiteral("sda2"),
            QStringLiteral("devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2"),
            QStringLiteral("0"));
        fx.addBlock(QStringLiteral("sdb1"),
                    QStringLiteral("devices/pci0000:00/usb1/1-1/host6/block/sdb/sdb1"),
                    QStringLiteral("0"));
        fx.addBlock(QStringLiteral("sdc1"),
                    QStringLiteral("devices/pci0000:00/usb1/1-2/host7/block/sdc/sdc1"),
                    QStringLiteral("0"));
        fx.addLabel(QStringLiteral("OLD"), QStringLiteral("sdb1"));
        fx.addLabel(QStringLiteral("NEW"), QStringLiteral("sdc1"));
        fx.setMountInfo(mountLine(1, "/media/u/B", "vfat", "/dev/sdb1")
                        + mountLine(2, "/", "ext4", "/dev/sda2") + "this line is not a mount\n"
                        + mountLine(3, "/mnt/share", "cifs", "//server/music")
                        + mountLine(4, "/proc", "proc", "proc")
                        + mountLine(5, "/media/u/A", "vfat", "/dev/sdb1")
                        + mountLine(6, "/media/u/B", "vfat", "/dev/sdc1")
                        + mountLine(7, "/mnt/nas", "nfs4", "nas:/export")
                        + mountLine(8, "/mnt/ssh", "fuse.sshfs", "u@host:"));
        const QList<DriveRecord> expected = {
            { QStringLiteral("/"), QString(), QStringLiteral("本地磁盘") },
            { QStringLiteral("/media/u/A"), QStringLiteral("OLD"), QStringLiteral("可移动磁盘") },
            { QStringLiteral("/media/u/B"), QStringLiteral("NEW"), QStringLiteral("可移动磁盘") }
        };
        QCOMPARE(SystemCorrelation::getSystemDrives(), expected);
        const QList<NetmapRecord> network
            = { { QStringLiteral("/mnt/nas"), QStringLiteral("nas:/export") },
                { QStringLiteral("/mnt/share"), QStringLiteral("//server/music") },
                { QStringLiteral("/mnt/ssh"), QStringLiteral("u@host:") } };
        QCOMPARE(SystemCorrelation::getNetmapDrives(), network);
        // Path resolution's roots, read without labels, are the same drives.
        QStringList roots = SystemBackend::instance().volumeRoots();
        roots.sort();
        QStringList names;
        for (const DriveRecord &d : expected)
            names << d.drive;
        for (const NetmapRecord &n : network)
            names << n.drive;
        names.sort();
        QCOMPARE(roots, names);

        QCOMPARE(SystemCorrelation::getVolumeFromPath(QStringLiteral("/media/u/B/Pop/a.mp3")),
                 QStringLiteral("NEW"));
        QCOMPARE(SystemCorrelation::getVolumeFromPath(QStringLiteral("/media/u/Bx/a.mp3")),
                 QString());
        QVERIFY(SystemCorrelation::isNetworkPath(QStringLiteral("/mnt/share/list.m3u")));
        QVERIFY(!SystemCorrelation::isNetworkPath(QStringLiteral("/media/u/A/list.m3u")));
    }

    // The path rules take their volume roots from the inventory.
    void volumeRootsFromInventory()
    {
        FixtureSystem fx;
        fx.addBlock(QStringLiteral("sdb1"),
                    QStringLiteral("devices/pci0000:00/usb1/1-1/host6/block/sdb/sdb1"),
                    QStringLiteral("0"));
        fx.setMountInfo(mountLine(1, "/media/u/My\\040Stick", "vfat", "/dev/sdb1")
                        + mountLine(2, "/mnt/nas", "nfs", "nas:/music")
                        + mountLine(3, "/run/user/1000", "tmpfs", "tmpfs"));
        SystemCorrelation::installVolumeRootProvider();
        QCOMPARE(VolumeRoots::rootOf(QStringLiteral("/media/u/My Stick/Pop/a.mp3")),
                 QStringLiteral("/media/u/My Stick"));
        QCOMPARE(VolumeRoots::rootOf(QStringLiteral("/mnt/nas/a.mp3")), QStringLiteral("/mnt/nas"));
        QCOMPARE(VolumeRoots::rootOf(QStringLiteral("/run/user/1000/a.mp3")), QStringLiteral("/"));
        VolumeRoots::setProvider(nullptr);
    }

    void unreadableMountTableGivesEmptyInventory()
    {
        FixtureSystem fx; // no mountinfo written
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("cannot read the mount table")));
        QVERIFY(SystemCorrelation::getSystemDrives().isEmpty());
        QCOMPARE(SystemCorrelation::getVolumeFromPath(QStringLiteral("/media/u/A")), QString());
    }

    void parseLogicalDisks_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("expected"); // drive|label|description per record
        const QString header = QStringLiteral("Description       DeviceID  VolumeName  \r\r\n");
        QTest::newRow("english, stick without label")
            << header
                + QStringLiteral("Local Fixed Disk  C:        System      \r\r\n"
                                 "Removable Disk    E:                    \r\r\n"
                                 "\r\r\n\r\r\n")
            << QStringList { QStringLiteral("C:|System|Local Fixed Disk"),
                             QStringLiteral("E:||Removable Disk") };
        QTest::newRow("chinese with spaces in a label")
            << QStringLiteral("Description  DeviceID  VolumeName\r\r\n"
                              "本地固定磁盘  C:  Win 10\r\r\n"
                              "可移动磁盘  F:  我的 音乐\r\r\n"
                              "光盘  G:\r\r\n")
            << QStringList { QStringLiteral("C:|Win 10|本地固定磁盘"),
                             QStringLiteral("F:|我的 音乐|可移动磁盘"),
                             QStringLiteral("G:||光盘") };
        QTest::newRow("network connection and unknown kinds dropped")
            << header
                + QStringLiteral("Network Connection  Z:  share\r\r\n"
                                 "CD-ROM Disc  D:  \r\r\n"
                                 "Removable Disk  E:  MUSIC\r\r\n")
            << QStringList { QStringLiteral("E:|MUSIC|Removable Disk") };
        QTest::newRow("header only, and nothing") << header << QStringList();
        QTest::newRow("empty output") << QString() << QStringList();
    }
    void parseLogicalDisks()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const DriveRecord &d : SystemCorrelation::parseLogicalDisks(output))
            got << d.drive + QLatin1Char('|') + d.label + QLatin1Char('|') + d.description;
        QCOMPARE(got, expected);
    }

    void parseNetUse_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("expected"); // drive|remote
        QTest::newRow("one mapping")
            << QStringLiteral("\r\r\n\r\r\nAccessMask=1179785\r\r\nComment=\r\r\n"
                              "LocalName=Z:\r\r\nName=\\\\nas\\music\r\r\nPersistent=TRUE\r\r\n"
                              "RemoteName=\\\\nas\\music\r\r\nRemotePath=\\\\nas\\music\r\r\n"
                              "\r\r\n\r\r\n\r\r\n")
            << QStringList { QStringLiteral("Z:|\\\\nas\\music") };
        QTest::newRow("block without LocalName ignored") << QStringLiteral(
            "\r\r\nLocalName=\r\r\nRemotePath=\\\\srv\\ipc$\r\r\n\r\r\n\r\r\n\r\r\n"
            "LocalName=Y:\r\r\nRemotePath=\\\\srv\\pop\r\r\n\r\r\n\r\r\n\r\r\n"
            "RemotePath=\\\\srv\\x\r\r\n") << QStringList { QStringLiteral("Y:|\\\\srv\\pop") };
        QTest::newRow("nothing mapped") << QStringLiteral("\r\r\n\r\r\n") << QStringList();
    }
    void parseNetUse()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const NetmapRecord &n : SystemCorrelation::parseNetUse(output))
            got << n.drive + QLatin1Char('|') + n.remote;
        QCOMPARE(got, expected);
    }

    void driveForPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("drives");
        QTest::addColumn<int>("index");
        const QStringList letters { QStringLiteral("C:"), QStringLiteral("E:") };
        const QStringList mounts { QStringLiteral("/"), QStringLiteral("/media/u/MUSIC"),
                                   QStringLiteral("/media/u/MUS/") };
        QTest::newRow("letter, other case") << QStringLiteral("e:\\music") << letters << 1;
        QTest::newRow("letter not there") << QStringLiteral("F:\\a.mp3") << letters << -1;
        QTest::newRow("longest mount") << QStringLiteral("/media/u/MUSIC/Pop/a.mp3") << mounts << 1;
        QTest::newRow("mount itself") << QStringLiteral("/media/u/MUS") << mounts << 2;
        QTest::newRow("name prefix is no folder prefix")
            << QStringLiteral("/media/u/MUSIC2/a.mp3") << mounts << 0;
        QTest::newRow("relative path") << QStringLiteral("music/a.mp3") << mounts << -1;
    }
    void driveForPath()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, drives);
        QFETCH(int, index);
        QCOMPARE(SystemCorrelation::indexOfDriveForPath(path, drives), index);
    }

    // Command output decoded as GB2312, errors included; no shell involved.
    void shellCommandInfo()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a b;echo x.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("d2f4c0d6") + "\r\n");
        f.close();
        QCOMPARE(SystemCorrelation::getShellCommandInfo(QStringLiteral("cat"), { file }),
                 QStringLiteral("音乐\r\n"));
        const QString missing = dir.filePath(QStringLiteral("missing"));
        QVERIFY(SystemCorrelation::getShellCommandInfo(QStringLiteral("cat"), { missing })
                    .contains(missing));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot run")));
        QCOMPARE(SystemCorrelation::getShellCommandInfo(QStringLiteral("no-such-program-here"), {}),
                 QString());
    }

    void driveShowText()
    {
        QCOMPARE(SystemCorrelation::getDriveShowText(QStringLiteral("E:"), QStringLiteral("MUSIC")),
                 QStringLiteral("E:(MUSIC)"));
        QCOMPARE(SystemCorrelation::getDriveShowText(QStringLiteral("C:"), QString()),
                 QStringLiteral("C:"));
    }

    // Labels written to real images and read back by blkid: the bytes are
    // those of the chosen encoding, and the file system stays sound.
    void writeLabel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bytes"); // what blkid must find
        QTest::addColumn<bool>("readable"); // read back as the same text

        QTest::newRow("fat16 ascii") << "fat16"
                                     << "MUSIC 2024"
                                     << "UTF-8" << QByteArray("MUSIC 2024") << true;
        QTest::newRow("fat16 trailing spaces are padding") << "fat16"
                                                           << "CAR  "
                                                           << "UTF-8" << QByteArray("CAR") << false;
        QTest::newRow("fat16 lower case kept") << "fat16"
                                               << "car"
                                               << "GB2312" << QByteArray("car") << true;
        QTest::newRow("fat16 GB2312") << "fat16" << QStringLiteral("音乐") << "GB2312"
                                      << QByteArray::fromHex("d2f4c0d6") << true;
        QTest::newRow("fat16 UTF-8") << "fat16" << QStringLiteral("音乐") << "UTF-8"
                                     << QByteArray::fromHex("e99fb3e4b990") << true;
        QTest::newRow("fat16 first byte 0xE5") << "fat16" << QStringLiteral("濂音") << "GBK"
                                               << QByteArray::fromHex("e5a5d2f4") << true;
        QTest::newRow("fat16 BIG5") << "fat16" << QStringLiteral("音樂") << "BIG5"
                                    << QByteArray::fromHex("adb5bcd6") << false;
        QTest::newRow("fat32 UTF-8") << "fat32" << QStringLiteral("车载音") << "UTF-8"
                                     << QByteArray::fromHex("e8bda6e8bdbde99fb3") << true;
        QTest::newRow("fat32 GB18030, all 11 bytes")
            << "fat32" << QStringLiteral("流行音乐A 1") << "GB18030"
            << QByteArray::fromHex("c1f7d0d0d2f4c0d6412031") << true;
        QTest::newRow("exfat text") << "exfat" << QStringLiteral("音乐 Car") << "UTF-8"
                                    << QStringLiteral("音乐 Car").toUtf8() << true;
        QTest::newRow("ext4 text") << "ext4" << QStringLiteral("歌单") << "GB2312"
                                   << QStringLiteral("歌单").toUtf8() << true;
    }
    void writeLabel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString image = Fixtures::makeImage(dir.path(), kind);
        QVERIFY2(!image.isEmpty(), "the image could not be made");
        QVERIFY(OtherMethods::setVolumeLabel(image, label, encoding));
        QCOMPARE(Fixtures::blkidLabel(image), bytes);
        // The disk does not record the encoding: labels are read as UTF-8, else
        // as GB18030, so BIG5 bytes come back garbled, as on Chinese Windows.
        if (readable)
            QCOMPARE(OtherMethods::getVolumeLabel(image), label);
        if (kind.startsWith(QLatin1String("fat")))
            QVERIFY(fsckClean(image));
        // A second write replaces the label instead of adding another.
        QVERIFY(OtherMethods::setVolumeLabel(image, QStringLiteral("NEXT"), encoding));
        QCOMPARE(Fixtures::blkidLabel(image), QByteArray("NEXT"));
        if (kind.startsWith(QLatin1String("fat")))
            QVERIFY(fsckClean(image));
    }

    // Labels that cannot be written leave the old one in place.
    void refusedLabel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("12 bytes") << "fat16"
                                  << "ABCDEFGHIJKL"
                                  << "UTF-8";
        QTest::newRow("12 bytes of GB2312")
            << "fat16" << QStringLiteral("音乐音乐音乐") << "GB2312";
        QTest::newRow("UTF-16") << "fat16"
                                << "MUSIC"
                                << "UTF-16";
        QTest::newRow("not in GB2312") << "fat16" << QStringLiteral("音樂") << "GB2312";
        QTest::newRow("not in BIG5") << "fat16" << QStringLiteral("音乐") << "BIG5";
        QTest::newRow("character FAT refuses") << "fat16"
                                               << "A*B"
                                               << "UTF-8";
        QTest::newRow("unknown encoding") << "fat16"
                                          << "MUSIC"
                                          << "NO-SUCH-CODE";
        QTest::newRow("option-like label for a tool") << "exfat"
                                                      << "-i"
                                                      << "UTF-8";
    }
    void refusedLabel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, encoding);
        QTemporaryDir dir;
        const QString image = Fixtures::makeImage(dir.path(), kind);
        QVERIFY(!image.isEmpty());
        QVERIFY(
            OtherMethods::setVolumeLabel(image, QStringLiteral("KEEP"), QStringLiteral("UTF-8")));
        QVERIFY(!OtherMethods::setVolumeLabel(image, label, encoding));
        QCOMPARE(Fixtures::blkidLabel(image), QByteArray("KEEP"));
    }

    void emptyLabelRemovesIt()
    {
        QTemporaryDir dir;
        const QString image = Fixtures::makeImage(dir.path(), QStringLiteral("fat32"));
        QVERIFY(
            OtherMethods::setVolumeLabel(image, QStringLiteral("MUSIC"), QStringLiteral("GB2312")));
        QVERIFY(OtherMethods::setVolumeLabel(image, QString(), QStringLiteral("GB2312")));
        QCOMPARE(Fixtures::blkidLabel(image), QByteArray());
        QCOMPARE(OtherMethods::getVolumeLabel(image), QString());
        QVERIFY(fsckClean(image));
    }

    // Labels are read from the file system on the device (libblkid), so a
    // system without udev's by-label links shows them too, and a link that
    // udev has not updated yet does not hide a new label.
    void labelFromTheDevice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label"); // written before, empty for none
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("staleLink"); // a by-label link naming an old label
        QTest::addColumn<QString>("expected");
        QTest::newRow("FAT, GB2312 bytes")
            << "fat16" << QStringLiteral("音乐") << "GB2312" << QString() << QStringLiteral("音乐");
        QTest::newRow("FAT, UTF-8 bytes")
            << "fat32" << QStringLiteral("车载") << "UTF-8" << QString() << QStringLiteral("车载");
        QTest::newRow("ext4") << "ext4" << QStringLiteral("歌单 2") << "UTF-8" << QString()
                              << QStringLiteral("歌单 2");
        QTest::newRow("exFAT") << "exfat" << QStringLiteral("Car Mix") << "UTF-8" << QString()
                               << QStringLiteral("Car Mix");
        QTest::newRow("no label") << "fat16" << QString() << "UTF-8" << QString() << QString();
        QTest::newRow("device wins over a stale link")
            << "fat16" << QStringLiteral("NEW") << "UTF-8" << QStringLiteral("OLD")
            << QStringLiteral("NEW");
    }
    void labelFromTheDevice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, encoding);
        QFETCH(QString, staleLink);
        QFETCH(QString, expected);
        FixtureSystem fx;
        QTemporaryDir dir;
        const QString image = Fixtures::makeImage(dir.path(), kind);
        QVERIFY(!image.isEmpty());
        if (!label.isEmpty())
            QVERIFY(OtherMethods::setVolumeLabel(image, label, encoding));
        QVERIFY(QDir().mkpath(fx.dev()));
        QVERIFY(QFile::rename(image, fx.dev() + QStringLiteral("/sdb1")));
        fx.addBlock(QStringLiteral("sdb1"),
                    QStringLiteral("devices/pci0000:00/usb1/1-1/host6/block/sdb/sdb1"),
                    QStringLiteral("0"));
        if (!staleLink.isEmpty())
            fx.addLabel(staleLink, QStringLiteral("sdb1"));
        fx.setMountInfo(mountLine(1, "/media/u/STICK",
                                  kind.startsWith(QLatin1String("fat")) ? "vfat" : kind.toUtf8(),
                                  "/dev/sdb1"));
        const QList<DriveRecord> drives = SystemCorrelation::getSystemDrives();
        QCOMPARE(drives.size(), 1);
        QCOMPARE(drives.first().label, expected);
        QCOMPARE(SystemCorrelation::getVolumeFromPath(QStringLiteral("/media/u/STICK/Pop/a.mp3")),
                 expected);
        QCOMPARE(OtherMethods::getVolumeLabel(QStringLiteral("/media/u/STICK/")), expected);
    }

    // ntfslabel changes no mounted NTFS volume: without UDisks2 a mounted
    // one is refused up front with that reason; the bare device is labelled.
    void ntfs_data()
    {
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mounted (ntfs-3g)") << true << false << QByteArray("OLD");
        QTest::newRow("the device itself") << false << true << QStringLiteral("音乐盒").toUtf8();
    }
    void ntfs()
    {
        QFETCH(bool, mounted);
        QFETCH(bool, written);
        QFETCH(QByteArray, bytes);
        FixtureSystem fx;
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("ntfs.img"));
        {
            QFile f(image);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(16 * 1024 * 1024));
        }
        QVERIFY2(Fixtures::runTool(QStringLiteral("mkntfs"),
                                   { QStringLiteral("-F"), QStringLiteral("-Q"),
                                     QStringLiteral("-L"), QStringLiteral("OLD"), image }),
                 "mkntfs (ntfs-3g) failed");
        fx.setMountInfo(mountLine(1, "/media/u/WIN", "fuseblk", QFile::encodeName(image)));
        const QString root = mounted ? QStringLiteral("/media/u/WIN/") : image;
        QCOMPARE(
            OtherMethods::setVolumeLabel(root, QStringLiteral("音乐盒"), QStringLiteral("GB2312")),
            written);
        if (!written)
            QCOMPARE(int(OtherMethods::lastLabelFailure().reason), int(LabelFailure::MustUnmount));
        QCOMPARE(Fixtures::blkidLabel(image), bytes);
    }

    // Only devices and image files are opened: a pipe or a terminal given
    // as a volume would block the program.
    void notAVolume()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QCOMPARE(OtherMethods::getVolumeLabel(fifo), QString());
        QVERIFY(!OtherMethods::setVolumeLabel(fifo, QStringLiteral("X"), QStringLiteral("UTF-8")));
        QCOMPARE(int(OtherMethods::lastLabelFailure().reason), int(LabelFailure::NoVolume));
    }

    // A normal user may not open the device of a mounted ext4 volume: its
    // label comes from the mounted file system, not from libblkid's cache,
    // which still holds the label of whatever volume last had that device
    // name (loop devices and re-plugged sticks reuse names).
    void labelOfAnUnreadableMountedDevice()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a loop device needs root");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("setpriv or unshare (util-linux) is missing");
        if (!QFileInfo(QStringLiteral("/run/blkid")).isDir())
            QSKIP("libblkid keeps no cache folder /run/blkid here");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString image = dir.filePath(QStringLiteral("stick.img"));
        {
            QFile f(image);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(8 * 1024 * 1024));
        }
        QVERIFY(Fixtures::runTool(
            QStringLiteral("mkfs.ext4"),
            { QStringLiteral("-q"), QStringLiteral("-L"), QStringLiteral("REAL"), image }));
        QByteArray loop;
        QVERIFY(Fixtures::runTool(QStringLiteral("losetup"),
                                  { QStringLiteral("-f"), QStringLiteral("--show"), image },
                                  &loop));
        const QString device = QString::fromLocal8Bit(loop.trimmed());
        const QString point = dir.filePath(QStringLiteral("mnt"));
        QVERIFY(QDir().mkpath(point));
        const bool mounted = Fixtures::runTool(QStringLiteral("mount"), { device, point });
        struct Cleanup
        {
            QString device, point;
            bool mounted;
            ~Cleanup()
            {
                if (mounted)
                    Fixtures::runTool(QStringLiteral("umount"), { point });
                Fixtures::runTool(QStringLiteral("losetup"), { QStringLiteral("-d"), device });
            }
        } cleanup { device, point, mounted };
        QVERIFY(mounted);
        QVERIFY(::chmod(QFile::encodeName(point).constData(), 0755) == 0);

        struct stat st = {};
        QVERIFY(::stat(QFile::encodeName(device).constData(), &st) == 0);
        // The stale cache is laid over libblkid's own folder in a mount
        // namespace of the child alone; the system's cache stays untouched.
        const QString cacheDir = dir.filePath(QStringLiteral("blkid"));
        QVERIFY(QDir().mkpath(cacheDir));
        QVERIFY(::chmod(QFile::encodeName(cacheDir).constData(), 0755) == 0);
        {
            QFile f(cacheDir + QStringLiteral("/blkid.tab"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("<device DEVNO=\"0x%1\" TIME=\"1\" LABEL=\"STALE\" "
                                   "TYPE=\"ext4\">%2</device>\n")
                        .arg(qulonglong(st.st_rdev), 4, 16, QLatin1Char('0'))
                        .arg(device)
                        .toUtf8());
        }
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(::chown(QFile::encodeName(home).constData(), 65534, 65534) == 0);

        const QString script = QStringLiteral(
            "mount --bind \"$1\" /run/blkid && exec setpriv --reuid=65534 --regid=65534 "
            "--clear-groups \"$2\" --db \"$3\" label get \"$4\"");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("unshare"),
                { QStringLiteral("--mount"), QStringLiteral("--propagation"),
                  QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                  QStringLiteral("sh"), cacheDir, TestEnv::cliPath(),
                  home + QStringLiteral("/system.db"), point });
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), QByteArray("REAL"));
    }

    // A volume is addressed by its mount point: the mount table names the
    // device. A device that vanished or a folder that is no volume fails.
    void labelThroughMountPoint()
    {
        FixtureSystem fx;
        QTemporaryDir dir;
        const QString image = Fixtures::makeImage(dir.path(), QStringLiteral("fat16"));
        const QByteArray gone = QFile::encodeName(dir.filePath(QStringLiteral("gone.img")));
        fx.setMountInfo(mountLine(1, "/media/u/My\\040Stick", "vfat", QFile::encodeName(image))
                        + mountLine(2, "/media/u/GONE", "vfat", gone));
        QVERIFY(OtherMethods::setVolumeLabel(QStringLiteral("/media/u/My Stick/"),
                                             QStringLiteral("音乐"), QStringLiteral("GB2312")));
        QCOMPARE(Fixtures::blkidLabel(image), QByteArray::fromHex("d2f4c0d6"));
        QCOMPARE(OtherMethods::getVolumeLabel(QStringLiteral("/media/u/My Stick")),
                 QStringLiteral("音乐"));

        QVERIFY(!OtherMethods::setVolumeLabel(QStringLiteral("/media/u/GONE/"), QStringLiteral("X"),
                                              QStringLiteral("UTF-8")));
        QCOMPARE(OtherMethods::getVolumeLabel(QStringLiteral("/media/u/GONE/")), QString());
        QVERIFY(!OtherMethods::setVolumeLabel(dir.path(), QStringLiteral("X"),
                                              QStringLiteral("UTF-8")));
        const QString notFat = dir.filePath(QStringLiteral("plain.bin"));
        QFile f(notFat);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QVERIFY(
            !OtherMethods::setVolumeLabel(notFat, QStringLiteral("X"), QStringLiteral("UTF-8")));
        QCOMPARE(f.size(), 4096);
        QFile check(notFat);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray(4096, 'x'));
    }

    // The text editor and the browser get URLs, never a command line.
    void openers()
    {
        Catcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "take");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "take");
        const QString odd = QStringLiteral("/tmp/a list; rm -rf x &.m3u");
        QVERIFY(OtherMethods::notepadOpenFile(odd));
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().toLocalFile(), odd);
        QVERIFY(OtherMethods::openLinkForWeb(
            QStringLiteral("https://image.example/search?q=%E9%9F%B3")));
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls.last().host(), QStringLiteral("image.example"));
        for (const char *bad : { "file:///etc/passwd", "javascript:alert(1)", "smb://host/share" })
            QVERIFY2(!OtherMethods::openLinkForWeb(QString::fromLatin1(bad)), bad);
        QCOMPARE(catcher.urls.size(), 2);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void cliDrivesAndLabels()
    {
        TestEnv env;
        const TestEnv::CliResult drives = env.cli({ QStringLiteral("drives") });
        QCOMPARE(drives.exitCode, 0);
        const QJsonObject doc = QJsonDocument::fromJson(drives.out).object();
        QVERIFY(doc.value(QStringLiteral("drives")).isArray());
        QVERIFY(doc.value(QStringLiteral("network")).isArray());
        // This machine's real mounts: every listed drive is a mounted folder.
        // Tests running beside this one mount and unmount small volumes in
        // temporary folders: a drive whose folder went away since is no
        // longer listed when asked again.
        for (const QJsonValue &v : doc.value(QStringLiteral("drives")).toArray()) {
            const QJsonObject d = v.toObject();
            const QString folder = d.value(QStringLiteral("drive")).toString();
            if (!QFileInfo(folder).isDir()) {
                const TestEnv::CliResult again = env.cli({ QStringLiteral("drives") });
                QCOMPARE(again.exitCode, 0);
                QStringList now;
                for (const QJsonValue &w : QJsonDocument::fromJson(again.out)
                                               .object()
                                               .value(QStringLiteral("drives"))
                                               .toArray())
                    now << w.toObject().value(QStringLiteral("drive")).toString();
                QVERIFY2(!now.contains(folder), qPrintable(folder));
            }
            const int type = d.value(QStringLiteral("type")).toInt(-1);
            QVERIFY(type == 0 || type == 1 || type == 2);
        }

        QTemporaryDir dir;
        const QString image = Fixtures::makeImage(dir.path(), QStringLiteral("fat16"));
        QCOMPARE(env.cli({ QStringLiteral("label"), QStringLiteral("set"), image,
                           QStringLiteral("音乐"), QStringLiteral("UTF-8") })
                     .exitCode,
                 0);
        const TestEnv::CliResult got
            = env.cli({ QStringLiteral("label"), QStringLiteral("get"), image });
        QCOMPARE(got.exitCode, 0);
        QCOMPARE(got.out, QStringLiteral("音乐").toUtf8());
        QCOMPARE(env.cli({ QStringLiteral("label"), QStringLiteral("set"), image,
                           QStringLiteral("X"), QStringLiteral("UTF-16") })
                     .exitCode,
                 1);
        QCOMPARE(env.cli({ QStringLiteral("label"), QStringLiteral("set"), image }).exitCode, 2);
        QCOMPARE(Fixtures::blkidLabel(image), QStringLiteral("音乐").toUtf8());
    }
};

QTEST_MAIN(TestDrives)
#include "tst_drives.moc"
