// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Small path and file helpers shared by the playlist reader and the template
// engine.
namespace PlaylistPaths {

// The path in the form the file system takes.
QString nativeOf(const QString &path);
// The file name with its extension, without folder (either separator).
QString baseName(const QString &path);
// The folder that holds `file`, made absolute first when it is relative.
QString folderOf(const QString &file);
// The extension of `file` in lower case, without the dot.
QString lowerExtension(const QString &file);
// An entry made full against the playlist's folder; `exists` tells whether
// it names an existing file (a Windows full path is also tried on the
// folder's volume, and given in that form when found there).
QString resolveEntry(const QString &entry, const QString &folder, bool *exists);
// Whether `path` names an existing regular file.
bool isExistingFile(const QString &path);
// Size in bytes; 0 for a file that does not exist.
qint64 fileSize(const QString &path);

} // namespace PlaylistPaths
