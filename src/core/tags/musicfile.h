// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "embeddedlyrics.h"
#include "musicpicture.h"
#include "tagconstant.h"

#include <QString>

#include <memory>

namespace TagLib {
class File;
}

// An open music file: the object that musicInfo::openMusic hands out and its
// other operations take. Each container format has its own small support
// class (ID3v2 in MP3 and WAV, Vorbis comments, ASF, MP4, APEv2) behind this
// interface; musicInfo only speaks in fields, pictures, length and bit rate,
// and musicLyrics in lyrics.
//
// Nothing reaches the file before save(). A file without a tag block of its
// format's kind takes no fields and no pictures, and its save() fails: no tag
// block is ever created.
class MusicFile
{
public:
    explicit MusicFile(const TagKeyRow &row)
        : m_row(row)
    {
    }
    virtual ~MusicFile() = default;
    MusicFile(const MusicFile &) = delete;
    MusicFile &operator=(const MusicFile &) = delete;

    // Opens `path` as the format of `extension` (lower case). Files whose
    // content is another format than their name says, and files the tag
    // library cannot parse, give nullptr.
    static std::unique_ptr<MusicFile> open(const QString &path, const QString &extension);

    const TagKeyRow &row() const { return m_row; }

    // Whether an ID3 tag (version 2, or version 1) / an APEv2 tag was parsed.
    virtual bool hasId3() const { return false; }
    virtual bool hasApeV2() const { return false; }
    // Whether the tag block the fields of this format are written to exists.
    virtual bool hasTagBlock() const = 0;
    // True for the read-only view over an APEv2 tag of an MP3, AAC or APE file.
    virtual bool isTagOnly() const { return false; }

    // Field 1-5 by the row's key; empty when absent.
    virtual QString field(int index) const = 0;
    virtual void setField(int index, const QString &text) = 0;

    // The file's pictures in file order; false when the tag cannot be read.
    virtual bool pictures(MusicPictureList &out) const;
    // Replaces all pictures in memory; false when they cannot be stored (the
    // object is then unchanged). Formats without pictures accept and ignore.
    virtual bool setPictures(const MusicPictureList &list);

    // Lyrics, in the formats that hold them (MP3, WAV, FLAC, Ogg Vorbis, APE,
    // WMA); the others hold none and take none. Which keys, frames and
    // values each format uses is the format class's own business.
    //
    // The file's synchronised lyrics as LRC text and its unsynchronised
    // lyrics; nothing for a kind it lacks.
    virtual EmbeddedLyrics lyrics() const { return {}; }
    // Stores the kinds that `edit` gives and saves them at once, apart from
    // any pending field or picture changes. Unlike save(), it creates the
    // tag block the format keeps its lyrics in when the file has none. An
    // edit that gives nothing is a success that leaves the file untouched.
    // False on failure, and then the file is as it was and errorString()
    // says why.
    virtual bool saveLyrics(const LyricsEdit &edit);
    // Deletes every lyrics key of the format and saves. Nothing to delete
    // is a success that leaves the file untouched.
    virtual bool removeLyrics();

    // Writes the pending changes; false on any failure, and then the file
    // is as it was and errorString() says why. After an interruption at any
    // point the file is either the old or the new one (MusicWriteStream).
    virtual bool save() = 0;
    // Why the last save failed; empty after a success.
    QString errorString() const { return m_error; }

    // Play length in seconds and bit rate in bits per second; 0 when unknown.
    // By default what the tag library's audio properties of tagLibFile() say.
    virtual double length() const;
    virtual long long bitrate() const;

    // The plain object behind a tag-only view (what a plain open of the same
    // file gives); nullptr for every other object.
    virtual std::shared_ptr<MusicFile> plainObject() const { return nullptr; }
    // The tag library's file object.
    virtual TagLib::File *tagLibFile() const = 0;

protected:
    TagKeyRow m_row;
    QString m_error;
};

using MusicObject = std::shared_ptr<MusicFile>;
