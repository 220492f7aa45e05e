// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace TagLib {
class IOStream;
}

// The three header packets of an Ogg Vorbis file (identification, comment,
// setup) and the play length and bit rate, read from the Ogg pages
// themselves, without reading the packets' bytes until they are asked for:
// a comment packet that carries a cover of some megabytes is walked field
// by field, and the cover's bytes are never read.
//
// The pages are found and the packets assembled the way the tag library's
// Ogg reader does it, so that every figure here is the one its Vorbis file
// gives: pages follow one another from the start of the file, each packet
// continues on the next page while the page ends in an unfinished one, and
// the last page is the last "OggS" found by the library's backward search.
// Whatever that reader would see differently, or treat in a way that is not
// well defined, makes read() fail, and the caller then asks the tag library
// itself.
class OggVorbisHeaders
{
public:
    // Reads the pages of the three packets and the last page from `stream`
    // (owned by the caller, which keeps it for as long as packetBytes() is
    // used). False when the file cannot be read this way, or when the tag
    // library's length arithmetic would leave the range it works in;
    // nothing else is then valid.
    bool read(TagLib::IOStream *stream);

    // The size of packet 0, 1 or 2.
    qint64 packetSize(int packet) const;
    // Up to `length` bytes of a packet from `position` (fewer at its end).
    QByteArray packetBytes(int packet, qint64 position, qint64 length) const;

    // What the tag library's Vorbis audio properties say: the play length in
    // milliseconds and the bit rate in kbit/s.
    int lengthInMilliseconds() const { return m_lengthMs; }
    int bitrate() const { return m_bitrate; }

private:
    struct Page
    {
        qint64 offset = 0;
        qint64 headerSize = 0;
        qint64 dataSize = 0;
        std::vector<qint64> packetSizes;
        bool lastPacketCompleted = true;
        bool lastOfStream = false;
        qint64 granule = 0;
        unsigned firstPacket = 0;
    };
    // A run of a packet's bytes in the file.
    struct Piece
    {
        qint64 offset;
        qint64 size;
    };

    bool readPage(qint64 offset, Page &page) const;
    qint64 lastPageOffset() const;
    bool computeProperties();

    TagLib::IOStream *m_stream = nullptr;
    qint64 m_fileLength = 0;
    std::vector<Page> m_pages;
    // Each packet's pieces, and where each piece starts in its packet.
    std::vector<Piece> m_pieces[3];
    std::vector<qint64> m_starts[3];
    qint64 m_sizes[3] = { 0, 0, 0 };
    int m_lengthMs = 0;
    int m_bitrate = 0;
};
