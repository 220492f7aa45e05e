// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>

// Hands a web address or a file URL to the desktop's opener (xdg-open on
// Linux). The opener is Qt Gui's; the core links Qt Core alone, so the
// images library installs it before main(). Without it (the command-line
// program) nothing is opened and the call fails with a warning.
class DesktopOpener
{
public:
    using Opener = bool (*)(const QUrl &url);
    static void install(Opener opener);
    static bool openUrl(const QUrl &url);
};
