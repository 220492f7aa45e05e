// SPDX-License-Identifier: GPL-3.0-or-later
#include "aacfile.h"

#include <taglib/apefooter.h>

#include <cmath>

namespace {

using uchar = unsigned char;

const int kSampleRates[16] = { 96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                               16000, 12000, 11025, 8000,  7350,  0,     0,     0 };

} // namespace

AacFile::AacFile(TagLib::FileName file)
    : TagLib::File(file)
    , m_empty(std::make_unique<TagLib::APE::Tag>())
{
    if (isOpen())
        read();
}

AacFile::AacFile(TagLib::IOStream *stream)
    : TagLib::File(stream)
    , m_empty(std::make_unique<TagLib::APE::Tag>())
{
    if (isOpen())
        read();
}

AacFile::~AacFile() = default;

TagLib::Tag *AacFile::tag() const
{
    return m_ape ? m_ape.get() : m_empty.get();
}

void AacFile::read()
{
    const long size = length();
    long start = 0;
    seek(0);
    const TagLib::ByteVector head = readBlock(10);
    if (head.size() == 10 && head.startsWith("ID3")) {
        const long body = (long(head[6] & 0x7f) << 21) | (long(head[7] & 0x7f) << 14)
            | (long(head[8] & 0x7f) << 7) | long(head[9] & 0x7f);
        start = 10 + body + ((head[5] & 0x10) ? 10 : 0);
        m_hasId3 = true;
    }
    long end = size;
    if (size >= 128) {
        seek(-128, End);
        if (readBlock(3) == "TAG") {
            m_hasId3 = true;
            end -= 128;
        }
    }
    if (end - start >= 32) {
        seek(end - 32);
        const TagLib::ByteVector footer = readBlock(32);
        if (footer.startsWith(TagLib::APE::Tag::fileIdentifier())) {
            const TagLib::APE::Footer f(footer);
            const long complete = long(f.completeTagSize());
            if (complete >= 32 && complete <= end - start) {
                m_ape = std::make_unique<TagLib::APE::Tag>(this, end - 32);
                m_apeStart = end - complete;
                m_apeSize = complete;
                end = m_apeStart;
            }
        }
    }

    // Walk the frames: a frame header is 7 bytes, its 13-bit length covers
    // the header, and each raw data block holds 1024 samples.
    long pos = start;
    long long samples = 0;
    long long bytes = 0;
    int rate = 0;
    while (pos + 7 <= end) {
        seek(pos);
        const TagLib::ByteVector h = readBlock(7);
        if (h.size() < 7 || uchar(h[0]) != 0xff || (uchar(h[1]) & 0xf6) != 0xf0)
            break;
        const int r = kSampleRates[(uchar(h[2]) >> 2) & 0x0f];
        const long frame = (long(uchar(h[3]) & 0x03) << 11) | (long(uchar(h[4])) << 3)
            | (long(uchar(h[5])) >> 5);
        if (r == 0 || frame < 7)
            break;
        if (rate == 0)
            rate = r;
        samples += 1024LL * ((uchar(h[6]) & 0x03) + 1);
        bytes += frame;
        pos += frame;
    }
    if (rate == 0 || samples == 0) {
        setValid(false);
        return;
    }
    m_seconds = double(samples) / rate;
    m_bitsPerSecond = std::llround(bytes * 8.0 / m_seconds);
}

bool AacFile::save()
{
    if (readOnly() || !m_ape)
        return false;
    const TagLib::ByteVector data = m_ape->render();
    insert(data, static_cast<unsigned long>(m_apeStart), static_cast<unsigned long>(m_apeSize));
    m_apeSize = long(data.size());
    return true;
}
