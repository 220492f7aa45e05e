// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of musicInfo as ID3v2 frames: the part of its picture
// operations that speaks the tag library's types.
#include "musicformats.h"
#include "musicinfo.h"

#include <taglib/attachedpictureframe.h>

std::unique_ptr<TagLib::ID3v2::AttachedPictureFrame>
musicInfo::picture_to_APIC(const MusicPicture &picture)
{
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setTextEncoding(TagLib::String::UTF8);
    frame->setMimeType(MusicFormats::toTagLib(picture.mime));
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::Type(picture.type));
    frame->setDescription(MusicFormats::toTagLib(picture.desc));
    frame->setPicture(TagLib::ByteVector(picture.data.constData(), unsigned(picture.data.size())));
    return frame;
}

MusicPicture musicInfo::APIC_to_picture(const TagLib::ID3v2::AttachedPictureFrame &frame)
{
    MusicPicture p;
    p.type = int(frame.type());
    p.mime = MusicFormats::fromTagLib(frame.mimeType());
    p.desc = MusicFormats::fromTagLib(frame.description());
    const TagLib::ByteVector data = frame.picture();
    p.data = QByteArray(data.data(), int(data.size()));
    const QSize size = getImageSize_bytes(p.data);
    p.width = unsigned(size.width());
    p.height = unsigned(size.height());
    p.depth = 16;
    p.colors = 0;
    return p;
}
