// SPDX-License-Identifier: GPL-3.0-or-later
#include "systemcorrelation.h"

#include "filecorrelation.h"
#include "labelbytes.h"
#include "volumeroots.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>

QString SystemCorrelation::getShellCommandInfo(const QString &program, const QStringList &arguments,
                                               const QString &encoding)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        qWarning().noquote() << "command" << program << "cannot run:" << p.errorString();
        return {};
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        qWarning().noquote() << "command" << program << "did not finish";
        p.kill();
        p.waitForFinished(1000);
    }
    return LabelBytes::decode(p.readAll(), encoding);
}

QList<DriveRecord> SystemCorrelation::getSystemDrives()
{
    return SystemBackend::instance().drives();
}

QList<NetmapRecord> SystemCorrelation::getNetmapDrives()
{
    return SystemBackend::instance().netmaps();
}

QString SystemCorrelation::getVolumeFromPath(const QString &path)
{
    const QList<DriveRecord> drives = getSystemDrives();
    QStringList names;
    for (const DriveRecord &d : drives)
        names << d.drive;
    const int i = indexOfDriveForPath(path, names);
    return i < 0 ? QString() : drives.at(i).label;
}

bool SystemCorrelation::isNetworkPath(const QString &path)
{
    QStringList names;
    for (const NetmapRecord &n : getNetmapDrives())
        names << n.drive;
    return indexOfDriveForPath(path, names) >= 0;
}

bool SystemCorrelation::is_admin()
{
    return SystemBackend::instance().isAdmin();
}

QString SystemCorrelation::getDriveShowText(const QString &drive, const QString &label)
{
    if (label.isEmpty())
        return drive;
    return drive + QLatin1Char('(') + label + QLatin1Char(')');
}

int SystemCorrelation::driveTypeOfDescription(const QString &description)
{
    for (const auto &entry : DRIVE_DESCRIPTION_TYPES) {
        if (entry.first == description)
            return entry.second;
    }
    return -1;
}

void SystemCorrelation::installVolumeRootProvider()
{
    // Created here, on the GUI thread: the provider runs on reader threads too.
    SystemBackend::instance();
    // Path resolution asks for the roots once per playlist entry; the answer
    // is kept for a second so a long playlist does not re-read the system.
    struct Cache
    {
        QMutex mutex;
        QStringList roots;
        QDeadlineTimer fresh { 0 };
    };
    static Cache cache;
    {
        QMutexLocker lock(&cache.mutex);
        cache.fresh = QDeadlineTimer(0);
    }
    VolumeRoots::setProvider([] {
        QMutexLocker lock(&cache.mutex);
        if (cache.fresh.hasExpired()) {
            cache.roots = SystemBackend::instance().volumeRoots();
            cache.fresh.setRemainingTime(1000);
        }
        return cache.roots;
    });
}

QList<DriveRecord> SystemCorrelation::parseLogicalDisks(const QString &output)
{
    static const QRegularExpression columns(QStringLiteral("\\s{2,}"));
    QList<DriveRecord> records;
    QStringList lines = output.split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst(); // the header
    for (const QString &line : lines) {
        const QStringList fields = line.trimmed().split(columns);
        if (fields.size() < 2 || driveTypeOfDescription(fields.at(0)) < 0)
            continue;
        records << DriveRecord { fields.at(1), fields.value(2), fields.at(0) };
    }
    return records;
}

QList<NetmapRecord> SystemCorrelation::parseNetUse(const QString &output)
{
    static const QRegularExpression blockBreak(QStringLiteral("\n{3,10}"));
    QString text = output;
    text.remove(QLatin1Char('\r'));
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const auto valueOf = [](const QStringList &lines, const QString &key) {
        for (const QString &line : lines) {
            if (line.startsWith(key))
                return line.mid(key.size() + 1);
        }
        return QString();
    };
    QList<NetmapRecord> records;
    for (const QString &block : text.split(blockBreak)) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        const QString local = valueOf(lines, QStringLiteral("LocalName"));
        if (!local.isEmpty())
            records << NetmapRecord { local, valueOf(lines, QStringLiteral("RemotePath")) };
    }
    return records;
}

int SystemCorrelation::indexOfDriveForPath(const QString &path, const QStringList &drives)
{
    static const QRegularExpression letter(QStringLiteral("^[A-Za-z]:"));
    if (letter.match(path).hasMatch()) {
        const QChar want = path.at(0).toUpper();
        for (int i = 0; i < drives.size(); ++i) {
            const QString &d = drives.at(i);
            if (d.size() >= 2 && d.at(1) == QLatin1Char(':') && d.at(0).toUpper() == want)
                return i;
        }
        return -1;
    }
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString d = FileCorrelation::withoutTrailingSlashes(drives.at(i));
        if (!d.startsWith(QLatin1Char('/')))
            continue;
        const bool holds = d == QLatin1String("/") ? p.startsWith(QLatin1Char('/'))
                                                   : (p == d || p.startsWith(d + QLatin1Char('/')));
        if (holds && d.size() > bestLength) {
            best = i;
            bestLength = d.size();
        }
    }
    return best;
}
