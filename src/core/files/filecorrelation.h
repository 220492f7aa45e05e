// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainconstant.h"
#include "systemconstant.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Paths, file facts, text files, temporary files and number prefixes.
//
// Playlists refer to their music by full paths (with a drive) or by paths
// relative to the playlist's folder, with backslashes or slashes, in any
// letter case. The path operations are text functions: a path with a drive
// letter, a UNC prefix or backslashes is handled the same way on every
// platform. On top of that, a POSIX path ("/media/stick/a.mp3") is a full
// path whose "drive" is the mount point of its volume (VolumeRoots), and such
// paths are composed in their native slash form. Relative paths stay in the
// backslash form on every platform, because players read playlists that
// were made on Windows. Letter case is ignored wherever paths are compared.
//
// Everything that touches the file system makes the path native first
// (nativePath), so a playlist entry written with backslashes reaches the
// right file on Linux.
//
// Stateless; failures are reported by the result, a console line and, for
// the writers, the reason handed back to the caller.
class FileCorrelation
{
public:
    inline static const QString STR_PATH_SEPARATOR = QStringLiteral("/");
    // The backslash separator of the backslash form.
    inline static const QString &STR_BACKSLASH_SEPARATOR = SystemConstant::STR_PATH_SEPARATOR;
    // Encoding assumed when detection gives nothing.
    inline static const QString STR_TEXT_CODE = QStringLiteral("utf-8");
    // Encoding used for writing when neither the caller nor "TextCode" names one.
    inline static const QString &STR_DEFAULT_SAVE_CODE = MainConstant::STR_TEXT_CODE;
    inline static const QStringList units
        = { QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B") };
    inline static const QList<qint64> sizeLevels = { 1073741824, 1048576, 1024, 1 };
    inline static const QString STR_FILENAME_CHARS
        = QStringLiteral("0123456789_+-=@#$%&abcdefghijklmnopqrstuvwxyz");

    // ---- path forms ----

    // Mode 0: slash form, mode 1: backslash form. A separator is first put
    // after a drive colon that is directly followed by a name ("E:music").
    static QString standardPathSeparator(const QString &path, int mode = 0);
    // (drive part with a backslash, rest) at the first ":\" or ":/"; two empty
    // texts when there is none. A POSIX full path splits at its mount point.
    static QPair<QString, QString> splitDrivePath(const QString &path);
    // Drive letters ("E:"), UNC ("\\server", "//server") and POSIX ("/x").
    static bool isFullPath(const QString &path);
    // A drive alone ("E:", "e:/", a mount point) or the empty path.
    static bool isDrivePath(const QString &path);
    // `path` relative to the folder `base`, in backslash form; the path itself
    // when it lies on another drive or volume or is already relative.
    static QString getRelativePath(const QString &path, const QString &base);
    // getRelativePath of many paths against one base (a playlist's musics):
    // the base and the volume roots of the moment are worked out once, the
    // root of a folder once for all the files in it. Each answer is the one
    // getRelativePath gives. For one thread at a time.
    class RelativePaths
    {
    public:
        explicit RelativePaths(const QString &base);
        ~RelativePaths();
        RelativePaths(const RelativePaths &) = delete;
        RelativePaths &operator=(const RelativePaths &) = delete;
        QString of(const QString &path) const;

    private:
        struct Data;
        std::unique_ptr<Data> d;
    };
    // `path` made full against the folder `base` (backslash form; slash form
    // when the base is a POSIX path).
    static QString getFullPath(const QString &path, const QString &base);

    // ---- names, sizes, times ----

    // (name without extension, extension with its dot). An existing folder
    // has no extension; ".mp3" is all extension.
    static QPair<QString, QString> correct_OsPathSplitext(const QString &path);
    static QString getFileName(const QString &path);
    // letterCase 0 as written, 1 lower case, any other value upper case.
    static QString getFileExtension(const QString &path, int letterCase = 0);
    // Mode 0: autoFileSize text; 1: bytes; 2, 3, 4: KB, MB, GB rounded to
    // three decimals. With `unit` 1 the result is a text with its unit, else
    // a number. A folder gives the number 0.
    static QVariant getSize(const QString &path, int mode = 1, int unit = 1);
    static QString autoFileSize(qint64 size);
    // op 0 creation (status change time where the file system keeps no birth
    // time), 1 modification, 2 access. Mode 0: seconds since the epoch as a
    // double; 1 "yyyy-MM-dd", 2 "HH:mm:ss", 3 both, in local time.
    static QVariant getFileTime(const QString &path, int op, int mode);
    static bool isHiddenFile(const QString &path);

    // ---- text files ----

    static QString detectFileCode(const QString &path);
    // The whole text with LF line ends and no byte-order mark; an empty
    // `encoding` means "detect". Bytes that do not decode make it fall back to
    // UTF-8 without the invalid bytes (line ends then kept as they are).
    static QString readTextFile(const QString &path, const QString &encoding = QString());
    // Writes `text` with CR LF line ends in `encoding` (empty: the setting
    // "TextCode"; an .m3u8 file is always UTF-8). The text is encoded into a
    // temporary file in the same folder that replaces the old file only
    // once all of it is encoded, written and flushed (SafeFile), so on any
    // failure the old file stays byte for byte;
    // `error` then receives the reason (text the encoding cannot hold, a
    // full or read-only drive).
    static bool saveTextFile(const QString &path, const QString &text,
                             const QString &encoding = QString(), QString *error = nullptr);
    // The encoding a file that was read in `fileEncoding` (as detected) is
    // saved again in. `chosen` is the "TextCode" setting: a value other than
    // its default is the user's choice and holds; with the default the file
    // keeps its own encoding when it is one that can be chosen (a GBK list
    // stays GBK for the player that reads it). Plain ASCII, an unknown or
    // unoffered encoding, or no file at all give `chosen`.
    static QString resaveEncoding(const QString &fileEncoding, const QString &chosen);

    // ---- temporary files, number prefixes, copying ----

    // The folder temp/ in the program folder.
    static QString getTemporarilyFolder();
    // A new, not yet existing file name in temp/ with that extension.
    static QString getTemporarilyFilepath(const QString &extension);
    static void clearTemporarilyFiles();
    // "E:\lists\03 Pop.m3u" -> "E:\lists\Pop.m3u".
    static QString removePathPrefixesNumber(const QString &path);
    // The path with its old number prefix replaced by `number` and a space:
    // zero-padded to `width` digits when `fill`, else as is
    // ("E:\lists\Pop.m3u", 3, 2 -> "E:\lists\03 Pop.m3u"). Music files in
    // the editor and playlists on the tree are numbered through this one.
    static QString addPathPrefixesNumber(const QString &path, int number, int width,
                                         bool fill = true);
    // Copies content, time stamps and permission bits, creating the target's
    // folders; an existing target is replaced only once the copy is complete
    // and flushed (SafeFile). `error` receives the reason on failure.
    static bool copyFileWithDirs(const QString &source, const QString &target,
                                 QString *error = nullptr);

    // ---- platform path rules ----

    // A path starting with "/" not followed by "/" or "\".
    static bool isPosixFullPath(const QString &path);
    // The path without the slashes at its end; "/" stays "/".
    static QString withoutTrailingSlashes(QString path);
    // The form the file system takes: on Linux backslashes become slashes,
    // on Windows slashes become backslashes. Every file access uses it.
    static QString nativePath(const QString &path);
    // The volume root (mount point) holding a POSIX path; empty for others.
    static QString getVolumeRoot(const QString &path);
    // For a Windows full path ("E:\Music\a.mp3") and a POSIX base folder: the
    // same path on the base's volume ("/media/stick/Music/a.mp3"), which is
    // where a playlist written on Windows for this stick means. Empty when the
    // path has no drive letter or the base is not a POSIX path.
    static QString replaceDriveWithVolumeRoot(const QString &path, const QString &base);
};
