// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fixture drives for the drive tree's tests: a temporary folder per drive,
// and a mount table, sysfs block folders and by-label links that make the
// platform backend report those folders as removable sticks, fixed disks,
// CD-ROMs or network mappings. Installed while the object lives.

#include "systembackend.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

class FixtureDrives
{
public:
    enum Kind { Removable, Fixed, CdRom, Network };

    FixtureDrives()
    {
        QDir().mkpath(sys() + QStringLiteral("/class/block"));
        QDir().mkpath(byLabel());
        SystemSources s;
        s.mountInfo = m_dir.filePath(QStringLiteral("mountinfo"));
        s.sysBlock = sys() + QStringLiteral("/class/block");
        s.byLabel = byLabel();
        SystemBackend::setSources(s);
        SystemBackend::setInstance(nullptr);
        writeMountInfo();
    }
    ~FixtureDrives() { SystemBackend::setSources(SystemSources()); }
    FixtureDrives(const FixtureDrives &) = delete;
    FixtureDrives &operator=(const FixtureDrives &) = delete;

    // Adds a drive mounted at <tmp>/mnt/<name>; gives its mount point.
    QString addDrive(const QString &name, Kind kind, const QString &label = QString())
    {
        const QString point = m_dir.filePath(QStringLiteral("mnt/") + name);
        QDir().mkpath(point);
        ++m_count;
        if (kind == Network) {
            m_lines.append({ name, line(point, "nfs4", "server:/export/" + name.toUtf8()) });
            writeMountInfo();
            return point;
        }
        const QString dev = kind == CdRom ? QStringLiteral("sr%1").arg(m_count)
                                          : QStringLiteral("sd%1").arg(QChar(u'a' + m_count));
        const QString part = kind == CdRom ? dev : dev + QStringLiteral("1");
        const QString bus = kind == Removable ? QStringLiteral("usb1") : QStringLiteral("ata1");
        const QString devicePath = kind == CdRom
            ? QStringLiteral("devices/pci/%1/block/%2").arg(bus, dev)
            : QStringLiteral("devices/pci/%1/block/%2/%3").arg(bus, dev, part);
        const QString real = sys() + QLatin1Char('/') + devicePath;
        QDir().mkpath(real);
        QFile removable((kind == CdRom ? real : QFileInfo(real).path())
                        + QStringLiteral("/removable"));
        if (removable.open(QIODevice::WriteOnly))
            removable.write(kind == Removable ? "1" : "0");
        QFile::link(QStringLiteral("../../") + devicePath,
                    sys() + QStringLiteral("/class/block/") + part);
        if (!label.isEmpty())
            QFile::link(QStringLiteral("../../") + part, byLabel() + QLatin1Char('/') + label);
        // The device path lies in the fixture: no real device is ever read.
        QDir().mkpath(m_dir.filePath(QStringLiteral("dev")));
        m_devices.insert(name, m_dir.filePath(QStringLiteral("dev/") + part));
        m_lines.append({ name,
                         line(point, kind == CdRom ? "iso9660" : "vfat",
                              QFile::encodeName(m_devices.value(name))) });
        writeMountInfo();
        return point;
    }

    // Takes the drive out of the mount table, as an unmount does.
    void removeDrive(const QString &name)
    {
        for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
            if (m_lines.at(i).first == name)
                m_lines.removeAt(i);
        }
        writeMountInfo();
    }
    // The fixture path standing for the drive's device (it does not exist
    // until a test puts a file system image there).
    QString deviceOf(const QString &name) const { return m_devices.value(name); }

    QString path() const { return m_dir.path(); }

    // Writes a file (creating its folders); gives its path.
    static QString write(const QString &path, const QByteArray &bytes = QByteArray())
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString sys() const { return m_dir.filePath(QStringLiteral("sys")); }
    QString byLabel() const { return m_dir.filePath(QStringLiteral("by-label")); }

    QByteArray line(const QString &point, const QByteArray &type, const QByteArray &source) const
    {
        return QByteArray::number(20 + m_count) + " 1 8:1 / " + QFile::encodeName(point)
            + " rw,relatime shared:1 - " + type + ' ' + source + " rw\n";
    }
    void writeMountInfo() const
    {
        QByteArray text;
        for (const auto &entry : m_lines)
            text += entry.second;
        QFile f(m_dir.filePath(QStringLiteral("mountinfo")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }

    QTemporaryDir m_dir;
    QList<QPair<QString, QByteArray>> m_lines; // drive name, mount table line
    QHash<QString, QString> m_devices;
    int m_count = 0;
};
