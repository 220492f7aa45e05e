// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Pictures embedded into HTML pages.
class ApplicationIcon
{
public:
    // The picture (file or resource path) encoded as PNG, as Base64 text;
    // empty when it cannot be loaded.
    static QString getIcon_fromPath(const QString &path);
};
