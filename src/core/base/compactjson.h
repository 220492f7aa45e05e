// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

// Compact JSON text appended straight to bytes, byte for byte as
// QJsonDocument::toJson(QJsonDocument::Compact) writes the same values, for
// output of many records where building QJsonObjects first would cost more
// than the work behind them. Keys are the caller's: QJsonObject writes them
// in sorted order, so a caller that must match it writes them so.
namespace CompactJson {
// A string in quotes: '"' and '\' escaped, control characters as \b, \f,
// \n, \r, \t or \u00XX, text as UTF-8, a lone surrogate as \uXXXX.
void appendString(QByteArray &out, QStringView text);
// A double in its shortest form that reads back as the same double; "null"
// for an infinity or NaN.
void appendDouble(QByteArray &out, double value);
void appendInteger(QByteArray &out, qint64 value);
} // namespace CompactJson
