// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "udisks2client.h"

// The D-Bus implementation of UDisks2Client's operations.
namespace UDisks2Dbus {
const UDisks2Client::Operations *operations();
}
