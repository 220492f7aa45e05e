// SPDX-License-Identifier: GPL-3.0-or-later
// Programs linked with the images library use Qt Gui's image operations and
// desktop opener directly; this object is linked whole (see
// src/core/CMakeLists.txt) so that it always runs.
#include "desktopopener.h"
#include "imageoperations.h"

#include <QDesktopServices>

namespace {
[[maybe_unused]] const bool installed = [] {
    ImageSupport::install(ImageOperations::table());
    DesktopOpener::install([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    return true;
}();
} // namespace
