// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlistformat.h"

// pls: every line "File" + digits + "=", in any letter case and in file
// order; the number after "File" is not used. Rewritten with the fixed pls
// layout.
class PlsFormat : public PlaylistFormat
{
public:
    QStringList extensions() const override;
    void scan(QStringView text, const EntryFound &found) const override;
    QString derivedTemplate(const QString &text, const QString &file,
                            const QList<PlaylistEntry> &entries,
                            const MusicFactsReader &reader) const override;
};
