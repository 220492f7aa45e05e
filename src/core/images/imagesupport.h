// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>

// The image work the core needs for pictures in tags (the size of an encoded
// picture, re-encoding it in another format, shrinking it), done by Qt's image
// library. The core links Qt Core alone, so that programs which never touch
// an image (most calls of cantorel-cli) do not load Qt Gui and all it pulls
// in (X11, EGL, fonts). A program linked with the images library gets its
// operations before main(); any other program loads them from the
// "cantorel-images" module beside it the first time an image is handled.
class ImageSupport
{
public:
    enum EncodeResult { Encoded, Undecodable, AlphaToJpeg, UnsupportedFormat };

    struct Operations
    {
        // The size the image reader gives without decoding, else the size of
        // the decoded image; (0, 0) when the data does not decode.
        QSize (*size)(const QByteArray &data);
        // Decodes `data` and encodes it in `format` ("png", "jpg", ...). A
        // picture with transparency is refused for JPEG when asked.
        EncodeResult (*encode)(const QByteArray &data, const QByteArray &format,
                               bool refuseAlphaInJpeg, QByteArray &out);
        // Shrinks the picture to fit width x height (proportions kept, never
        // enlarged) and encodes it in `format`, or in PNG when that format
        // cannot be written (`png` is then true). False when `data` does not
        // decode.
        bool (*reduce)(const QByteArray &data, int width, int height, const QByteArray &format,
                       QByteArray &out, bool &png);
        // Encodes the picture as baseline (not progressive) JPEG: quality 90
        // first, 10 less at each try down to 40, then at 40 with its sides
        // 0.8 times as long at each try, twelve tries at most, until it
        // takes at most `maxBytes` (0 or less: the first try). `out` is the
        // last try, empty when JPEG cannot be written. Undecodable or Encoded.
        EncodeResult (*baselineJpeg)(const QByteArray &data, qint64 maxBytes, QByteArray &out);
    };

    // Called once, before main(), by the images library.
    static void install(const Operations *operations);
    // The installed operations, else those of the module; null (with one
    // warning) when the module cannot be loaded.
    static const Operations *operations();
};
