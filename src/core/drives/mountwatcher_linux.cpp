// SPDX-License-Identifier: GPL-3.0-or-later
#include "mountwatcher.h"

#include "systembackend.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

MountWatcher::MountWatcher(QObject *parent)
    : QObject(parent)
    , m_path(SystemBackend::sources().mountInfo)
{
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(INT_SETTLE_MS);
    connect(m_settle, &QTimer::timeout, this, &MountWatcher::settle);
    start();
}

MountWatcher::~MountWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void MountWatcher::start()
{
    m_last = readTable();
    if (m_path.startsWith(QLatin1String("/proc/"))) {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            qWarning().noquote() << "drives: cannot watch the mount table" << m_path;
            return;
        }
        // poll() reports a change of the table as an exceptional condition.
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MountWatcher::changed);
        return;
    }
    m_files = new QFileSystemWatcher(this);
    m_files->addPath(m_path);
    // A fixture is often replaced rather than written in place: watch its folder too.
    m_files->addPath(QFileInfo(m_path).absolutePath());
    connect(m_files, &QFileSystemWatcher::fileChanged, this, &MountWatcher::changed);
    connect(m_files, &QFileSystemWatcher::directoryChanged, this, &MountWatcher::changed);
}

void MountWatcher::changed()
{
    if (m_fd >= 0) {
        // Reading the table to its end is what the kernel takes as "seen".
        char buffer[4096];
        ::lseek(m_fd, 0, SEEK_SET);
        while (::read(m_fd, buffer, sizeof buffer) > 0) { }
    }
    if (m_files && !m_files->files().contains(m_path) && QFileInfo::exists(m_path))
        m_files->addPath(m_path);
    m_settle->start();
}

void MountWatcher::settle()
{
    const QByteArray now = readTable();
    if (now == m_last)
        return;
    m_last = now;
    Q_EMIT mountsChanged();
}

QByteArray MountWatcher::readTable() const
{
    QFile f(m_path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
