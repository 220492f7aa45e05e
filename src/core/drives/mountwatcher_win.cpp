// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the drive letters are compared once a second (GetLogicalDrives
// behind QDir::drives()); a stick plugged in or pulled out changes them.
#include "mountwatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

MountWatcher::MountWatcher(QObject *parent)
    : QObject(parent)
{
    m_settle = new QTimer(this);
    m_settle->setInterval(1000);
    connect(m_settle, &QTimer::timeout, this, &MountWatcher::settle);
    start();
}

MountWatcher::~MountWatcher() = default;

void MountWatcher::start()
{
    m_last = readTable();
    m_settle->start();
}

void MountWatcher::changed()
{
    settle();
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
    QByteArray letters;
    for (const QFileInfo &drive : QDir::drives())
        letters += drive.absoluteFilePath().toUtf8() + '\n';
    return letters;
}
