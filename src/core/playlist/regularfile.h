// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a native path names an existing regular file (links followed).
// The playlist reader asks this once per entry, so each platform answers
// with its cheapest call.
bool isRegularFile(const QString &nativePath);
