// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlistformat.h"

// wpl: the quoted src value of every "<media" element whose name is followed
// by spaces and "src=" on one line. Values are XML text: character
// references are decoded on reading and written escaped. A rewritten file
// keeps everything outside its seq element, with the title and the
// ItemCount and TotalDuration metas generalised, and its own indentation.
class WplFormat : public PlaylistFormat
{
public:
    QStringList extensions() const override;
    void scan(QStringView text, const EntryFound &found) const override;
    QString derivedTemplate(const QString &text, const QString &file,
                            const QList<PlaylistEntry> &entries,
                            const MusicFactsReader &reader) const override;
    QString decodeEntry(QStringView raw) const override;
    bool decodesEntries() const override { return true; }
    QString encodeEntry(const QString &path) const override;
    PlaylistWriting writing() const override;
};
