// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainconstant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// One row of the tag key table: how a format stores the five text fields.
struct TagKeyRow
{
    QString extension;
    // The format stores each field as a list; the first value is read and a
    // list of one value is written.
    bool listFlag = false;
    // Keys of title, artist, album, year and genre (fields 1 to 5).
    std::array<QString, 5> keys;
    // The field is an ID3v2 text frame of the key's ID.
    bool frameFlag = false;
};

// The constants of music tags and pictures, shared and never changed.
class TagConstant
{
public:
    // Taggable music, in the order of the tag key table's rows.
    inline static const QStringList &STRS_MUSIC_EXTENSIONS1 = MainConstant::STRS_MUSIC_EXTENSIONS1;
    // Formats whose reading open first looks which tag blocks are present.
    inline static const QStringList STRS_SUPPORT_APEV2_MUSIC
        = { QStringLiteral("mp3"), QStringLiteral("ape"), QStringLiteral("aac") };

    static const TagKeyRow TAGS_KEY_NAME_MP3;
    static const TagKeyRow TAGS_KEY_NAME_FLAC;
    static const TagKeyRow TAGS_KEY_NAME_WAV;
    static const TagKeyRow TAGS_KEY_NAME_WMA;
    static const TagKeyRow TAGS_KEY_NAME_M4A;
    static const TagKeyRow TAGS_KEY_NAME_OGG;
    static const TagKeyRow TAGS_KEY_NAME_AAC;
    static const TagKeyRow TAGS_KEY_NAME_M4R;
    static const TagKeyRow TAGS_KEY_NAME_APE;
    // The rows above in the order of STRS_MUSIC_EXTENSIONS1.
    static const QList<TagKeyRow> DATAS_FORMAT_TAGS;

    // The managed picture types, their descriptions and APEv2 item names
    // (matched by position).
    inline static const QList<int> INTS_APIC_PICTURE_TYPE = { 1, 3, 4, 6, 8 };
    inline static const QStringList STRS_MUSIC_PICTURE_DESCS
        = { QStringLiteral("Icon"), QStringLiteral("Cover"), QStringLiteral("Back"),
            QStringLiteral("Media"), QStringLiteral("Artist") };
    inline static const QStringList STRS_MUSIC_APE_FORMAT_PICTURE_TAGS
        = { QStringLiteral("图标位"), QStringLiteral("Cover Art (Front)"),
            QStringLiteral("Cover Art (Back)"), QStringLiteral("Cover Art (Disc)"),
            QStringLiteral("Artist Picture") };
    // Picture types tried in turn when a wanted type is missing.
    inline static const QList<int> INTS_PICTURE_TYPE_SORT
        = { 3, 4, 6, 8, 1, 7, 5, 10, 9, 11, 12, 18, 17, 15, 16, 14, 13, 19, 20, 0, 2 };

    // The row of a lower-case extension; nullptr for one that is not taggable.
    static const TagKeyRow *rowOf(const QString &extension);
    // Description of a picture type: the table's text, empty for other types.
    static QString pictureDesc(int type);
};
