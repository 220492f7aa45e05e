// SPDX-License-Identifier: GPL-3.0-or-later
#include "udisks2client.h"

#include "programmodule.h"

#include <QDebug>

#include <atomic>

namespace {

std::atomic<const UDisks2Client::Operations *> installedOperations { nullptr };

using Entry = const UDisks2Client::Operations *(*)();

const UDisks2Client::Operations *loadModule()
{
    QString errors;
    const auto entry = reinterpret_cast<Entry>(ProgramModule::resolve(
        QStringLiteral("cantorel-drives"), "cantorel_udisks2_operations", &errors));
    if (entry)
        return entry();
    qWarning().noquote() << "label: the D-Bus module cannot be loaded:" << errors;
    return nullptr;
}

const UDisks2Client::Operations *operations()
{
    if (const UDisks2Client::Operations *linked = installedOperations.load())
        return linked;
    static const UDisks2Client::Operations *const loaded = loadModule();
    return loaded;
}

} // namespace

void UDisks2Client::install(const Operations *operations)
{
    installedOperations.store(operations);
}

UDisks2Client::Result UDisks2Client::setLabel(const QString &mountPoint, const QString &device,
                                              const QString &label)
{
    const Operations *o = operations();
    return o ? o->setLabel(mountPoint, device, label) : Result();
}

QString UDisks2Client::findFilesystem(const QString &mountPoint, const QString &device,
                                      QString *idType)
{
    const Operations *o = operations();
    return o ? o->findFilesystem(mountPoint, device, idType) : QString();
}
