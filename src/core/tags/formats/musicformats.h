// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The per-format support classes behind MusicFile. Only musicfile.cpp and the
// format files themselves include this header.

#include "musicfile.h"
#include "musicwritestream.h"
#include "tagformats.h"

#include <QString>
#include <QStringList>

#include <taglib/tstring.h>

#include <functional>
#include <memory>

namespace TagLib {
class File;
namespace APE {
class Tag;
}
} // namespace TagLib

namespace MusicFormats {

TagLib::String toTagLib(const QString &text);
QString fromTagLib(const TagLib::String &text);
// Several values of one field shown as one text.
QString joinValues(const TagLib::StringList &values);
// False (with a console line and the reason in *why) when the file
// vanished or cannot be written.
bool checkWritable(const QString &path, QString *why = nullptr);
// The end of every save: the tag library has written into `stream`; the
// file gets the new content now (or stays as it was, with the reason in
// *why).
bool finishSave(MusicWriteStream &stream, bool saved, const QString &path, QString *why);
// A whole save: checkWritable, then the tag library's `save` into `stream`,
// then finishSave.
bool saveThrough(MusicWriteStream &stream, const QString &path, QString *why,
                 const std::function<bool()> &save);

// Whether the key in lower case starts with one of the (lower-case)
// prefixes: how the lyrics keys of a format are found for removal.
bool startsWithAny(const QString &key, const QStringList &prefixes);

// What MusicFile::open gives: the format class of the extension, nullptr
// for a file the tag library cannot parse or whose content is another
// format than its name says.
std::unique_ptr<MusicFile> open(const QString &path, const QString &extension);
// What MusicFile::length() and bitrate() give by default: what the tag
// library's audio properties of tagLibFile() say.
double lengthOf(const MusicFile &music);
long long bitrateOf(const MusicFile &music);
// These four, as the core reaches them.
const TagFormats::Operations *operations();

// Each returns nullptr when the tag library cannot parse the file.
std::unique_ptr<MusicFile> openId3(const QString &path, const TagKeyRow &row); // mp3, wav
std::unique_ptr<MusicFile> openXiph(const QString &path, const TagKeyRow &row); // flac, ogg
std::unique_ptr<MusicFile> openAsf(const QString &path, const TagKeyRow &row); // wma
std::unique_ptr<MusicFile> openMp4(const QString &path, const TagKeyRow &row); // m4a, m4r
std::unique_ptr<MusicFile> openApe(const QString &path, const TagKeyRow &row); // ape, aac

// Whether `file` is the object for an Ogg Vorbis file with pictures that
// reads fields, lyrics, length and bit rate from the file's Ogg pages itself
// (it has seen that the file starts with an Ogg page) and opens the tag
// library's file only when something is changed or saved.
bool isOggReadView(const MusicFile &file);

// A read-only view over the APEv2 tag of `base` (an MP3, AAC or APE file that
// has no ID3 tag). It reads fields by the APE row, carries no length and no
// bit rate, and refuses every write.
std::unique_ptr<MusicFile> tagOnlyView(std::unique_ptr<MusicFile> base);

// The APEv2 tag of a file opened by openId3 (mp3) or openApe; nullptr if none.
TagLib::APE::Tag *apeTagOf(MusicFile *file);
TagLib::APE::Tag *apeTagOfMpeg(MusicFile *file);

// Field and picture access on an APEv2 tag, shared by the APE support classes.
namespace ApeItems {
QString field(const TagLib::APE::Tag *tag, const QString &key);
void setField(TagLib::APE::Tag *tag, const QString &key, const QString &text);
void pictures(const TagLib::APE::Tag *tag, MusicPictureList &out);
bool setPictures(TagLib::APE::Tag *tag, const MusicPictureList &list);
} // namespace ApeItems

} // namespace MusicFormats
