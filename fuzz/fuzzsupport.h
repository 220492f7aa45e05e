// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared set-up of the fuzz targets: a Qt application object, a temporary
// program folder with its own system.db (the readers look up settings), and
// a message handler that drops console lines, which would otherwise cost
// more time than the code under test.
namespace FuzzSupport {

// Creates the application object and the program folder once per process.
void init();
// A scratch folder inside the temporary program folder.
QString scratchDir();
// Writes `bytes` to `name` in the scratch folder and returns the full path.
QString writeScratch(const QString &name, const QByteArray &bytes);
// The input as a byte array (a deep copy: the fuzzer owns the buffer).
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzSupport
