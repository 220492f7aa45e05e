// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <taglib/apetag.h>
#include <taglib/tfile.h>

#include <memory>

// A raw AAC (ADTS) stream with an optional APEv2 tag at its end; the tag
// library has no class of its own for it. Length and bit rate come from a
// walk over the ADTS frame headers; an ID3v2 tag in front and an ID3v1 tag
// at the end are recognised and left alone.
class AacFile : public TagLib::File
{
public:
    explicit AacFile(TagLib::FileName file);
    // Reads and writes through `stream`, which must outlive the object.
    explicit AacFile(TagLib::IOStream *stream);
    ~AacFile() override;

    // The APEv2 tag, or an empty stand-in when the file has none.
    TagLib::Tag *tag() const override;
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    // Rewrites the APEv2 tag in place; false when the file has none.
    bool save() override;

    TagLib::APE::Tag *APETag() const { return m_ape.get(); }
    bool hasAPETag() const { return m_ape != nullptr; }
    bool hasID3Tag() const { return m_hasId3; }
    double seconds() const { return m_seconds; }
    long long bitsPerSecond() const { return m_bitsPerSecond; }

private:
    void read();

    std::unique_ptr<TagLib::APE::Tag> m_ape;
    std::unique_ptr<TagLib::APE::Tag> m_empty;
    long m_apeStart = 0; // where the APEv2 tag (with header) begins
    long m_apeSize = 0;
    bool m_hasId3 = false;
    double m_seconds = 0;
    long long m_bitsPerSecond = 0;
};
