// SPDX-License-Identifier: GPL-3.0-or-later
// A small stand-in for the UDisks2 disk service, for the label tests: it
// owns org.freedesktop.UDisks2 on the bus it is given, answers the
// ObjectManager's GetManagedObjects with the block objects of its
// configuration, and answers Filesystem.SetLabel as its configuration says:
// by labelling the device file with the file system's own tool (as the
// real service does), by refusing as polkit would, or by failing. Every
// SetLabel call is appended to a log file.
//
//   fake_udisks2 BUS-ADDRESS CONFIG.json LOG-FILE
//
// CONFIG: {"objects": [{"name": "sdb1", "device": PATH, "mountPoints": [...],
//          "type": "vfat", "answer": "apply" | "deny" | "fail" | "cut"}]}
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <cstdio>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.UDisks2");
const QString ROOT = QStringLiteral("/org/freedesktop/UDisks2");
const QString PREFIX = ROOT + QStringLiteral("/block_devices/");
using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

QByteArray zeroClosed(const QString &path)
{
    return QFile::encodeName(path) + '\0';
}

QString tool(const QString &name)
{
    QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(
            name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    return p;
}

class Service : public QDBusVirtualObject
{
public:
    Service(const QJsonArray &objects, const QString &log)
        : m_objects(objects)
        , m_log(log)
    {
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.path() == ROOT
            && message.interface() == QLatin1String("org.freedesktop.DBus.ObjectManager")
            && message.member() == QLatin1String("GetManagedObjects")) {
            connection.send(message.createReply(QVariant::fromValue(managedObjects())));
            return true;
        }
        if (message.interface() == QLatin1String("org.freedesktop.UDisks2.Filesystem")
            && message.member() == QLatin1String("SetLabel")) {
            for (const QJsonValue &v : m_objects) {
                const QJsonObject o = v.toObject();
                if (PREFIX + o.value(QStringLiteral("name")).toString() == message.path()) {
                    connection.send(setLabel(message, o));
                    return true;
                }
            }
        }
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("no such method")));
        return true;
    }

private:
    ManagedObjects managedObjects() const
    {
        ManagedObjects all;
        for (const QJsonValue &v : m_objects) {
            const QJsonObject o = v.toObject();
            QVariantMap block;
            block.insert(QStringLiteral("Device"),
                         zeroClosed(o.value(QStringLiteral("device")).toString()));
            block.insert(QStringLiteral("PreferredDevice"),
                         zeroClosed(o.value(QStringLiteral("device")).toString()));
            block.insert(QStringLiteral("IdType"), o.value(QStringLiteral("type")).toString());
            block.insert(QStringLiteral("IdUsage"), QStringLiteral("filesystem"));
            QList<QByteArray> points;
            for (const QJsonValue &p : o.value(QStringLiteral("mountPoints")).toArray())
                points << zeroClosed(p.toString());
            QVariantMap filesystem;
            filesystem.insert(QStringLiteral("MountPoints"), QVariant::fromValue(points));
            Interfaces ifaces;
            ifaces.insert(QStringLiteral("org.freedesktop.UDisks2.Block"), block);
            ifaces.insert(QStringLiteral("org.freedesktop.UDisks2.Filesystem"), filesystem);
            all.insert(QDBusObjectPath(PREFIX + o.value(QStringLiteral("name")).toString()),
                       ifaces);
        }
        // A drive object without a file system, as the real service lists too.
        Interfaces drive;
        drive.insert(QStringLiteral("org.freedesktop.UDisks2.Drive"), QVariantMap());
        all.insert(QDBusObjectPath(ROOT + QStringLiteral("/drives/Stick")), drive);
        return all;
    }

    QDBusMessage setLabel(const QDBusMessage &message, const QJsonObject &o)
    {
        const QString label = message.arguments().value(0).toString();
        QFile log(m_log);
        if (log.open(QIODevice::Append)) {
            log.write(message.path().toUtf8() + '|' + label.toUtf8() + '|'
                      + (message.isInteractiveAuthorizationAllowed() ? "interactive" : "quiet")
                      + '\n');
            log.close();
        }
        const QString answer = o.value(QStringLiteral("answer")).toString();
        if (answer == QLatin1String("deny"))
            return message.createErrorReply(
                QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"),
                QStringLiteral("Not authorized to perform operation"));
        if (answer == QLatin1String("fail"))
            return message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.Failed"),
                                            QStringLiteral("Error setting label: device busy"));
        QString text = label;
        if (answer == QLatin1String("cut"))
            text = text.left(3);
        const QString type = o.value(QStringLiteral("type")).toString();
        const QString device = o.value(QStringLiteral("device")).toString();
        QString program;
        QStringList args { device, text };
        if (type == QLatin1String("vfat")) {
            // As the real service does: FAT labels in upper case, through fatlabel.
            program = tool(QStringLiteral("fatlabel"));
            args = QStringList { device, text.toUpper() };
        } else if (type == QLatin1String("exfat")) {
            program = tool(QStringLiteral("exfatlabel"));
        } else {
            program = tool(QStringLiteral("e2label"));
        }
        QProcess p;
        p.start(program, args);
        if (program.isEmpty() || !p.waitForFinished(60000) || p.exitCode() != 0)
            return message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.Failed"),
                                            QStringLiteral("Error setting label: ")
                                                + QString::fromUtf8(p.readAllStandardError()));
        return message.createReply();
    }

    QJsonArray m_objects;
    QString m_log;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: fake_udisks2 BUS-ADDRESS CONFIG.json LOG-FILE\n", stderr);
        return 2;
    }
    qDBusRegisterMetaType<QList<QByteArray>>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    QFile config(args.at(2));
    if (!config.open(QIODevice::ReadOnly))
        return 1;
    const QJsonArray objects = QJsonDocument::fromJson(config.readAll())
                                   .object()
                                   .value(QStringLiteral("objects"))
                                   .toArray();
    QDBusConnection bus = QDBusConnection::connectToBus(args.at(1), QStringLiteral("fake"));
    if (!bus.isConnected()) {
        std::fputs("fake_udisks2: cannot reach the bus\n", stderr);
        return 1;
    }
    Service service(objects, args.at(3));
    if (!bus.registerVirtualObject(ROOT, &service, QDBusConnection::SubPath)
        || !bus.registerService(SERVICE)) {
        std::fputs("fake_udisks2: cannot register\n", stderr);
        return 1;
    }
    return app.exec();
}
