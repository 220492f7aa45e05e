// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What a block device or image file holds, read by libblkid from the file
// system's own superblock: its type and its volume label. This is the one
// way labels are read on Linux, for the tree, the favourite labels, the
// label dialog and the command line alike; it needs no udev.
class BlockProbe
{
public:
    struct Result
    {
        // A block device or an image file: something that may hold a file
        // system. Nothing else is opened.
        bool isVolume = false;
        // False when the device cannot be opened (no such file, or no
        // permission: a normal user may not read /dev/sdb1).
        bool readable = false;
        // False when no file system was recognised.
        bool found = false;
        QString type; // "vfat", "exfat", "ntfs", "ext4", ...
        QByteArray labelBytes; // as stored; FAT keeps code-page bytes
        QString label; // the bytes decoded (UTF-8, else GB18030)
    };

    static Result probe(const QString &device);
    // The label libblkid's cache remembers for `device` (filled when root
    // last probed it); used when the device cannot be read. Empty when the
    // cache knows nothing, or when the file system it remembers cannot be
    // the one mounted as `mountType` (the name then holds another volume,
    // as reused loop devices and re-plugged sticks do). FUSE mounts
    // ("fuseblk") can serve any file system but the ext family.
    static QString cachedLabel(const QString &device, const QString &mountType = QString());
    // Whether a cached file system type fits a mount's type.
    static bool cachedTypeFits(const QString &cachedType, const QString &mountType);
};
