// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend: the "wmic" inventories where the system still has
// them, else the drive calls of the system itself (win32system.h), the
// volume calls and the administrator test. Built only on Windows.
#include "systembackend.h"

#include "systemcorrelation.h"
#include "win32system.h"

#include <QDebug>
#include <QDir>
#include <QProcess>

namespace {

QString fromWide(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

std::wstring toWide(const QString &text)
{
    return QDir::toNativeSeparators(text).toStdWString();
}

// The drive list from the system, for systems without "wmic" (it is gone
// from current Windows). Drives without a kind the tree shows are left out.
QList<DriveRecord> drivesFromSystem()
{
    QList<DriveRecord> records;
    for (const Win32System::Drive &d : Win32System::drives()) {
        QString description;
        switch (d.kind) {
        case Win32System::DriveKind::Removable:
            description = SystemCorrelation::STR_DESCRIPTION_REMOVABLE;
            break;
        case Win32System::DriveKind::CdRom:
            description = SystemCorrelation::STR_DESCRIPTION_CDROM;
            break;
        case Win32System::DriveKind::Fixed:
        case Win32System::DriveKind::RamDisk:
            description = SystemCorrelation::STR_DESCRIPTION_FIXED;
            break;
        default:
            continue;
        }
        records << DriveRecord { fromWide(d.root).left(2), fromWide(d.label), description };
    }
    return records;
}

QList<NetmapRecord> netmapsFromSystem()
{
    QList<NetmapRecord> records;
    for (const Win32System::NetworkMapping &m : Win32System::networkMappings())
        records << NetmapRecord { fromWide(m.drive), fromWide(m.remote) };
    return records;
}

class WindowsBackend : public SystemBackend
{
public:
    QList<DriveRecord> drives() override
    {
        const QString output = SystemCorrelation::getShellCommandInfo(
            QStringLiteral("wmic"),
            { QStringLiteral("logicaldisk"), QStringLiteral("get"),
              QStringLiteral("deviceid,description,volumename") });
        QList<DriveRecord> records = SystemCorrelation::parseLogicalDisks(output);
        if (records.isEmpty())
            records = drivesFromSystem();
        return records;
    }

    QList<NetmapRecord> netmaps() override
    {
        QList<NetmapRecord> records
            = SystemCorrelation::parseNetUse(SystemCorrelation::getShellCommandInfo(
                QStringLiteral("wmic"),
                { QStringLiteral("netuse"), QStringLiteral("get"),
                  QStringLiteral("/format:list") }));
        if (records.isEmpty())
            records = netmapsFromSystem();
        return records;
    }

    bool isAdmin() override { return Win32System::isAdministrator(); }

    QString volumeLabel(const QString &root) override
    {
        std::wstring label;
        if (!Win32System::volumeLabel(toWide(root), label))
            return {};
        return fromWide(label);
    }

    bool writeVolumeLabel(const QString &root, const QString &label,
                          const QByteArray &bytes) override
    {
        Q_UNUSED(label)
        // The label goes in as the chosen encoding's bytes: the system reads
        // them in its ANSI code page, which is the point of the choice.
        std::uint32_t error = 0;
        if (!Win32System::setVolumeLabelBytes(
                toWide(root), std::string(bytes.constData(), size_t(bytes.size())), &error)) {
            qWarning().noquote() << "label: SetVolumeLabel failed:"
                                 << fromWide(Win32System::errorText(error));
            return false;
        }
        return true;
    }

    bool openInTextEditor(const QString &file) override
    {
        return QProcess::startDetached(QStringLiteral("notepad.exe"),
                                       { QDir::toNativeSeparators(file) });
    }
};

} // namespace

std::unique_ptr<SystemBackend> SystemBackend::createPlatformBackend()
{
    return std::make_unique<WindowsBackend>();
}
