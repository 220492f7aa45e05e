// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend: the "wmic" inventories, the volume calls of the
// system and the shell's administrator test. Built only on Windows.
#include "systembackend.h"

#include "systemcorrelation.h"

#include <QDebug>
#include <QDir>
#include <QProcess>

#include <cwchar>
#include <iterator>

#include <shlobj.h>
#include <windows.h>

namespace {

// The drive list of the system itself, for systems without "wmic".
QList<DriveRecord> drivesFromSystem()
{
    QList<DriveRecord> records;
    wchar_t buffer[512];
    const DWORD size = GetLogicalDriveStringsW(DWORD(std::size(buffer)), buffer);
    if (size == 0 || size > std::size(buffer))
        return records;
    for (const wchar_t *p = buffer; *p; p += wcslen(p) + 1) {
        const QString root = QString::fromWCharArray(p);
        QString description;
        switch (GetDriveTypeW(p)) {
        case DRIVE_REMOVABLE:
            description = SystemCorrelation::STR_DESCRIPTION_REMOVABLE;
            break;
        case DRIVE_CDROM:
            description = SystemCorrelation::STR_DESCRIPTION_CDROM;
            break;
        case DRIVE_FIXED:
            description = SystemCorrelation::STR_DESCRIPTION_FIXED;
            break;
        default:
            continue;
        }
        wchar_t label[MAX_PATH + 1] = { 0 };
        if (!GetVolumeInformationW(p, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
            label[0] = 0;
        records << DriveRecord { root.left(2), QString::fromWCharArray(label), description };
    }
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
        return SystemCorrelation::parseNetUse(SystemCorrelation::getShellCommandInfo(
            QStringLiteral("wmic"),
            { QStringLiteral("netuse"), QStringLiteral("get"), QStringLiteral("/format:list") }));
    }

    bool isAdmin() override { return IsUserAnAdmin() != FALSE; }

    QString volumeLabel(const QString &root) override
    {
        wchar_t label[101] = { 0 };
        const std::wstring path = QDir::toNativeSeparators(root).toStdWString();
        if (!GetVolumeInformationW(path.c_str(), label, 101, nullptr, nullptr, nullptr, nullptr, 0))
            return {};
        return QString::fromWCharArray(label);
    }

    bool writeVolumeLabel(const QString &root, const QString &label,
                          const QByteArray &bytes) override
    {
        Q_UNUSED(label)
        // The label goes in as the chosen encoding's bytes: the system reads
        // them in its ANSI code page, which is the point of the choice.
        const QByteArray path = QDir::toNativeSeparators(root).toLocal8Bit();
        if (!SetVolumeLabelA(path.constData(), bytes.constData())) {
            qWarning().noquote() << "label: SetVolumeLabel failed with" << GetLastError();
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
