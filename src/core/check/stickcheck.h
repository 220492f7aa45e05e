// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "checkprofile.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// One thing on a drive that its player will not read as the user expects.
struct CheckProblem
{
    QString rule; // one of StickCheck's STR_RULE_ names
    QString path; // the file or folder (the root for drive-wide rules)
    QString detail; // what is wrong and what would fix it
    bool fixable = false;
};

// Where a drive's space goes, by kind.
struct SpaceUsage
{
    qint64 total = 0; // the volume
    qint64 free = 0;
    QMap<QString, qint64> musicByFormat; // lower-case extension -> bytes
    qint64 covers = 0; // embedded pictures and picture files
    qint64 playlists = 0;
    qint64 other = 0; // the rest of the used space
};

struct CheckReport
{
    QString root;
    QString profile;
    QString fileSystem; // as users name it ("FAT32", "exFAT", ...)
    QList<CheckProblem> problems;
    SpaceUsage space;
    int folders = 0;
    int files = 0;
    bool cancelled = false;
    QString error; // set when the check could not run at all

    int count(const QString &rule) const;
};

// Progress of a long check or fix: called now and then with what is done of
// how much; returning false cancels.
using CheckProgress = std::function<bool(int done, int total, const QString &message)>;

// Checks a drive (or a folder on it) against a player profile in one walk
// of its folders: the file system and size of the volume, folder depth and
// count, files per folder, name lengths, music and playlist formats, the
// separator and encoding of playlists, embedded covers, ID3 versions and
// the order of the music in each folder's directory. Stateless.
class StickCheck
{
public:
    inline static const QString STR_RULE_FILESYSTEM = QStringLiteral("filesystem");
    inline static const QString STR_RULE_CAPACITY = QStringLiteral("capacity");
    inline static const QString STR_RULE_DEPTH = QStringLiteral("depth");
    inline static const QString STR_RULE_FOLDERS = QStringLiteral("folders");
    inline static const QString STR_RULE_FILES_PER_FOLDER = QStringLiteral("files-per-folder");
    inline static const QString STR_RULE_NAME_LENGTH = QStringLiteral("name-length");
    inline static const QString STR_RULE_MUSIC_FORMAT = QStringLiteral("music-format");
    inline static const QString STR_RULE_PLAYLIST_FORMAT = QStringLiteral("playlist-format");
    inline static const QString STR_RULE_PLAYLIST_SEPARATOR = QStringLiteral("playlist-separator");
    inline static const QString STR_RULE_PLAYLIST_ENCODING = QStringLiteral("playlist-encoding");
    inline static const QString STR_RULE_COVER_SIZE = QStringLiteral("cover-size");
    inline static const QString STR_RULE_COVER_BYTES = QStringLiteral("cover-bytes");
    inline static const QString STR_RULE_PROGRESSIVE_JPEG = QStringLiteral("progressive-jpeg");
    inline static const QString STR_RULE_ID3_VERSION = QStringLiteral("id3-version");
    inline static const QString STR_RULE_DIRECTORY_ORDER = QStringLiteral("directory-order");

    // Every rule in the order the report groups them.
    static QStringList rules();
    // The rule's name for people ("目录顺序", ...).
    static QString ruleTitle(const QString &rule);
    // Whether the program can fix problems of the rule.
    static bool isFixable(const QString &rule);

    static CheckReport run(const QString &root, const CheckProfile &profile,
                           const CheckProgress &progress = {});

    // The file system of the volume holding `path`, as users name it.
    static QString fileSystemName(const QString &path);
    // Whether folders of this file system play in directory order (the FAT
    // family: there the directory order is the order entries were written).
    static bool keepsDirectoryOrder(const QString &fileSystem);
    // The name order music should have in a folder: the order a Windows
    // user sees in Explorer (letter case ignored, numbers as numbers).
    static bool nameLess(const QString &a, const QString &b);

    // The report as text for people, grouped by rule.
    static QString reportText(const CheckReport &report);
};
