// SPDX-License-Identifier: GPL-3.0-or-later
// Volume labels through UDisks2: a real dbus-daemon with a configuration of
// this test's own stands in for the system bus (DBUS_SYSTEM_BUS_ADDRESS),
// and a small service of the test's own (fake_udisks2) answers as UDisks2
// does. Labels are written to real images and read back by blkid. Nothing
// here needs root; as root, the command-line program is also run as the
// user "nobody", who can label a volume only through the service.
#include "fixtures.h"
#include "othermethods.h"
#include "systembackend.h"
#include "testenv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.UDisks2");
const QString OBJECT = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1");

} // namespace

class TestUDisks2 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_service;
    QString m_address;

    QString logPath() const { return m_dir.filePath(QStringLiteral("setlabel.log")); }
    QStringList calls() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Starts the service with one block object; `mountPoint` may be empty.
    bool startService(const QString &device, const QString &type, const QString &mountPoint,
                      const QString &answer)
    {
        QJsonObject o;
        o.insert(QStringLiteral("name"), QStringLiteral("sdb1"));
        o.insert(QStringLiteral("device"), device);
        o.insert(QStringLiteral("type"), type);
        o.insert(QStringLiteral("answer"), answer);
        QJsonArray points;
        if (!mountPoint.isEmpty())
            points << mountPoint;
        o.insert(QStringLiteral("mountPoints"), points);
        QJsonObject config;
        config.insert(QStringLiteral("objects"), QJsonArray { o });
        const QString configPath = m_dir.filePath(QStringLiteral("service.json"));
        QFile f(configPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(QJsonDocument(config).toJson());
        f.close();
        QFile::remove(logPath());
        m_service.start(QStringLiteral(CANTOREL_BUILD_DIR "/tests/fake_udisks2"),
                        { m_address, configPath, logPath() });
        if (!m_service.waitForStarted(10000))
            return false;
        QDBusConnectionInterface *iface = QDBusConnection::systemBus().interface();
        for (int i = 0; i < 200 && !iface->isServiceRegistered(SERVICE).value(); ++i)
            QTest::qWait(25);
        return iface->isServiceRegistered(SERVICE).value();
    }
    void stopService()
    {
        if (m_service.state() != QProcess::NotRunning) {
            m_service.kill();
            m_service.waitForFinished(5000);
        }
        QDBusConnectionInterface *iface = QDBusConnection::systemBus().interface();
        for (int i = 0; i < 200 && iface->isServiceRegistered(SERVICE).value(); ++i)
            QTest::qWait(25);
    }

    // A mount table holding the image at /media/u/STICK.
    void mountAt(const QString &image, const QString &type)
    {
        SystemSources s;
        s.mountInfo = m_dir.filePath(QStringLiteral("mountinfo"));
        s.sysBlock = m_dir.filePath(QStringLiteral("sys"));
        s.byLabel = m_dir.filePath(QStringLiteral("by-label"));
        QFile f(s.mountInfo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("30 1 8:1 / /media/u/STICK rw,relatime shared:1 - " + type.toUtf8() + ' '
                + QFile::encodeName(image) + " rw\n");
        f.close();
        SystemBackend::setSources(s);
        SystemBackend::setInstance(nullptr);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString dbusDaemon = Fixtures::findTool(QStringLiteral("dbus-daemon"));
        QVERIFY2(!dbusDaemon.isEmpty(),
                 "dbus-daemon is not installed (Debian package dbus-daemon)");
        // Anyone may reach this bus: the command line also runs as another user.
        QFile::setPermissions(m_dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                  | QFileDevice::ExeGroup);
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <type>system</type>\n  <listen>unix:path="
            + QFile::encodeName(m_dir.filePath(QStringLiteral("bus")))
            + "</listen>\n  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
              "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n"
              "  </policy>\n</busconfig>\n");
        f.close();
        m_bus.start(dbusDaemon,
                    { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1") });
        QVERIFY(m_bus.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        // Before the first use of the system bus: Qt connects to it once.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
        QVERIFY(QDBusConnection::systemBus().isConnected());
    }
    void cleanupTestCase()
    {
        stopService();
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
    void cleanup()
    {
        stopService();
        SystemBackend::setSources(SystemSources());
        SystemBackend::setInstance(nullptr);
    }

    // A label given as text goes to the service, which labels the device;
    // the program checks the label it reads back.
    void throughTheService_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("byMountPoint"); // else the service is asked by device
        QTest::addColumn<bool>("sent"); // the service was asked
        QTest::addColumn<int>("failure"); // LabelFailure::Reason, None when written
        QTest::addColumn<QByteArray>("bytes"); // blkid's label afterwards

        QTest::newRow("ext4 text, encoding does not apply")
            << "ext4" << QStringLiteral("音乐 Car") << "GB2312"
            << "apply" << true << true << int(LabelFailure::None)
            << QStringLiteral("音乐 Car").toUtf8();
        QTest::newRow("exfat text, even with UTF-16")
            << "exfat" << QStringLiteral("歌单") << "UTF-16"
            << "apply" << true << true << int(LabelFailure::None)
            << QStringLiteral("歌单").toUtf8();
        QTest::newRow("FAT plain ASCII, upper case as FAT keeps it")
            << "vfat" << QStringLiteral("car 2024") << "GB2312"
            << "apply" << true << true << int(LabelFailure::None) << QByteArray("CAR 2024");
        QTest::newRow("found by device, not mounted")
            << "ext4" << QStringLiteral("MUSIC") << "UTF-8"
            << "apply" << false << true << int(LabelFailure::None) << QByteArray("MUSIC");
        QTest::newRow("polkit refuses")
            << "ext4" << QStringLiteral("MUSIC") << "UTF-8"
            << "deny" << true << true << int(LabelFailure::NotAuthorized) << QByteArray("KEEP");
        QTest::newRow("service fails")
            << "exfat" << QStringLiteral("MUSIC") << "UTF-8"
            << "fail" << true << true << int(LabelFailure::Failed) << QByteArray("KEEP");
        QTest::newRow("service cuts the label: a failure")
            << "ext4" << QStringLiteral("MUSICBOX") << "UTF-8"
            << "cut" << true << true << int(LabelFailure::NotKept) << QByteArray("MUS");
        QTest::newRow("too long for ext: never sent")
            << "ext4" << QStringLiteral("ABCDEFGHIJKLMNOPQ") << "UTF-8"
            << "apply" << true << false << int(LabelFailure::TooLong) << QByteArray("KEEP");
        QTest::newRow("FAT code-page bytes: written here, not sent")
            << "vfat" << QStringLiteral("音乐") << "GB2312"
            << "apply" << true << false << int(LabelFailure::None)
            << QByteArray::fromHex("d2f4c0d6");
        QTest::newRow("FAT UTF-8 bytes: written here, not sent")
            << "vfat" << QStringLiteral("音乐") << "UTF-8"
            << "apply" << true << false << int(LabelFailure::None)
            << QByteArray::fromHex("e99fb3e4b990");
    }
    void throughTheService()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, encoding);
        QFETCH(QString, answer);
        QFETCH(bool, byMountPoint);
        QFETCH(bool, sent);
        QFETCH(int, failure);
        QFETCH(QByteArray, bytes);
        QTemporaryDir images;
        const QString image = Fixtures::makeImage(images.path(), kind, QStringLiteral("KEEP"));
        QVERIFY2(!image.isEmpty(), "the image could not be made");
        mountAt(image, kind);
        QVERIFY(startService(image, kind,
                             byMountPoint ? QStringLiteral("/media/u/STICK") : QString(), answer));
        const QString root = byMountPoint ? QStringLiteral("/media/u/STICK/") : image;
        const bool ok = OtherMethods::setVolumeLabel(root, label, encoding);
        QCOMPARE(int(OtherMethods::lastLabelFailure().reason), failure);
        QCOMPARE(ok, failure == int(LabelFailure::None));
        QCOMPARE(calls(),
                 sent ? QStringList { OBJECT + QLatin1Char('|') + label
                                      + QStringLiteral("|interactive") }
                      : QStringList());
        QCOMPARE(Fixtures::blkidLabel(image), bytes);
        if (ok && kind != QLatin1String("vfat"))
            QCOMPARE(OtherMethods::getVolumeLabel(root), label);
    }

    // Without the service the label is written here, as before.
    void withoutTheService()
    {
        QTemporaryDir images;
        const QString image
            = Fixtures::makeImage(images.path(), QStringLiteral("ext4"), QStringLiteral("KEEP"));
        QVERIFY(!image.isEmpty());
        mountAt(image, QStringLiteral("ext4"));
        QVERIFY(OtherMethods::setVolumeLabel(QStringLiteral("/media/u/STICK/"),
                                             QStringLiteral("歌单"), QStringLiteral("BIG5")));
        QCOMPARE(Fixtures::blkidLabel(image), QStringLiteral("歌单").toUtf8());
        QVERIFY(calls().isEmpty());
    }

    // A user who may not write the device labels it through the service; a
    // code-page FAT label, which the service cannot write, is refused with
    // a reason naming what to do.
    void normalUser_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("othersRead"); // may the user read the device
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("ext4 through the service")
            << "ext4" << true << QStringLiteral("音乐") << "GB2312" << 0 << true
            << QStringLiteral("音乐").toUtf8() << QString();
        QTest::newRow("FAT ASCII through the service")
            << "vfat" << true << QStringLiteral("MUSIC") << "UTF-8" << 0 << true
            << QByteArray("MUSIC") << QString();
        QTest::newRow("FAT GB2312 needs root")
            << "vfat" << true << QStringLiteral("音乐") << "GB2312" << 1 << false
            << QByteArray("KEEP") << QStringLiteral("root");
        // The user cannot even read the device: the service tells it is FAT.
        QTest::newRow("unreadable FAT, GB2312 needs root")
            << "vfat" << false << QStringLiteral("音乐") << "GB2312" << 1 << false
            << QByteArray("KEEP") << QStringLiteral("root");
        QTest::newRow("unreadable ext4 through the service")
            << "ext4" << false << QStringLiteral("歌单") << "BIG5" << 0 << true
            << QStringLiteral("歌单").toUtf8() << QString();
    }
    void normalUser()
    {
        QFETCH(QString, kind);
        QFETCH(bool, othersRead);
        QFETCH(QString, label);
        QFETCH(QString, encoding);
        QFETCH(int, exitCode);
        QFETCH(bool, sent);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir home;
        QFile::setPermissions(home.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                  | QFileDevice::WriteOther | QFileDevice::ExeOther);
        const QString image = Fixtures::makeImage(home.path(), kind, QStringLiteral("KEEP"));
        QVERIFY(!image.isEmpty());
        // The device belongs to root; others may read it at most.
        QFile::setPermissions(image,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | (othersRead ? QFileDevice::ReadOther | QFileDevice::ReadGroup
                                                : QFileDevice::Permissions()));
        QVERIFY(startService(image, kind, QString(), QStringLiteral("apply")));
        QStringList command { TestEnv::cliPath(),
                              QStringLiteral("--db"),
                              home.filePath(QStringLiteral("system.db")),
                              QStringLiteral("label"),
                              QStringLiteral("set"),
                              image,
                              label,
                              encoding };
        if (::geteuid() == 0) {
            const QString setpriv = Fixtures::findTool(QStringLiteral("setpriv"));
            QVERIFY2(!setpriv.isEmpty(), "setpriv (util-linux) is missing");
            command = QStringList { setpriv, QStringLiteral("--reuid=65534"),
                                    QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups"), QStringLiteral("--") }
                + command;
        } else if (QFileInfo(image).isWritable()) {
            QSKIP("the image cannot be kept from this user without root");
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.start(command.first(), command.mid(1));
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == exitCode, qPrintable(err));
        QCOMPARE(calls().size(), sent ? 1 : 0);
        QCOMPARE(Fixtures::blkidLabel(image), bytes);
        if (!reason.isEmpty())
            QVERIFY2(err.contains(reason), qPrintable(err));
    }
};

QTEST_MAIN(TestUDisks2)
#include "tst_udisks2.moc"
