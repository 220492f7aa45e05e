// SPDX-License-Identifier: GPL-3.0-or-later
// UDisks2Client's work on the system bus, with Qt D-Bus. Built into the
// drives library (linked by the desktop program) and into the
// "cantorel-drives" module that the command line loads when a label is set.
#include "udisks2dbus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>
#include <QVariantMap>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.UDisks2");
const QString ROOT_PATH = QStringLiteral("/org/freedesktop/UDisks2");
const QString BLOCK = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FILESYSTEM = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
// SetLabel waits for a polkit password prompt; give the user time to answer.
constexpr int SET_LABEL_TIMEOUT_MS = 5 * 60 * 1000;
constexpr int QUERY_TIMEOUT_MS = 10000;

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

void registerTypes()
{
    static const bool done = [] {
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
        return true;
    }();
    Q_UNUSED(done);
}

// A byte-string property (ay, closed by a zero byte) as a path.
QString bytePath(const QVariant &v)
{
    QByteArray bytes;
    if (v.canConvert<QDBusArgument>())
        v.value<QDBusArgument>() >> bytes;
    else
        bytes = v.toByteArray();
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QFile::decodeName(bytes);
}

QStringList bytePaths(const QVariant &v)
{
    QStringList paths;
    if (!v.canConvert<QDBusArgument>())
        return paths;
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QByteArray bytes;
        arg >> bytes;
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        paths << QFile::decodeName(bytes);
    }
    arg.endArray();
    return paths;
}

QString clean(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

// Runs a call and waits for its answer. With a GUI event loop on this
// thread the program keeps painting meanwhile.
QDBusMessage callAndWait(const QDBusConnection &bus, const QDBusMessage &call, int timeout)
{
    QDBusPendingCall pending = bus.asyncCall(call, timeout);
    if (QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!watcher.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        pending.waitForFinished();
    }
    return pending.reply();
}

bool serviceThere(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    const QDBusConnectionInterface *iface = bus.interface();
    if (!iface)
        return false;
    if (iface->isServiceRegistered(SERVICE).value())
        return true;
    // Not running yet: a bus may still start it on demand.
    return iface->activatableServiceNames().value().contains(SERVICE);
}

QString findFilesystem(const QString &mountPoint, const QString &device, QString *idType)
{
    registerTypes();
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!serviceThere(bus))
        return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(
        SERVICE, ROOT_PATH, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = callAndWait(bus, call, QUERY_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qWarning().noquote() << "label: UDisks2 did not list its objects:" << reply.errorMessage();
        return {};
    }
    const ManagedObjects objects
        = qdbus_cast<ManagedObjects>(reply.arguments().first().value<QDBusArgument>());
    const QString point = clean(mountPoint);
    const QString dev = device.isEmpty() ? QString() : canonical(device);
    QString byDevice;
    QString byDeviceType;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const Interfaces &ifaces = it.value();
        if (!ifaces.contains(FILESYSTEM))
            continue;
        const QVariantMap block = ifaces.value(BLOCK);
        if (!point.isEmpty()) {
            for (const QString &p :
                 bytePaths(ifaces.value(FILESYSTEM).value(QStringLiteral("MountPoints")))) {
                if (clean(p) == point) {
                    if (idType)
                        *idType = block.value(QStringLiteral("IdType")).toString();
                    return it.key().path();
                }
            }
        }
        if (!dev.isEmpty() && byDevice.isEmpty() && ifaces.contains(BLOCK)) {
            const QString d = bytePath(block.value(QStringLiteral("Device")));
            const QString pd = bytePath(block.value(QStringLiteral("PreferredDevice")));
            if ((!d.isEmpty() && canonical(d) == dev) || (!pd.isEmpty() && canonical(pd) == dev)) {
                byDevice = it.key().path();
                byDeviceType = block.value(QStringLiteral("IdType")).toString();
            }
        }
    }
    if (idType && !byDevice.isEmpty())
        *idType = byDeviceType;
    return byDevice;
}

UDisks2Client::Result setLabel(const QString &mountPoint, const QString &device,
                               const QString &label)
{
    using Outcome = UDisks2Client::Outcome;
    UDisks2Client::Result r;
    const QString object = findFilesystem(mountPoint, device, nullptr);
    if (object.isEmpty())
        return r;
    QDBusMessage call
        = QDBusMessage::createMethodCall(SERVICE, object, FILESYSTEM, QStringLiteral("SetLabel"));
    // Polkit may ask the user for a password.
    call.setInteractiveAuthorizationAllowed(true);
    call << label << QVariantMap();
    const QDBusMessage reply
        = callAndWait(QDBusConnection::systemBus(), call, SET_LABEL_TIMEOUT_MS);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        r.outcome = Outcome::Written;
        return r;
    }
    r.error = reply.errorMessage();
    const QString name = reply.errorName();
    if (name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized"))
        || name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")
        || name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        r.outcome = Outcome::NotAuthorized;
    else if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
             || name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
             || name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
             || name == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
        r.outcome = name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
            ? Outcome::Failed
            : Outcome::Unavailable;
    else
        r.outcome = Outcome::Failed;
    qWarning().noquote() << "label: UDisks2 refused the label of" << object << ":" << name
                         << r.error;
    return r;
}

} // namespace

const UDisks2Client::Operations *UDisks2Dbus::operations()
{
    static const UDisks2Client::Operations table { &setLabel, &findFilesystem };
    return &table;
}
