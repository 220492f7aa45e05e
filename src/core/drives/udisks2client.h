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
//
// The D-Bus side (Qt D-Bus, libdbus and, through it, libsystemd and its
// libraries) is not part of the core: a program linked with the drives
// library has it installed before main(); any other program (the command
// line) loads the "cantorel-drives" module beside it the first time it is
// needed, so that commands which never touch a label load none of it. When
// neither is there, the service counts as unavailable.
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

    struct Operations
    {
        Result (*setLabel)(const QString &mountPoint, const QString &device, const QString &label);
        QString (*findFilesystem)(const QString &mountPoint, const QString &device,
                                  QString *idType);
    };
    // Called once, before main(), by the drives library.
    static void install(const Operations *operations);
};
