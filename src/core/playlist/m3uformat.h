// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlistformat.h"

// m3u and m3u8: one entry per line; a line whose first non-blank character
// is "#" ("#EXTM3U", "#EXTINF:", any comment) is no entry. An extended file
// is rewritten with its header and the information text of its first
// #EXTINF line, generalised to the first music's tags.
class M3uFormat : public PlaylistFormat
{
public:
    QStringList extensions() const override;
    void scan(QStringView text, const EntryFound &found) const override;
    QString derivedTemplate(const QString &text, const QString &file,
                            const QList<PlaylistEntry> &entries,
                            const MusicFactsReader &reader) const override;
};
