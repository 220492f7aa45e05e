// SPDX-License-Identifier: GPL-3.0-or-later
#include "udisks2client.h"

#include "programmodule.h"

namespace {

ProgramModule::Linked<UDisks2Client::Operations>
    udisks2("cantorel-drives", "cantorel_udisks2_operations",
            "label: the D-Bus module cannot be loaded:");

const UDisks2Client::Operations *operations()
{
    return udisks2.get();
}

} // namespace

void UDisks2Client::install(const Operations *operations)
{
    udisks2.install(operations);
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
