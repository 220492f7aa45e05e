// SPDX-License-Identifier: GPL-3.0-or-later
// The mount-table reader of the Linux drive inventory: the input is the
// mountinfo file; the block-device and label folders are empty.
#include "fuzzsupport.h"
#include "systembackend.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    QDir(FuzzSupport::scratchDir()).mkpath(QStringLiteral("block"));
    QDir(FuzzSupport::scratchDir()).mkpath(QStringLiteral("by-label"));
    SystemSources s;
    s.mountInfo = FuzzSupport::scratchDir() + QStringLiteral("/mountinfo");
    s.sysBlock = FuzzSupport::scratchDir() + QStringLiteral("/block");
    s.byLabel = FuzzSupport::scratchDir() + QStringLiteral("/by-label");
    SystemBackend::setSources(s);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::writeScratch(QStringLiteral("mountinfo"), FuzzSupport::bytes(data, size));
    const auto backend = SystemBackend::createPlatformBackend();
    backend->drives();
    backend->netmaps();
    return 0;
}
