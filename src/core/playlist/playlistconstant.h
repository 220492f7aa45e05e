// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainconstant.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Constants of playlist files and of the template language.
class PlaylistConstant
{
public:
    // The playlist formats, in the order of the save and open dialogs.
    inline static const QStringList &STRS_PLAYLIST_EXTENSIONS
        = MainConstant::STRS_PLAYLIST_EXTENSIONS;

    // The entry rules of each format as patterns. The format classes
    // (PlaylistFormat) apply these rules (multi-line, letter case ignored)
    // with their own linear scanners, so a hostile file cannot make a
    // pattern backtrack; the texts are kept as the reference of what the
    // scanners do. Two readings go further than the patterns: an m3u line
    // whose first non-blank character is "#" is a comment, and a WPL's src
    // value is XML text whose character references are decoded.
    inline static const QHash<QString, QString> DICT_MUSIC_REGULAR = {
        { QStringLiteral("wpl"), QStringLiteral("<media +src=[\\'\"]?(.*?)[\\'\"]?/?>") },
        { QStringLiteral("wpl2"), QStringLiteral("src=([\\'\"])(.*?)\\1") },
        { QStringLiteral("m3u"), QStringLiteral("^([^#].*?)$") },
        { QStringLiteral("m3u2"), QString() },
        { QStringLiteral("pls"), QStringLiteral("^File\\d+=\\s*(.*)") },
        { QStringLiteral("pls2"), QStringLiteral("(File\\d+)=(.*)$") },
    };

    // Loop block markers.
    inline static const QString STR_LOOP_BEGIN = QStringLiteral("{{---");
    inline static const QString STR_LOOP_OVER = QStringLiteral("---}}");

    // The twelve tags; the position is the tag's number and the order of
    // replacement.
    inline static const QStringList LIST_REPLACE_TAGS = {
        QStringLiteral("[!FileName]"), QStringLiteral("[!ExtName]"),  QStringLiteral("[!Path]"),
        QStringLiteral("[!Path2]"),    QStringLiteral("[!Title]"),    QStringLiteral("[!Album]"),
        QStringLiteral("[!Artist]"),   QStringLiteral("[!Length]"),   QStringLiteral("[!Size]"),
        QStringLiteral("[!Index]"),    QStringLiteral("[!Playlist]"), QStringLiteral("[!Count]")
    };
    // Their captions in the template manager's tag list.
    inline static const QStringList LIST_TEXT_TAGS
        = { QStringLiteral("文件名"),   QStringLiteral("扩展名"),   QStringLiteral("完整路径"),
            QStringLiteral("相对路径"), QStringLiteral("歌曲名称"), QStringLiteral("专辑名称"),
            QStringLiteral("艺术家"),   QStringLiteral("歌曲长度"), QStringLiteral("文件尺寸"),
            QStringLiteral("曲目序号"), QStringLiteral("歌单名称"), QStringLiteral("歌曲总数") };
    // The stored default rows spell two tags this way; both spellings are
    // the same tag everywhere.
    inline static const QString STR_TAG_ARTIST_ALIAS = QStringLiteral("[!Atrist]");
    inline static const QString STR_TAG_LENGTH_ALIAS = QStringLiteral("[!Lenght]");

    // Highlighting colours by tag name (between "[!" and "]"); "Lp" is the
    // colour of the loop markers.
    inline static const QHash<QString, QString> DICT_COLOR_LADS = {
        { QStringLiteral("FileName"), QStringLiteral("red") },
        { QStringLiteral("ExtName"), QStringLiteral("red") },
        { QStringLiteral("Path"), QStringLiteral("red") },
        { QStringLiteral("Path2"), QStringLiteral("red") },
        { QStringLiteral("Title"), QStringLiteral("blue") },
        { QStringLiteral("Album"), QStringLiteral("#FF00FF") },
        { QStringLiteral("Atrist"), QStringLiteral("purple") },
        { QStringLiteral("Artist"), QStringLiteral("purple") },
        { QStringLiteral("Lenght"), QStringLiteral("#007700") },
        { QStringLiteral("Length"), QStringLiteral("#007700") },
        { QStringLiteral("Size"), QStringLiteral("#005500") },
        { QStringLiteral("Index"), QStringLiteral("#00AA00") },
        { QStringLiteral("Playlist"), QStringLiteral("#9B6F00") },
        { QStringLiteral("Count"), QStringLiteral("orange") },
        { QStringLiteral("Lp"), QStringLiteral("#FF8800") },
    };
    // Background under the loop block in the highlighted views.
    inline static const QString STR_LOOP_COLOR_BG = QStringLiteral("#AAFFAA");
};
