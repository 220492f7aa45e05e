// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// Tells when file systems are mounted or unmounted, so the drive tree can
// follow a stick that is plugged in or pulled out. On Linux the kernel marks
// the mount table (/proc/self/mountinfo) with POLLPRI on every change; a
// plain file given as the mount table (the tests' fixtures) is watched for
// writes instead. Changes that come in a burst are reported once, after a
// short quiet time, and only when the table's text really changed. On
// Windows the drive letters are compared once a second.
class MountWatcher : public QObject
{
    Q_OBJECT

public:
    // Watches the mount table of SystemBackend::sources() (Linux).
    explicit MountWatcher(QObject *parent = nullptr);
    ~MountWatcher() override;

    static constexpr int INT_SETTLE_MS = 300;

Q_SIGNALS:
    void mountsChanged();

private:
    void start();
    void changed();
    void settle();
    QByteArray readTable() const;

    QString m_path;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QFileSystemWatcher *m_files = nullptr;
    QTimer *m_settle = nullptr;
    QByteArray m_last;
};
