// SPDX-License-Identifier: GPL-3.0-or-later
// The "cantorel-drives" module: UDisks2 over D-Bus for programs that link
// only the core and load it the first time a label is written.
#include "udisks2dbus.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const UDisks2Client::Operations *cantorel_udisks2_operations()
{
    return UDisks2Dbus::operations();
}
