// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One embedded picture, with the fields of a FLAC picture block. Pictures from
// ID3 APIC frames and APEv2 binary items are carried in this form too. `data`
// is the encoded image exactly as stored in the music file; a picture whose
// data does not decode keeps it (with width and height 0), so a later save
// writes it back unchanged.
struct MusicPicture
{
    int type = 3;
    QString mime;
    QString desc;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int depth = 16;
    unsigned int colors = 0;
    QByteArray data;

    bool operator==(const MusicPicture &o) const
    {
        return type == o.type && mime == o.mime && desc == o.desc && width == o.width
            && height == o.height && depth == o.depth && colors == o.colors && data == o.data;
    }
    bool operator!=(const MusicPicture &o) const { return !(*this == o); }
};

using MusicPictureList = QList<MusicPicture>;
