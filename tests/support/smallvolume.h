// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// A real small file system for the faults of a full or read-only drive: a
// tmpfs of `size` mounted on a temporary folder, unmounted at the end.
// Mounting needs root; without it isMounted() is false and why() says so,
// for a QSKIP.
class SmallVolume
{
public:
    // Mounted on `at` (an existing folder) when given, else on a new
    // temporary folder.
    explicit SmallVolume(const QString &size = QStringLiteral("1m"), const QString &at = QString())
    {
#ifdef Q_OS_WIN
        m_why = QStringLiteral("no tmpfs on this system");
#else
        if (::geteuid() != 0) {
            m_why = QStringLiteral("mounting a tmpfs needs root");
            return;
        }
        if (at.isEmpty()) {
            m_dir = std::make_unique<QTemporaryDir>();
            if (!m_dir->isValid()) {
                m_why = QStringLiteral("no temporary folder");
                return;
            }
            m_path = m_dir->path();
        } else {
            m_path = at;
        }
        if (QProcess::execute(QStringLiteral("mount"),
                              { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_path })
            != 0) {
            m_why = QStringLiteral("mount -t tmpfs failed (no right to mount here?)");
            return;
        }
        m_mounted = true;
#endif
    }
    ~SmallVolume()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_path });
    }
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    bool isMounted() const
    {
        return m_mounted;
    }
    QString why() const
    {
        return m_why;
    }
    QString path() const
    {
        return m_path;
    }
    QString file(const QString &relative) const
    {
        return path() + QLatin1Char('/') + relative;
    }

    QString write(const QString &relative, const QByteArray &bytes) const
    {
        const QString p = file(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }

    // Fills the free space to the last byte (a filler file of whole pages,
    // then of ever smaller pieces).
    void fill() const
    {
        QFile f(file(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        for (int n = 1 << 16; n >= 1; n /= 2) {
            const QByteArray chunk(n, 'f');
            while (f.write(chunk) == chunk.size()) { }
        }
    }
    bool remountReadOnly() const
    {
        return QProcess::execute(QStringLiteral("mount"),
                                 { QStringLiteral("-o"), QStringLiteral("remount,ro"), path() })
            == 0;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_why;
    bool m_mounted = false;
};
