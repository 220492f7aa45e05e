// SPDX-License-Identifier: GPL-3.0-or-later
#include "oggvorbisheaders.h"

#include <QtEndian>

#include <taglib/tbytevector.h>
#include <taglib/tiostream.h>

#include <algorithm>
#include <limits>

namespace {

// The tag library's buffer size, in which its backward search reads.
constexpr long kSearchBuffer = 1024;
// The fixed part of a page header, up to and with the number of lacing values.
constexpr unsigned kPageHead = 27;

} // namespace

bool OggVorbisHeaders::readPage(qint64 offset, Page &page) const
{
    m_stream->seek(long(offset));
    const TagLib::ByteVector head = m_stream->readBlock(kPageHead);
    if (head.size() != kPageHead || !head.startsWith("OggS"))
        return false;
    const auto *b = reinterpret_cast<const uchar *>(head.data());
    const unsigned segments = b[26];
    if (segments < 1)
        return false;
    const TagLib::ByteVector table = m_stream->readBlock(segments);
    if (table.size() != segments)
        return false;
    page.offset = offset;
    page.headerSize = kPageHead + segments;
    page.lastOfStream = b[5] & 0x04;
    page.granule = qFromLittleEndian<qint64>(b + 6);
    // Lacing values: a packet ends at the first value below 255; one that
    // runs to the end of the table continues on the next page.
    qint64 packet = 0;
    for (unsigned i = 0; i < segments; ++i) {
        const uchar lacing = uchar(table[int(i)]);
        page.dataSize += lacing;
        packet += lacing;
        if (lacing < 255) {
            page.packetSizes.push_back(packet);
            packet = 0;
        }
    }
    page.lastPacketCompleted = packet == 0;
    if (packet > 0)
        page.packetSizes.push_back(packet);
    return true;
}

// The last "OggS" in the file as the tag library finds it: it reads the file
// backwards in blocks of its buffer size, the first one ending four bytes
// past the end, and looks for the pattern inside each block only, so a
// pattern that straddles two blocks is not seen.
qint64 OggVorbisHeaders::lastPageOffset() const
{
    static const TagLib::ByteVector pattern("OggS", 4);
    long bufferLength = kSearchBuffer;
    long bufferOffset = long(m_fileLength) + long(pattern.size());
    for (;;) {
        if (bufferOffset > bufferLength) {
            bufferOffset -= bufferLength;
        } else {
            bufferLength = bufferOffset;
            bufferOffset = 0;
        }
        m_stream->seek(bufferOffset);
        const TagLib::ByteVector buffer
            = m_stream->readBlock(static_cast<unsigned long>(bufferLength));
        if (buffer.isEmpty())
            return -1;
        const int location = buffer.rfind(pattern);
        if (location >= 0)
            return bufferOffset + location;
    }
}

bool OggVorbisHeaders::read(TagLib::IOStream *stream)
{
    m_stream = stream;
    m_fileLength = stream->length();
    m_pages.clear();

    // Pages from the start of the file until the one after which packet 3
    // begins. A page that cannot be read, or the end of the stream among
    // them, is left to the tag library (which answers such files in ways of
    // its own).
    for (;;) {
        unsigned index = 0;
        qint64 offset = 0;
        if (!m_pages.empty()) {
            const Page &back = m_pages.back();
            index = back.firstPacket + unsigned(back.packetSizes.size())
                - (back.lastPacketCompleted ? 0 : 1);
            offset = back.offset + back.headerSize + back.dataSize;
        }
        if (index > 2)
            break;
        Page page;
        if (!readPage(offset, page) || page.lastOfStream)
            return false;
        page.firstPacket = index;
        m_pages.push_back(std::move(page));
    }

    // Each packet from the first page that holds it, continued on the next
    // pages while a page ends in it.
    for (unsigned i = 0; i < 3; ++i) {
        auto it = m_pages.cbegin();
        while (it != m_pages.cend()
               && !(it->firstPacket <= i && i < it->firstPacket + it->packetSizes.size()))
            ++it;
        if (it == m_pages.cend())
            return false;
        const unsigned k = i - it->firstPacket;
        qint64 offset = it->offset + it->headerSize;
        for (unsigned j = 0; j < k; ++j)
            offset += it->packetSizes[j];
        std::vector<Piece> &pieces = m_pieces[i];
        pieces.clear();
        pieces.push_back({ offset, it->packetSizes[k] });
        const auto next = [](const Page &p) {
            return p.firstPacket + unsigned(p.packetSizes.size()) - (p.lastPacketCompleted ? 0 : 1);
        };
        while (next(*it) <= i) {
            if (++it == m_pages.cend())
                return false;
            pieces.push_back({ it->offset + it->headerSize, it->packetSizes.front() });
        }
        m_starts[i].clear();
        m_sizes[i] = 0;
        for (const Piece &piece : pieces) {
            // A packet cut short by the end of the file is read short by the
            // library; such files are its own.
            if (piece.offset + piece.size > m_fileLength)
                return false;
            m_starts[i].push_back(m_sizes[i]);
            m_sizes[i] += piece.size;
        }
    }
    return computeProperties();
}

