// SPDX-License-Identifier: GPL-3.0-or-later
#include "systembackend.h"

namespace {

std::unique_ptr<SystemBackend> &current()
{
    static std::unique_ptr<SystemBackend> backend;
    return backend;
}

SystemSources &currentSources()
{
    static SystemSources s;
    return s;
}

} // namespace

SystemBackend &SystemBackend::instance()
{
    std::unique_ptr<SystemBackend> &b = current();
    if (!b)
        b = createPlatformBackend();
    return *b;
}

void SystemBackend::setInstance(std::unique_ptr<SystemBackend> backend)
{
    current() = std::move(backend);
}

const SystemSources &SystemBackend::sources()
{
    return currentSources();
}

void SystemBackend::setSources(const SystemSources &sources)
{
    currentSources() = sources;
}

QStringList SystemBackend::volumeRoots()
{
    QStringList roots;
    for (const DriveRecord &d : drives())
        roots << d.drive;
    for (const NetmapRecord &n : netmaps())
        roots << n.drive;
    return roots;
}

VolumeFacts SystemBackend::volumeFacts(const QString &)
{
    return {};
}

LabelFailure SystemBackend::lastLabelFailure() const
{
    return { LabelFailure::Failed, QString() };
}
