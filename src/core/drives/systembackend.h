// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// One drive of the inventory: its name (a mount point here, "E:" on
// Windows), its volume label (may be empty) and the description that tells
// the drive tree its kind ("Removable Disk", "Local Fixed Disk", ...).
struct DriveRecord
{
    QString drive;
    QString label;
    QString description;
    bool operator==(const DriveRecord &o) const
    {
        return drive == o.drive && label == o.label && description == o.description;
    }
};

// One mapped network drive: its name and the shared folder it shows.
struct NetmapRecord
{
    QString drive;
    QString remote;
    bool operator==(const NetmapRecord &o) const { return drive == o.drive && remote == o.remote; }
};

// Where a backend that reads files takes its facts from. Tests point these
// at fixture trees; a backend that asks the system directly ignores them.
struct SystemSources
{
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString sysBlock = QStringLiteral("/sys/class/block");
    QString byLabel = QStringLiteral("/dev/disk/by-label");
};

// The facts of the operating system the program needs: drives, network
// mappings, volume labels and the administrator test. One implementation
// per platform (systembackend_linux.cpp, systembackend_win.cpp); nothing
// above this interface tests the platform.
class SystemBackend
{
public:
    virtual ~SystemBackend() = default;

    // Drives in drive-name order; network mappings are not among them.
    virtual QList<DriveRecord> drives() = 0;
    virtual QList<NetmapRecord> netmaps() = 0;
    virtual bool isAdmin() = 0;
    // The label of the volume at `root`; empty when it cannot be read.
    virtual QString volumeLabel(const QString &root) = 0;
    // Writes the label of the volume at `root`. `bytes` is the label in the
    // encoding the user chose; file systems that store their labels as
    // Unicode take `label` instead. False (with a console line) on failure.
    virtual bool writeVolumeLabel(const QString &root, const QString &label,
                                  const QByteArray &bytes)
        = 0;

    // Starts the system's text editor on `file` without waiting.
    virtual bool openInTextEditor(const QString &file) = 0;

    // The backend in use: the platform's own unless a test installed one.
    static SystemBackend &instance();
    // Installs a backend (tests use fakes); null returns to the platform's.
    static void setInstance(std::unique_ptr<SystemBackend> backend);
    static std::unique_ptr<SystemBackend> createPlatformBackend();

    static const SystemSources &sources();
    static void setSources(const SystemSources &sources);
};
