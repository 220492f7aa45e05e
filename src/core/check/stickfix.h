// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "checkprofile.h"
#include "stickcheck.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What a fix did: the problems it mended and those it could not, each with
// the reason in its detail.
struct FixOutcome
{
    QList<CheckProblem> fixed;
    QList<CheckProblem> failed;
    // Playlists that now stand under another name (old path, new path):
    // converted to another format, or renamed to a shorter name.
    QList<QPair<QString, QString>> movedPlaylists;
};

// Mends the problems of a check that have a safe fix, through the program's
// own operations: covers are reduced (and progressive JPEGs stored as
// baseline ones), ID3v2.4 tags rewritten as ID3v2.3, playlists rewritten in
// an allowed format, separator and encoding, over-long names shortened (and
// every playlist of the drive that names them rewritten), and the music of
// a folder put into name order in its directory. Every step leaves each
// file under its old or its new name, never neither.
class StickFix
{
public:
    // Applies the fixes of `rules` to the problems of `report`. The report's
    // root bounds the playlists that are rewritten after renames.
    // `separator` ('\\' or '/') is the one a playlist written anew takes
    // for its relative entries when the profile names none.
    static FixOutcome apply(const CheckReport &report, const CheckProfile &profile,
                            const QStringList &rules, QChar separator,
                            const CheckProgress &progress = {});

    // Rewrites the folder's directory so its entries come in name order
    // (folders first): on a FAT drive the player then plays them in that
    // order. A folder below the root moves its entries one by one into a new
    // folder beside it, which then takes the old folder's name; the root
    // moves them out into a folder of its own and back.
    static bool reorderFolder(const QString &folder, bool isRoot, QString *error);
    // Brings back what an interrupted reorder left in `parent`.
    static void recoverReorder(const QString &parent);

    static bool fixCovers(const QString &music, const CheckProfile &profile, QString *error);
    static bool fixId3Version(const QString &music, QString *error);
    // Rewrites a playlist in place with the profile's separator and
    // encoding; with `convertTo` it becomes a playlist of that format beside
    // the old one, which is then removed. `newPath` is where it ends up.
    // `separator` as for apply().
    static bool fixPlaylist(const QString &playlist, const CheckProfile &profile,
                            const QString &convertTo, QChar separator, QString *newPath,
                            QString *error);
    // A name that fits the profile's limits: the extension kept, the rest
    // cut; empty when no such name exists.
    static QString shortenedName(const QString &name, const CheckProfile &profile);
};
