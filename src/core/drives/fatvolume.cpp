// SPDX-License-Identifier: GPL-3.0-or-later
#include "fatvolume.h"

#include <QIODevice>
#include <QtEndian>

#include <optional>

namespace {

constexpr int ENTRY_SIZE = 32;
constexpr char ATTR_VOLUME_ID = 0x08;
constexpr char ATTR_LONG_NAME = 0x0F;
constexpr unsigned char ENTRY_FREE = 0x00;
constexpr unsigned char ENTRY_DELETED = 0xE5;
// A name whose first byte really is 0xE5 (a common lead byte in GBK) is
// stored with 0x05, so that it is not taken for a deleted entry.
constexpr unsigned char ENTRY_E5_ESCAPE = 0x05;
const QByteArray NO_NAME("NO NAME    ");

quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

QByteArray readAt(QIODevice &d, qint64 at, qint64 size)
{
    if (!d.seek(at))
        return {};
    QByteArray b = d.read(size);
    return b.size() == size ? b : QByteArray();
}

bool writeAt(QIODevice &d, qint64 at, const QByteArray &bytes)
{
    return d.seek(at) && d.write(bytes) == bytes.size();
}

// The layout facts of a FAT boot sector.
struct Layout
{
    quint32 bytesPerSector = 0;
    quint32 sectorsPerCluster = 0;
    quint32 reserved = 0;
    quint32 fatSectors = 0;
    quint32 fats = 0;
    quint32 rootEntries = 0;
    quint32 clusters = 0;
    quint32 rootCluster = 0;
    quint32 backupBoot = 0;
    bool fat32 = false;
    int labelOffset = 0; // 0 when the boot sector has no extended BPB

    qint64 sectorOffset(quint64 sector) const { return qint64(sector * bytesPerSector); }
    quint64 firstDataSector() const
    {
        return reserved + quint64(fats) * fatSectors
            + (quint64(rootEntries) * ENTRY_SIZE + bytesPerSector - 1) / bytesPerSector;
    }
};

std::optional<Layout> readLayout(QIODevice &d)
{
    const QByteArray boot = readAt(d, 0, 512);
    if (boot.size() != 512 || quint8(boot.at(510)) != 0x55 || quint8(boot.at(511)) != 0xAA)
        return std::nullopt;
    Layout l;
    l.bytesPerSector = u16(boot, 0x0B);
    l.sectorsPerCluster = quint8(boot.at(0x0D));
    l.reserved = u16(boot, 0x0E);
    l.fats = quint8(boot.at(0x10));
    l.rootEntries = u16(boot, 0x11);
    const quint32 total16 = u16(boot, 0x13);
    const quint32 fat16 = u16(boot, 0x16);
    const quint32 total = total16 ? total16 : u32(boot, 0x20);
    l.fatSectors = fat16 ? fat16 : u32(boot, 0x24);
    const auto pow2 = [](quint32 v) { return v && !(v & (v - 1)); };
    if (!pow2(l.bytesPerSector) || l.bytesPerSector < 512 || l.bytesPerSector > 4096
        || !pow2(l.sectorsPerCluster) || l.reserved == 0 || l.fats == 0 || l.fatSectors == 0)
        return std::nullopt;
    if (total <= l.firstDataSector())
        return std::nullopt;
    l.clusters = quint32((total - l.firstDataSector()) / l.sectorsPerCluster);
    l.fat32 = l.clusters >= 65525;
    if (l.fat32) {
        if (l.rootEntries != 0 || fat16 != 0)
            return std::nullopt;
        l.rootCluster = u32(boot, 0x2C);
        l.backupBoot = u16(boot, 0x32);
        if (quint8(boot.at(0x42)) == 0x29)
            l.labelOffset = 0x47;
    } else {
        if (l.rootEntries == 0)
            return std::nullopt;
        if (quint8(boot.at(0x26)) == 0x29)
            l.labelOffset = 0x2B;
    }
    return l;
}

// Byte offsets of the root folder's entries, in order.
QList<qint64> rootEntryOffsets(QIODevice &d, const Layout &l)
{
    QList<qint64> offsets;
    if (!l.fat32) {
        const qint64 start = l.sectorOffset(l.reserved + quint64(l.fats) * l.fatSectors);
        for (quint32 i = 0; i < l.rootEntries; ++i)
            offsets << start + qint64(i) * ENTRY_SIZE;
        return offsets;
    }
    const quint32 perCluster = l.sectorsPerCluster * l.bytesPerSector / ENTRY_SIZE;
    quint32 cluster = l.rootCluster;
    // A broken chain must not loop forever: no chain is longer than the disk.
    for (quint32 steps = 0; steps <= l.clusters; ++steps) {
        if (cluster < 2 || cluster >= l.clusters + 2)
            break;
        const qint64 start
            = l.sectorOffset(l.firstDataSector() + quint64(cluster - 2) * l.sectorsPerCluster);
        for (quint32 i = 0; i < perCluster; ++i)
            offsets << start + qint64(i) * ENTRY_SIZE;
        const QByteArray next = readAt(d, l.sectorOffset(l.reserved) + qint64(cluster) * 4, 4);
        if (next.size() != 4)
            break;
        cluster = u32(next, 0) & 0x0FFFFFFF;
        if (cluster >= 0x0FFFFFF8)
            break;
    }
    return offsets;
}

bool isVolumeEntry(const QByteArray &e)
{
    const char attr = e.at(11);
    return quint8(e.at(0)) != ENTRY_DELETED && (attr & ATTR_LONG_NAME) != ATTR_LONG_NAME
        && (attr & ATTR_VOLUME_ID);
}

QByteArray trimmedLabel(QByteArray name)
{
    if (!name.isEmpty() && quint8(name.at(0)) == ENTRY_E5_ESCAPE)
        name[0] = char(ENTRY_DELETED);
    while (name.endsWith(' '))
        name.chop(1);
    return name;
}

} // namespace

