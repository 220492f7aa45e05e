// SPDX-License-Identifier: GPL-3.0-or-later
#include "tagconstant.h"

namespace {

TagKeyRow row(const char *ext, bool list, const char *t, const char *ar, const char *al,
              const char *y, const char *g, bool frame)
{
    return TagKeyRow { QString::fromUtf8(ext),
                       list,
                       { QString::fromUtf8(t), QString::fromUtf8(ar), QString::fromUtf8(al),
                         QString::fromUtf8(y), QString::fromUtf8(g) },
                       frame };
}

} // namespace

const TagKeyRow TagConstant::TAGS_KEY_NAME_MP3
    = row("mp3", false, "TIT2", "TPE1", "TALB", "TDRC", "TCON", true);
const TagKeyRow TagConstant::TAGS_KEY_NAME_FLAC
    = row("flac", true, "Title", "Artist", "Album", "DATE", "Genre", false);
const TagKeyRow TagConstant::TAGS_KEY_NAME_WAV
    = row("wav", false, "TIT2", "TPE1", "TALB", "TDRC", "TCON", true);
const TagKeyRow TagConstant::TAGS_KEY_NAME_WMA
    = row("wma", true, "Title", "Author", "WM/AlbumTitle", "WM/Year", "WM/Genre", false);
const TagKeyRow TagConstant::TAGS_KEY_NAME_M4A
    = row("m4a", true, "\u00a9nam", "\u00a9ART", "\u00a9alb", "\u00a9day", "\u00a9gen", false);
const TagKeyRow TagConstant::TAGS_KEY_NAME_OGG
    = row("ogg", true, "Title", "Artist", "Album", "DATE", "Genre", false);
const TagKeyRow TagConstant::TAGS_KEY_NAME_AAC
    = row("aac", false, "Title", "Artist", "Album", "Year", "GENRE", false);
const TagKeyRow TagConstant::TAGS_KEY_NAME_M4R
    = row("m4r", true, "\u00a9nam", "\u00a9ART", "\u00a9alb", "\u00a9day", "\u00a9gen", false);
const TagKeyRow TagConstant::TAGS_KEY_NAME_APE
    = row("ape", false, "Title", "Artist", "Album", "Year", "Genre", false);

const QList<TagKeyRow> TagConstant::DATAS_FORMAT_TAGS
    = { TAGS_KEY_NAME_MP3, TAGS_KEY_NAME_FLAC, TAGS_KEY_NAME_WAV,
        TAGS_KEY_NAME_WMA, TAGS_KEY_NAME_M4A,  TAGS_KEY_NAME_OGG,
        TAGS_KEY_NAME_AAC, TAGS_KEY_NAME_M4R,  TAGS_KEY_NAME_APE };

const TagKeyRow *TagConstant::rowOf(const QString &extension)
{
    const int i = STRS_MUSIC_EXTENSIONS1.indexOf(extension);
    return i < 0 ? nullptr : &DATAS_FORMAT_TAGS.at(i);
}

QString TagConstant::pictureDesc(int type)
{
    const int i = INTS_APIC_PICTURE_TYPE.indexOf(type);
    return i < 0 ? QString() : STRS_MUSIC_PICTURE_DESCS.at(i);
}
