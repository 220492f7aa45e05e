// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The welcome page resour/readme.html with its placeholders filled in.
class WelcomePage
{
public:
    // Replaces every [!NAME], [!VERSION], [!DATE] and [!LOGO] (the logo as a
    // PNG data address).
    static QString fill(const QString &html);
    // The filled page; empty when readme.html is missing or unreadable.
    static QString html();
};
