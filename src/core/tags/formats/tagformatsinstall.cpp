// SPDX-License-Identifier: GPL-3.0-or-later
// Programs linked with the tags library open music files through it
// directly; this object is linked whole (see src/core/CMakeLists.txt) so
// that it always runs.
#include "musicformats.h"

namespace {
[[maybe_unused]] const bool installed = [] {
    TagFormats::install(MusicFormats::operations());
    return true;
}();
} // namespace
