// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The drive tree's commands on the command line. `analyse` is a group of
// its own; the playlist group hands its convert, number and unnumber
// commands here. Each gets the words after the group name.
namespace cmdtree {

int playlistConvert(const QStringList &words);
int playlistNumber(const QStringList &words);
int playlistUnnumber(const QStringList &words);

} // namespace cmdtree
