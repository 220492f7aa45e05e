// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Whether a native path names an existing regular file (links followed).
// The playlist reader asks this once per entry, so each platform answers
// with its cheapest call.
bool isRegularFile(const QString &nativePath);

// What the playlist editor shows of a file on disk, taken in one look.
struct RegularFileFacts
{
    qint64 size = 0;
    // Milliseconds since the epoch. The creation time is the birth time
    // where the file system keeps one, else the status change time.
    qint64 createdMs = 0;
    qint64 modifiedMs = 0;
};
// The facts of a native path that names an existing regular file (links
// followed); false, and `facts` untouched, for anything else.
bool regularFileFacts(const QString &nativePath, RegularFileFacts *facts);
