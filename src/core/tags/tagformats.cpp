// SPDX-License-Identifier: GPL-3.0-or-later
#include "tagformats.h"

#include "programmodule.h"

#include <QCoreApplication>
namespace {
ProgramModule::Linked<TagFormats::Operations> formats("cantorel-tags", "cantorel_tag_formats",
                                                      "音乐标签模块无法加载：");
} // namespace

void TagFormats::install(const Operations *operations)
{
    formats.install(operations);
}

const TagFormats::Operations *TagFormats::operations()
{
    return formats.get();
}

bool TagFormats::unavailable()
{
    return formats.missing();
}

std::unique_ptr<MusicFile> MusicFile::open(const QString &path, const QString &extension)
{
    const TagFormats::Operations *formats = TagFormats::operations();
    return formats ? formats->open(path, extension) : nullptr;
}

// MusicFile's own defaults live here, beside its factory, so that its
// virtual table is the core's: every program sees one MusicFile type,
// whichever library made the object.
bool MusicFile::pictures(MusicPictureList &out) const
{
    out.clear();
    return true;
}

bool MusicFile::setPictures(const MusicPictureList &)
{
    return true;
}

bool MusicFile::saveLyrics(const LyricsEdit &)
{
    m_error = QCoreApplication::translate("MusicFile", "这种格式没有歌词");
    return false;
}

bool MusicFile::removeLyrics()
{
    m_error = QCoreApplication::translate("MusicFile", "这种格式没有歌词");
    return false;
}

// An object exists only through the operations, so they are there.
double MusicFile::length() const
{
    const TagFormats::Operations *formats = TagFormats::operations();
    return formats ? formats->length(*this) : 0.0;
}

long long MusicFile::bitrate() const
{
    const TagFormats::Operations *formats = TagFormats::operations();
    return formats ? formats->bitrate(*this) : 0;
}
