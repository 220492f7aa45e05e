// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "systembackend.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The drive inventory, network mappings and the administrator test, as the
// drive tree and the windows need them. Stateless: the facts come from the
// platform backend on every call.
class SystemCorrelation
{
public:
    // The drive descriptions the tree knows, with the item type each gives.
    // A drive whose description is not here does not appear.
    inline static const QList<QPair<QString, int>> DRIVE_DESCRIPTION_TYPES
        = { { QStringLiteral("可移动磁盘"), 0 },     { QStringLiteral("removable"), 0 },
            { QStringLiteral("Removable Disk"), 0 }, { QStringLiteral("光盘"), 1 },
            { QStringLiteral("本地固定磁盘"), 2 },   { QStringLiteral("Local Fixed Disk"), 2 },
            { QStringLiteral("网络映射"), 3 },       { QStringLiteral("本地磁盘"), 2 },
            { QStringLiteral("光盘驱动器"), 1 },     { QStringLiteral("网络驱动器"), 3 } };
    // The descriptions this system gives its drives, in the language of the
    // interface.
    inline static const QString STR_DESCRIPTION_REMOVABLE = QStringLiteral("可移动磁盘");
    inline static const QString STR_DESCRIPTION_CDROM = QStringLiteral("光盘驱动器");
    inline static const QString STR_DESCRIPTION_FIXED = QStringLiteral("本地磁盘");
    inline static const QString STR_DESCRIPTION_NETWORK = QStringLiteral("网络驱动器");

    // Runs `program` with `arguments` (never through a shell) and returns its
    // standard output and error output together, decoded with `encoding`
    // (undecodable bytes replaced). Empty when the program cannot run.
    static QString getShellCommandInfo(const QString &program, const QStringList &arguments,
                                       const QString &encoding = QStringLiteral("GB2312"));

    static QList<DriveRecord> getSystemDrives();
    static QList<NetmapRecord> getNetmapDrives();
    // The label of the drive holding `path`; empty when it is not in the inventory.
    static QString getVolumeFromPath(const QString &path);
    // True when `path` lies on a network mapping.
    static bool isNetworkPath(const QString &path);
    static bool is_admin();

    // The drive text shown in the tree: "E:(MUSIC)", or the drive alone.
    static QString getDriveShowText(const QString &drive, const QString &label);
    // The tree item type of a drive description; -1 when it is unknown.
    static int driveTypeOfDescription(const QString &description);

    // Makes the inventory's mount points the volume roots of the path rules.
    // The programs call this once at start.
    static void installVolumeRootProvider();

    // ---- pure parts, on given text and records ----

    // Output of "wmic logicaldisk get deviceid,description,volumename".
    static QList<DriveRecord> parseLogicalDisks(const QString &output);
    // Output of "wmic netuse get /format:list".
    static QList<NetmapRecord> parseNetUse(const QString &output);
    // The drive of `drives` that holds `path`: for a path written with a
    // drive letter the drive of that letter (case ignored), otherwise the
    // drive with the longest name that is a folder prefix of the path.
    // -1 when none holds it.
    static int indexOfDriveForPath(const QString &path, const QStringList &drives);
};
