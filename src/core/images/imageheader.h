// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>

// The pixel size of a PNG, GIF or JPEG picture read from its header alone,
// without the image library: reading tags reports the size of every cover,
// and decoding (or even setting up Qt's image reader for) each one would
// cost more than reading the tags themselves.
//
// Only a header that is complete and well formed gives a size; for anything
// else (another format, a truncated or damaged header, a JPEG kind the image
// library's decoder does not take) the result is an invalid QSize and the
// caller asks the image library, so the answer is the same as the image
// library's in every case.
class ImageHeader
{
public:
    static QSize size(const QByteArray &data);

private:
    static QSize pngSize(const QByteArray &data);
    static QSize gifSize(const QByteArray &data);
    static QSize jpegSize(const QByteArray &data);
};
