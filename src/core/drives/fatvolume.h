// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// The volume label of a FAT12/16/32 file system, read and written directly
// on its device or image file (opened by the caller, random access). FAT
// keeps the label as 11 raw bytes, in the boot sector and in a volume entry
// of the root folder, and records no encoding: players and Windows read the
// bytes in their own code page. fatlabel refuses every byte above 0x7F, so
// labels in GB2312 or UTF-8 (the reason for choosing an encoding at all) are
// written here; only those two places are touched.
class FatVolume
{
public:
    static constexpr int INT_LABEL_BYTES = 11;

    // The file system a device or image holds, judged from its first
    // sectors: "vfat", "exfat", "ntfs", "ext4", or empty when unknown.
    static QString sniffType(QIODevice &device);

    // The label bytes, trailing spaces removed; empty for a volume without
    // label. False when the device holds no readable FAT file system.
    static bool readLabel(QIODevice &device, QByteArray *label);
    // Writes `label` (empty removes it). False with the reason in `error`
    // when the device holds no FAT file system, cannot be written, the
    // bytes are not a label or the root folder has no free entry.
    static bool writeLabel(QIODevice &device, const QByteArray &label, QString *error);
    // Why `text`, whose bytes are `bytes`, cannot be a FAT label; empty when
    // it can. The characters Windows refuses in FAT labels are refused here.
    static QString labelProblem(const QString &text, const QByteArray &bytes);
};
