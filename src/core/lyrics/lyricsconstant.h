// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Regular expressions of the LRC format, shared by the lyrics model and by
// the code that keeps lyrics inside music files.
class LyricsConstant
{
public:
    // A text with no match is plain text, not LRC.
    inline static const QString STR_LYRICS_MATCH = QStringLiteral("\\[(\\w+?):(.*?)\\]");
    // Identification tag: group 1 the name (no digit in it), group 2 the value.
    inline static const QString STR_MATCH_NOT_TIME = QStringLiteral("\\[(\\D+?):(.*?)\\]");
    // Time tag: group 1 minutes, group 2 seconds.
    inline static const QString STR_MATCH_TIME = QStringLiteral("\\[(\\d+):([\\d\\.:]+)\\]");
    // Time tag and the rest of the line (group 3).
    inline static const QString STR_MATCH_TIME_FULL = STR_MATCH_TIME + QStringLiteral("(.*?)$");
};
