// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Encoding detection, strict decoding and strict encoding of text.
//
// Detection asks uchardet; conversions go through ICU converters whose error
// callbacks stop at the first byte sequence that is not valid in the encoding
// (decoding) or the first character the encoding cannot hold (encoding), so a
// caller learns about the problem instead of getting replacement characters.
// Encoding names are the usual ones, in any letter case ("UTF-8", "gbk",
// "BIG5", "UTF-16", "WINDOWS-1252", ...).
//
// "UTF-16" without an order suffix is read by its byte-order mark (little
// endian when there is none) and written as a little-endian byte-order mark
// followed by little-endian code units, the form Windows programs expect.
class TextCodec
{
public:
    // The detector's best guess for `bytes`; empty when it has none.
    static QString detect(const QByteArray &bytes);

    // `bytes` decoded with `encoding`. `ok` becomes false (and the result is
    // empty) when a byte sequence is invalid or truncated or the encoding is
    // unknown. A byte-order mark is left in the text.
    static QString decode(const QByteArray &bytes, const QString &encoding, bool *ok);

    // `text` encoded with `encoding`. `ok` becomes false (and the result is
    // empty) when a character cannot be encoded (lone surrogates included) or
    // the encoding is unknown.
    static QByteArray encode(const QString &text, const QString &encoding, bool *ok);

    // The same as encode() of `text` with every line feed not already
    // preceded by a carriage return made CR LF, in one pass for UTF-8 and
    // GBK (the encodings whole playlists are saved in).
    static QByteArray encodeCrLf(const QString &text, const QString &encoding, bool *ok);
    // The same bytes handed to `sink` piece by piece (one piece for the
    // encodings without a one-pass encoder). False when a character cannot
    // be encoded or `sink` gave false; the pieces handed over until then
    // are no valid text.
    static bool encodeCrLf(const QString &text, const QString &encoding,
                           const std::function<bool(const QByteArray &)> &sink);

    // `bytes` as UTF-8, leaving out every byte that is not part of a valid
    // sequence. Never fails.
    static QString decodeUtf8Lenient(const QByteArray &bytes);

    // Whether ICU knows a converter of that name.
    static bool isKnownEncoding(const QString &encoding);
};
