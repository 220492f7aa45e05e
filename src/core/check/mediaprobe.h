// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a player meets first in a music file, read from the file's header
// blocks without a tag library: the ID3v2 version of an mp3 and the
// embedded pictures of mp3 (APIC/PIC frames) and FLAC (PICTURE blocks) with
// their size in bytes and pixels and whether a JPEG is progressive. Only the
// tag area is read, never the audio. Safe on any thread.
struct PictureFacts
{
    QString mime;
    qint64 bytes = 0;
    int width = 0; // from the image data itself; 0 when it cannot be read
    int height = 0;
    bool progressive = false; // a progressive (SOF2) JPEG
};

struct MediaFacts
{
    bool readable = false;
    qint64 fileBytes = 0;
    int id3Major = 0; // 2, 3 or 4; 0 without an ID3v2 tag
    QList<PictureFacts> pictures;
};

class MediaProbe
{
public:
    // `extension` lower case without the dot; formats other than mp3 and
    // flac give the file's size alone.
    static MediaFacts probe(const QString &path, const QString &extension);
    // Width, height and progressiveness of JPEG or PNG bytes (the first
    // bytes of an image are enough).
    static PictureFacts imageFacts(const QByteArray &data);
};
