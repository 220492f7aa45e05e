// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediaprobe.h"

#include <QFile>

namespace {

// No tag area larger than this is read; such a file is reported without
// its pictures rather than read whole into memory.
constexpr qint64 kMaxTagBytes = 64 * 1024 * 1024;

quint32 big32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint32 big24(const uchar *p)
{
    return quint32(p[0]) << 16 | quint32(p[1]) << 8 | quint32(p[2]);
}

quint32 syncsafe(const uchar *p)
{
    return quint32(p[0] & 0x7f) << 21 | quint32(p[1] & 0x7f) << 14 | quint32(p[2] & 0x7f) << 7
        | quint32(p[3] & 0x7f);
}

// The offset just after a text ended by a zero of the given encoding (ID3
// encodings 1 and 2 are UTF-16, ended by two zero bytes on an even offset).
qsizetype skipText(const QByteArray &data, qsizetype at, int encoding)
{
    if (encoding == 1 || encoding == 2) {
        for (qsizetype i = at; i + 1 < data.size(); i += 2) {
            if (data[i] == 0 && data[i + 1] == 0)
                return i + 2;
        }
        return -1;
    }
    const qsizetype zero = data.indexOf('\0', at);
    return zero < 0 ? -1 : zero + 1;
}

PictureFacts pictureFrom(const QString &mime, const QByteArray &data, qsizetype at)
{
    PictureFacts facts = MediaProbe::imageFacts(data.mid(at, 64 * 1024));
    facts.mime = mime;
    facts.bytes = data.size() - at;
    return facts;
}

void probeId3(QFile &file, MediaFacts &facts)
{
    const QByteArray header = file.read(10);
    if (header.size() < 10 || !header.startsWith("ID3"))
        return;
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    const int major = h[3];
    if (major < 2 || major > 4)
        return;
    facts.id3Major = major;
    const quint32 size = syncsafe(h + 6);
    const bool unsynchronised = (h[5] & 0x80) != 0;
    const bool extended = (h[5] & 0x40) != 0;
    if (size > kMaxTagBytes || unsynchronised)
        return; // pictures of such tags are not looked at
    const QByteArray tag = file.read(size);
    const auto *t = reinterpret_cast<const uchar *>(tag.constData());
    qsizetype at = 0;
    if (extended && major >= 3 && tag.size() >= 4)
        at = major == 4 ? qsizetype(syncsafe(t)) : qsizetype(big32(t)) + 4;
    const int idLength = major == 2 ? 3 : 4;
    const int headerLength = major == 2 ? 6 : 10;
    while (at + headerLength <= tag.size()) {
        if (t[at] == 0)
            break; // padding
        const QByteArray id = tag.mid(at, idLength);
        quint32 frameSize = 0;
        int flags = 0;
        if (major == 2)
            frameSize = big24(t + at + 3);
        else if (major == 3)
            frameSize = big32(t + at + 4);
        else
            frameSize = syncsafe(t + at + 4);
        if (major >= 3)
            flags = t[at + 9];
        const qsizetype body = at + headerLength;
        if (frameSize == 0 || body + qsizetype(frameSize) > tag.size())
            break;
        const bool picture = (major == 2 && id == "PIC") || (major > 2 && id == "APIC");
        // Compressed, encrypted or unsynchronised frames are left out.
        const bool plain = major == 2 || (major == 3 && (flags & 0xc0) == 0)
            || (major == 4 && (flags & 0x0e) == 0);
        if (picture && plain) {
            QByteArray frame = tag.mid(body, frameSize);
            if (major == 4 && (flags & 0x01) && frame.size() >= 4)
                frame.remove(0, 4); // data length indicator
            if (frame.size() > 2) {
                const int encoding = uchar(frame[0]);
                QString mime;
                qsizetype p = 1;
                if (major == 2) {
                    const QByteArray format = frame.mid(1, 3).toLower();
                    mime = format == "png" ? QStringLiteral("image/png")
                                           : QStringLiteral("image/jpeg");
                    p = 4;
                } else {
                    const qsizetype end = frame.indexOf('\0', 1);
                    if (end < 0) {
                        at = body + frameSize;
                        continue;
                    }
                    mime = QString::fromLatin1(frame.mid(1, end - 1)).toLower();
                    p = end + 1;
                }
                p += 1; // picture type
                p = skipText(frame, p, encoding);
                if (p > 0 && p < frame.size())
                    facts.pictures.append(pictureFrom(mime, frame, p));
            }
        }
        at = body + frameSize;
    }
}

void probeFlac(QFile &file, MediaFacts &facts)
{
    if (file.read(4) != "fLaC")
        return;
    for (;;) {
        const QByteArray header = file.read(4);
        if (header.size() < 4)
            return;
        const auto *h = reinterpret_cast<const uchar *>(header.constData());
        const bool last = (h[0] & 0x80) != 0;
        const int type = h[0] & 0x7f;
        const quint32 length = big24(h + 1);
        if (type == 6 && length <= kMaxTagBytes) {
            const QByteArray block = file.read(length);
            const auto *b = reinterpret_cast<const uchar *>(block.constData());
            qsizetype at = 4;
            if (block.size() >= 8) {
                const quint32 mimeLength = big32(b + at);
                at += 4;
                const QString mime = QString::fromLatin1(block.mid(at, mimeLength)).toLower();
                at += mimeLength;
                if (at + 4 <= block.size()) {
                    const quint32 descLength = big32(b + at);
                    at += 4 + descLength + 16;
                    if (at + 4 <= block.size()) {
                        at += 4; // data length
                        if (at < block.size())
                            facts.pictures.append(pictureFrom(mime, block, at));
                    }
                }
            }
        } else if (!file.seek(file.pos() + length)) {
            return;
        }
        if (last || type == 127)
            return;
    }
}

} // namespace

PictureFacts MediaProbe::imageFacts(const QByteArray &data)
{
    PictureFacts facts;
    const auto *d = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    if (n >= 24 && data.startsWith("\x89PNG\r\n\x1a\n")) {
        facts.width = int(big32(d + 16));
        facts.height = int(big32(d + 20));
        return facts;
    }
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8)
        return facts;
    qsizetype at = 2;
    while (at + 4 <= n) {
        if (d[at] != 0xff) {
            ++at;
            continue;
        }
        const uchar marker = d[at + 1];
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const int length = int(d[at + 2]) << 8 | d[at + 3];
        // Start of frame: every SOF marker but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
            && marker != 0xcc) {
            if (at + 9 <= n) {
                facts.height = int(d[at + 5]) << 8 | d[at + 6];
                facts.width = int(d[at + 7]) << 8 | d[at + 8];
            }
            facts.progressive
                = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            return facts;
        }
        if (marker == 0xd9 || marker == 0xda)
            return facts; // end of image or start of scan before any frame
        at += 2 + length;
    }
    return facts;
}

MediaFacts MediaProbe::probe(const QString &path, const QString &extension)
{
    MediaFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return facts;
    facts.readable = true;
    facts.fileBytes = file.size();
    if (extension == QLatin1String("mp3"))
        probeId3(file, facts);
    else if (extension == QLatin1String("flac"))
        probeFlac(file, facts);
    return facts;
}
