// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// What the label dialog needs to know of a volume before writing its label.
struct VolumeFacts
{
    QString device; // /dev/sdb1; empty when unknown
    QString fsType; // vfat, exfat, ntfs, ext4, ...; empty when unknown
    // The file system stores its label as Unicode text (ext, exFAT, NTFS):
    // the encoding the user chose does not apply to it.
    bool unicodeLabels = false;
    // The volume holds the root file system the system runs from.
    bool systemDisk = false;
};

// Why a label was not written.
struct LabelFailure
{
    enum Reason {
        None,
        NotEncodable, // the text has no bytes in the chosen encoding (or UTF-16)
        TooLong, // longer than the file system allows
        BadCharacter, // a character the file system refuses
        // Writing needs rights the program does not have: code-page bytes on
        // FAT are written to the device itself, which only root may open.
        NeedsAdministrator,
        NotAuthorized, // the system's disk service (polkit) refused
        NotKept, // written, but the label read back is not the one given
        MustUnmount, // the file system's tool labels it only while unmounted
        NoVolume, // not a mounted local volume, or the device is gone
        Failed, // anything else; see `detail`
    };
    Reason reason = None;
    QString detail;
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
    // The names of the drives and network mappings together, for resolving
    // paths against their volumes; a backend may give them without reading
    // labels (which path resolution never uses).
    virtual QStringList volumeRoots();
    virtual bool isAdmin() = 0;
    // The label of the volume at `root`; empty when it cannot be read.
    virtual QString volumeLabel(const QString &root) = 0;
    // Writes the label of the volume at `root`. `bytes` is the label in the
    // encoding the user chose; file systems that store their labels as
    // Unicode take `label` instead. False (with a console line) on failure.
    virtual bool writeVolumeLabel(const QString &root, const QString &label,
                                  const QByteArray &bytes)
        = 0;
    // The facts of the volume at `root`; a backend that cannot tell gives
    // empty facts (the label is then written as FAT would take it).
    virtual VolumeFacts volumeFacts(const QString &root);
    // Why the last writeVolumeLabel() of this backend failed.
    virtual LabelFailure lastLabelFailure() const;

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
