// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Constants of the platform layer and of the tree's item types.
class SystemConstant
{
public:
    inline static const QString STR_ERROR_LOG_FILE = QStringLiteral("errLog.txt");
    inline static const QString STR_TEMP_FOLDER = QStringLiteral("temp");
    // Separator of the paths written into playlists.
    inline static const QString STR_PATH_SEPARATOR = QStringLiteral("\\");

    // Tree item types, stored as column 2's data of a tree item.
    static constexpr int INT_ITEM_TYPE_REMOVABLE = 0;
    static constexpr int INT_ITEM_TYPE_CDROM = 1;
    static constexpr int INT_ITEM_TYPE_FIXED = 2;
    static constexpr int INT_ITEM_TYPE_NETWORK = 3;
    static constexpr int INT_ITEM_TYPE_PLAYLIST = 4;
    static constexpr int INT_ITEM_TYPE_FOLDER = 5;

    // Encodings a playlist, a text file or a volume label can be written in.
    inline static const QStringList STRS_TEXT_CODES
        = { QStringLiteral("UTF-8"), QStringLiteral("GB2312"), QStringLiteral("GB18030"),
            QStringLiteral("GBK"),   QStringLiteral("BIG5"),   QStringLiteral("UTF-16") };
};
