// SPDX-License-Identifier: GPL-3.0-or-later
// Programs linked with the drives library talk to UDisks2 directly; this
// object is linked whole (see src/core/CMakeLists.txt) so that it always
// runs.
#include "udisks2dbus.h"

namespace {
[[maybe_unused]] const bool installed = [] {
    UDisks2Client::install(UDisks2Dbus::operations());
    return true;
}();
} // namespace
