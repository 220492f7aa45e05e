// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Constants of the editor's file-name tools.
class OtherConstant
{
public:
    // Characters that separate artist and title in music file names.
    inline static const QString STR_MUSIC_FILENAME_SEPARATORS = QStringLiteral("-_.");
};