qint64 OggVorbisHeaders::packetSize(int packet) const
{
    return m_sizes[packet];
}

QByteArray OggVorbisHeaders::packetBytes(int packet, qint64 position, qint64 length) const
{
    QByteArray out;
    const std::vector<Piece> &pieces = m_pieces[packet];
    const std::vector<qint64> &starts = m_starts[packet];
    if (position < 0 || length <= 0 || position >= m_sizes[packet])
        return out;
    length = std::min(length, m_sizes[packet] - position);
    out.reserve(qsizetype(length));
    // The piece that holds `position`, then the following ones.
    std::size_t i
        = std::size_t(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin())
        - 1;
    for (; i < pieces.size() && out.size() < length; ++i) {
        const qint64 from = std::max<qint64>(position - starts[i], 0);
        const qint64 n = std::min(pieces[i].size - from, length - qint64(out.size()));
        if (n <= 0)
            continue;
        m_stream->seek(long(pieces[i].offset + from));
        const TagLib::ByteVector block = m_stream->readBlock(static_cast<unsigned long>(n));
        out.append(block.data(), qsizetype(block.size()));
        if (qint64(block.size()) != n)
            break;
    }
    return out;
}

// The tag library's Vorbis arithmetic: samples between the granule positions
// of the first and the last page at the identification header's sample rate
// give the length, rounded to milliseconds; the file's bytes other than the
// three header packets over that length give the bit rate, rounded to kbit/s;
// without a length the nominal bit rate of the header stands in.
bool OggVorbisHeaders::computeProperties()
{
    m_lengthMs = 0;
    m_bitrate = 0;
    const QByteArray id = packetBytes(0, 0, 28);
    if (m_sizes[0] < 28 || !id.startsWith(QByteArrayLiteral("\x01vorbis")))
        return true;
    const auto *b = reinterpret_cast<const uchar *>(id.constData());
    const int sampleRate = int(qFromLittleEndian<quint32>(b + 12));
    const int nominal = int(qFromLittleEndian<quint32>(b + 20));

    const qint64 lastOffset = lastPageOffset();
    Page last;
    if (lastOffset >= 0 && readPage(lastOffset, last)) {
        const qint64 start = m_pages.front().granule;
        const qint64 end = last.granule;
        if (start >= 0 && end >= 0 && sampleRate > 0 && end - start > 0) {
            const double length = double(end - start) * 1000.0 / sampleRate;
            const qint64 audioBytes = m_fileLength - m_sizes[0] - m_sizes[1] - m_sizes[2];
            const double lengthMs = length + 0.5;
            const double bitrate = double(audioBytes) * 8.0 / length + 0.5;
            // The library converts these to int without a check.
            constexpr double limit = double(std::numeric_limits<int>::max());
            if (!(lengthMs < limit) || !(bitrate < limit))
                return false;
            m_lengthMs = int(lengthMs);
            m_bitrate = int(bitrate);
        }
    }
    if (m_bitrate == 0 && nominal > 0)
        m_bitrate = int(nominal / 1000.0 + 0.5);
    return true;
}