QString FatVolume::sniffType(QIODevice &device)
{
    const QByteArray head = readAt(device, 0, 2048);
    if (head.size() < 512)
        return {};
    if (head.mid(3, 8) == "EXFAT   ")
        return QStringLiteral("exfat");
    if (head.mid(3, 8) == "NTFS    ")
        return QStringLiteral("ntfs");
    if (head.size() >= 1082 && quint8(head.at(1080)) == 0x53 && quint8(head.at(1081)) == 0xEF)
        return QStringLiteral("ext4");
    if (readLayout(device))
        return QStringLiteral("vfat");
    return {};
}

bool FatVolume::readLabel(QIODevice &device, QByteArray *label)
{
    const std::optional<Layout> l = readLayout(device);
    if (!l)
        return false;
    for (const qint64 at : rootEntryOffsets(device, *l)) {
        const QByteArray e = readAt(device, at, ENTRY_SIZE);
        if (e.size() != ENTRY_SIZE || quint8(e.at(0)) == ENTRY_FREE)
            break;
        if (isVolumeEntry(e)) {
            *label = trimmedLabel(e.left(INT_LABEL_BYTES));
            return true;
        }
    }
    // No volume entry: the boot sector's copy, unless it is the placeholder.
    QByteArray boot;
    if (l->labelOffset)
        boot = readAt(device, l->labelOffset, INT_LABEL_BYTES);
    *label = boot == NO_NAME ? QByteArray() : trimmedLabel(boot);
    return true;
}

QString FatVolume::labelProblem(const QString &text, const QByteArray &bytes)
{
    if (bytes.size() > INT_LABEL_BYTES)
        return QStringLiteral("a FAT label holds at most 11 bytes, this one has %1")
            .arg(bytes.size());
    static const QString refused = QStringLiteral("\"*+,./:;<=>?[\\]|");
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || refused.contains(c))
            return QStringLiteral("a FAT label cannot hold the character '%1'").arg(c);
    }
    return {};
}

bool FatVolume::writeLabel(QIODevice &device, const QByteArray &label, QString *error)
{
    const auto failWith = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (label.size() > INT_LABEL_BYTES)
        return failWith(QStringLiteral("label longer than 11 bytes"));
    for (const char c : label) {
        if (quint8(c) < 0x20)
            return failWith(QStringLiteral("label holds a control byte"));
    }
    const std::optional<Layout> l = readLayout(device);
    if (!l)
        return failWith(QStringLiteral("no FAT file system found"));

    QByteArray name = label.leftJustified(INT_LABEL_BYTES, ' ');
    QByteArray entryName = name;
    if (quint8(entryName.at(0)) == ENTRY_DELETED)
        entryName[0] = char(ENTRY_E5_ESCAPE);

    // Find the volume entry, or the first free one to hold a new label.
    qint64 volumeAt = -1;
    qint64 freeAt = -1;
    for (const qint64 at : rootEntryOffsets(device, *l)) {
        const QByteArray e = readAt(device, at, ENTRY_SIZE);
        if (e.size() != ENTRY_SIZE)
            return failWith(QStringLiteral("the root folder cannot be read"));
        const quint8 first = quint8(e.at(0));
        if (first == ENTRY_FREE || first == ENTRY_DELETED) {
            if (freeAt < 0)
                freeAt = at;
            if (first == ENTRY_FREE)
                break;
            continue;
        }
        if (isVolumeEntry(e)) {
            volumeAt = at;
            break;
        }
    }

    if (label.isEmpty()) {
        if (volumeAt >= 0 && !writeAt(device, volumeAt, QByteArray(1, char(ENTRY_DELETED))))
            return failWith(QStringLiteral("the root folder cannot be written"));
    } else if (volumeAt >= 0) {
        if (!writeAt(device, volumeAt, entryName))
            return failWith(QStringLiteral("the root folder cannot be written"));
    } else {
        if (freeAt < 0)
            return failWith(QStringLiteral("the root folder has no free entry for the label"));
        QByteArray entry(ENTRY_SIZE, '\0');
        entry.replace(0, INT_LABEL_BYTES, entryName);
        entry[11] = ATTR_VOLUME_ID;
        if (!writeAt(device, freeAt, entry))
            return failWith(QStringLiteral("the root folder cannot be written"));
    }

    if (l->labelOffset) {
        const QByteArray bootName = label.isEmpty() ? NO_NAME : name;
        if (!writeAt(device, l->labelOffset, bootName))
            return failWith(QStringLiteral("the boot sector cannot be written"));
        // FAT32 keeps a backup boot sector in the reserved area.
        if (l->fat32 && l->backupBoot && l->backupBoot < l->reserved)
            writeAt(device, l->sectorOffset(l->backupBoot) + l->labelOffset, bootName);
    }
    return true;
}
