// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Volume labels through UDisks2 on the system bus: the desktop's disk
// service writes the label as root after polkit has allowed it, so a normal
// user can label a removable drive. The block object of a volume is found
// through the ObjectManager of /org/freedesktop/UDisks2, by its mount point
// or its device.
//
// The bus is the one D-Bus names as the system bus; DBUS_SYSTEM_BUS_ADDRESS
// points it elsewhere (the tests run a bus and a service of their own).
class UDisks2Client
{
public:
    enum class Outcome {
        Written,
        Unavailable, // no system bus, no UDisks2, or it does not know the volume
        NotAuthorized, // polkit refused (or the user dismissed the password prompt)
        Failed, // UDisks2 tried and failed; the reason is in `error`
    };
    struct Result
    {
        Outcome outcome = Outcome::Unavailable;
        QString error; // the service's message
    };

    // Sets the label of the file system mounted at `mountPoint` or held by
    // `device` (either may be empty). Waits for the answer (the user may
    // have to type a password) while the program's events go on.
    static Result setLabel(const QString &mountPoint, const QString &device, const QString &label);
    // The object path of that file system's block object; empty when none.
    // `idType` takes the type UDisks2 found on it (vfat, ntfs, ...).
    static QString findFilesystem(const QString &mountPoint, const QString &device,
                                  QString *idType = nullptr);
};
