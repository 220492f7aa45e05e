// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Text to bytes and back in the legacy encodings labels and tool output use
// (GB2312, GBK, GB18030, BIG5 and the UTF forms), through ICU's converters.
class LabelBytes
{
public:
    // The bytes of `text` in `encoding`. Fails (ok false, empty result) when
    // the encoding is unknown or a character has no bytes in it: a label must
    // never be written with replacement characters.
    static QByteArray encode(const QString &text, const QString &encoding, bool *ok);
    // `bytes` decoded with `encoding`, undecodable bytes replaced.
    static QString decode(const QByteArray &bytes, const QString &encoding);
    // A label read from a disk, whose encoding is not recorded anywhere:
    // UTF-8 when the bytes are valid UTF-8, else GB18030 (which reads the
    // GB2312 and GBK labels Chinese Windows writes).
    static QString decodeLabel(const QByteArray &bytes);
};
