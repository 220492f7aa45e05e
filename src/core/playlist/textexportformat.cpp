// SPDX-License-Identifier: GPL-3.0-or-later
#include "textexportformat.h"

QStringList TextExportFormat::extensions() const
{
    return { QStringLiteral("txt"), QStringLiteral("xls") };
}

void TextExportFormat::scan(QStringView, const EntryFound &) const { }

QString TextExportFormat::derivedTemplate(const QString &text, const QString &,
                                          const QList<PlaylistEntry> &,
                                          const MusicFactsReader &) const
{
    return text;
}
