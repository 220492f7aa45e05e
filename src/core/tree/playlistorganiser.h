// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the drive tree's playlist commands do to files, without any widget:
// converting a playlist to another format, number prefixes and renaming a
// set of playlists. The tree commands and the command line both use it.
class PlaylistOrganiser
{
public:
    enum class ConvertResult { Ok, TargetExists, NoTemplate, WriteFailed };

    // One file of a batch rename and how it went.
    struct Rename
    {
        QString from;
        QString to;
        bool ok = false;
        QString error; // why it kept its old name
    };

    // The path with the file name's number prefix replaced by `number`,
    // zero-padded to the digits of `count`, and one space:
    // ("E:\l\03 Pop.m3u", 2, 12) -> "E:\l\02 Pop.m3u".
    static QString addPrefixesNumber(const QString &path, int number, int count);
    // Writes the entries of `playlist` through the stored template of
    // `extension` to `target`, relative entries against the target's folder
    // and the target's name without extension as the playlist name. The
    // playlist itself is not changed. `separator` ('\\' or '/') is the one
    // relative entries are written with. `error` receives the reason when
    // writing fails.
    static ConvertResult convertPlaylist(const QString &playlist, const QString &target,
                                         const QString &extension, QChar separator,
                                         QString *error = nullptr);
    // A name the user typed for a file in a folder: not empty, no folder
    // separators, not "." or "..".
    static bool isPlainFileName(const QString &name);

    // Renames the files of one batch. Every file goes to a free temporary
    // name first, so a target that is another file's current name does not
    // get in the way; a file whose target is taken by a file outside the
    // batch, or that cannot be renamed, keeps its old name. The others go on.
    //
    // The temporary names are short (".cantorel-rename-" and two numbers),
    // so a name close to the file system's limit still renames. Before the
    // first rename, a journal of the batch (".cantorel-renaming-*.journal",
    // one per folder) is written and flushed beside the files; it is removed
    // when the batch is done. A batch that was killed halfway is undone by
    // recoverRenames(), which the next batch, the folder analysis and the
    // start of the program call.
    static QList<Rename> renameAll(const QList<QPair<QString, QString>> &renames);
    // Gives every file an interrupted batch left under a temporary name in
    // `folder` its old name back (or its new one when the old name has been
    // taken since), also files named "NAME.renaming-K-N" by older versions.
    // A batch still running in another process is left alone. Gives the
    // number of files restored.
    static int recoverRenames(const QString &folder);
    // Whether a file name in a folder shows a batch rename left unfinished.
    static bool isRenameLeftover(QByteArrayView fileName);
    static bool isRenameLeftover(const QString &fileName);
    // Numbers the playlists 1.. in the order given.
    static QList<Rename> numberPlaylists(const QStringList &paths);
    // Removes their number prefixes; files without one are left out.
    static QList<Rename> unnumberPlaylists(const QStringList &paths);
};
