// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicfile.h"

#include <QString>

#include <memory>

// The tag library behind MusicFile. The format classes (tags/formats) are
// the tags library: the desktop program and the tests link it whole, and it
// installs its operations before main(); programs that link only the core
// load the same code as the "cantorel-tags" module the first time a music
// file is opened, so that a command which opens no music never loads TagLib.
namespace TagFormats {

struct Operations
{
    // What MusicFile::open gives.
    std::unique_ptr<MusicFile> (*open)(const QString &path, const QString &extension);
    // A read-only view over the APEv2 tag of `base` (an MP3, AAC or APE file
    // that has no ID3 tag): fields by the APE row, no length, no bit rate,
    // every write refused.
    std::unique_ptr<MusicFile> (*tagOnlyView)(std::unique_ptr<MusicFile> base);
    // The default MusicFile::length() and bitrate(): what the tag library's
    // audio properties of the file say.
    double (*length)(const MusicFile &music);
    long long (*bitrate)(const MusicFile &music);
};

void install(const Operations *operations);
// The linked operations, else the module's; null (with one console line)
// when the module cannot be loaded.
const Operations *operations();
// Whether operations() was asked for and could not load the module: every
// music file then opened as unreadable, which a caller must not report as
// a success.
bool unavailable();

} // namespace TagFormats
