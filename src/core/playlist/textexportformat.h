// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlistformat.h"

// The text exports (txt, xls): free text made from a template, with no
// entries to read back; such a file is its own template.
class TextExportFormat : public PlaylistFormat
{
public:
    QStringList extensions() const override;
    bool hasEntries() const override { return false; }
    void scan(QStringView text, const EntryFound &found) const override;
    QString derivedTemplate(const QString &text, const QString &file,
                            const QList<PlaylistEntry> &entries,
                            const MusicFactsReader &reader) const override;
};
