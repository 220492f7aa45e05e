// SPDX-License-Identifier: GPL-3.0-or-later
#include "plsformat.h"

#include "playlistconstant.h"

QStringList PlsFormat::extensions() const
{
    return { QStringLiteral("pls") };
}

void PlsFormat::scan(QStringView text, const EntryFound &found) const
{
    static const QLatin1String file("file");
    forEachLine(text, [&](qsizetype at, QStringView line) {
        if (!line.startsWith(file, Qt::CaseInsensitive))
            return;
        qsizetype i = file.size();
        while (i < line.size() && line.at(i).isDigit())
            ++i;
        if (i == file.size() || i >= line.size() || line.at(i) != QLatin1Char('='))
            return;
        reportTrimmed(found, at + i + 1, line.mid(i + 1));
    });
}

QString PlsFormat::derivedTemplate(const QString &text, const QString &,
                                   const QList<PlaylistEntry> &entries,
                                   const MusicFactsReader &) const
{
    if (text.isEmpty())
        return QString();
    return QStringLiteral("[playlist]\n") + PlaylistConstant::STR_LOOP_BEGIN
        + QStringLiteral("\nFile[!Index]=") + pathTag(entries)
        + QStringLiteral("\nTitle[!Index]=[!Title]\nLength[!Index]=[!Lenght]")
        + PlaylistConstant::STR_LOOP_OVER + QStringLiteral("\nNumberOfEntries=[!Count]\nVersion=2");
}
