// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a lyrics file whose encoding is not known: UTF-8 or UTF-16
// with a byte-order mark, plain UTF-8, or what the encoding detector names
// (legacy Chinese files are often GBK or Big5), with GB18030 as the last try.
// Every decoding is strict, so a wrong guess is refused instead of giving
// garbled text.
class LyricsFileText
{
public:
    // Nothing when no encoding reads the bytes; `encoding` gets the name used.
    static std::optional<QString> decode(const QByteArray &bytes, QString *encoding = nullptr);
    // Decodes with the named ICU converter; nothing on any invalid sequence.
    static std::optional<QString> decodeStrict(const QByteArray &bytes, const char *codec);
};
