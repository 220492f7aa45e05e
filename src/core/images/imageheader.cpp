// SPDX-License-Identifier: GPL-3.0-or-later
#include "imageheader.h"

namespace {

uint byteAt(const QByteArray &data, qsizetype i)
{
    return uint(uchar(data.at(i)));
}

uint be16(const QByteArray &data, qsizetype i)
{
    return byteAt(data, i) << 8 | byteAt(data, i + 1);
}

// JPEG markers (the byte after 0xFF).
enum : uint {
    SOF0 = 0xC0, // baseline
    SOF1 = 0xC1, // extended sequential
    SOF2 = 0xC2, // progressive
    DHT = 0xC4,
    SOS = 0xDA,
    DQT = 0xDB,
    DRI = 0xDD,
    APP0 = 0xE0,
    APP15 = 0xEF,
    COM = 0xFE,
};

// The largest side the JPEG decoder accepts.
constexpr uint JPEG_MAX_SIDE = 65500;

// Whether the Huffman tables of a DHT segment fill its body exactly.
bool huffmanTablesFit(const QByteArray &data, qsizetype at, qsizetype end)
{
    while (at < end) {
        if (end - at < 17)
            return false;
        const uint id = byteAt(data, at);
        if ((id >> 4) > 1 || (id & 0x0F) > 3)
            return false;
        qsizetype count = 0;
        for (int i = 1; i <= 16; ++i)
            count += byteAt(data, at + i);
        if (count > 256 || end - at - 17 < count)
            return false;
        at += 17 + count;
    }
    return at == end;
}

// Whether the quantisation tables of a DQT segment fill its body exactly.
bool quantTablesFit(const QByteArray &data, qsizetype at, qsizetype end)
{
    while (at < end) {
        const uint id = byteAt(data, at);
        if ((id >> 4) > 1 || (id & 0x0F) > 3)
            return false;
        const qsizetype size = 1 + 64 * ((id >> 4) + 1);
        if (end - at < size)
            return false;
        at += size;
    }
    return at == end;
}

} // namespace

QSize ImageHeader::size(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return pngSize(data);
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return gifSize(data);
    if (data.startsWith("\xFF\xD8"))
        return jpegSize(data);
    return QSize();
}

QSize ImageHeader::pngSize(const QByteArray &data)
{
    // The IHDR chunk comes first and holds the sides as 32-bit numbers.
    if (data.size() < 33 || data.mid(12, 4) != "IHDR")
        return QSize();
    const QSize size(int(be16(data, 16) << 16 | be16(data, 18)),
                     int(be16(data, 20) << 16 | be16(data, 22)));
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

QSize ImageHeader::gifSize(const QByteArray &data)
{
    // The logical screen size, little-endian, right after the signature.
    if (data.size() < 13)
        return QSize();
    const QSize size(int(byteAt(data, 6) | byteAt(data, 7) << 8),
                     int(byteAt(data, 8) | byteAt(data, 9) << 8));
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

QSize ImageHeader::jpegSize(const QByteArray &data)
{
    // The segments from SOI up to the first SOS are what the decoder reads
    // before it knows the size; the size is taken only when all of them are
    // well formed and the frame is one the decoder takes (8-bit samples,
    // baseline, extended or progressive Huffman coding, 1, 3 or 4
    // components). Anything unusual is left to the image library.
    const qsizetype n = data.size();
    qsizetype at = 2;
    QSize frame;
    uchar components[4] = {};
    int componentCount = 0;
    for (;;) {
        if (at >= n || byteAt(data, at) != 0xFF)
            return QSize(); // truncated, or stray bytes between segments
        while (at < n && byteAt(data, at) == 0xFF)
            ++at; // fill bytes
        if (at + 3 > n)
            return QSize();
        const uint marker = byteAt(data, at);
        const qsizetype length = qsizetype(be16(data, at + 1));
        const qsizetype body = at + 3;
        const qsizetype end = at + 1 + length;
        if (length < 2 || end > n)
            return QSize();
        if (marker == SOF0 || marker == SOF1 || marker == SOF2) {
            if (frame.isValid() || length < 8)
                return QSize();
            const uint precision = byteAt(data, body);
            const uint height = be16(data, body + 1);
            const uint width = be16(data, body + 3);
            componentCount = int(byteAt(data, body + 5));
            if (precision != 8 || width == 0 || height == 0 || width > JPEG_MAX_SIDE
                || height > JPEG_MAX_SIDE
                || (componentCount != 1 && componentCount != 3 && componentCount != 4)
                || length != 8 + 3 * componentCount)
                return QSize();
            for (int c = 0; c < componentCount; ++c) {
                const qsizetype component = body + 6 + 3 * c;
                const uchar id = uchar(byteAt(data, component));
                const uint sampling = byteAt(data, component + 1);
                const uint table = byteAt(data, component + 2);
                for (int k = 0; k < c; ++k) {
                    if (components[k] == id)
                        return QSize();
                }
                if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 0x0F) < 1
                    || (sampling & 0x0F) > 4 || table > 3)
                    return QSize();
                components[c] = id;
            }
            frame = QSize(int(width), int(height));
        } else if (marker == SOS) {
            if (!frame.isValid() || length < 3)
                return QSize();
            const int scanCount = int(byteAt(data, body));
            if (scanCount < 1 || scanCount > componentCount || length != 6 + 2 * scanCount)
                return QSize();
            uchar seen[4] = {};
            for (int s = 0; s < scanCount; ++s) {
                const uchar id = uchar(byteAt(data, body + 1 + 2 * s));
                bool known = false;
                for (int c = 0; c < componentCount; ++c)
                    known = known || components[c] == id;
                for (int k = 0; k < s; ++k)
                    known = known && seen[k] != id;
                if (!known)
                    return QSize();
                seen[s] = id;
            }
            return frame;
        } else if (marker == DHT) {
            if (!huffmanTablesFit(data, body, end))
                return QSize();
        } else if (marker == DQT) {
            if (!quantTablesFit(data, body, end))
                return QSize();
        } else if (marker == DRI) {
            if (length != 4)
                return QSize();
        } else if (!((marker >= APP0 && marker <= APP15) || marker == COM)) {
            // Other frame kinds (lossless, hierarchical, arithmetic coding),
            // markers out of place (SOI, EOI, RSTn, DNL) and unknown ones.
            return QSize();
        }
        at = end;
    }
}
