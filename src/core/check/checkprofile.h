// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// What a player can read: the limits a drive is checked against. A limit of
// 0 (or an empty list or text) means "no limit". File-system names are the
// ones users know ("FAT32", "exFAT", "NTFS", "ext4"); formats are lower-case
// extensions without the dot.
struct CheckProfile
{
    QString name;
    QStringList fileSystems;
    qint64 maxCapacityMiB = 0; // the volume's size
    int maxDepth = 0; // folder levels below the root
    int maxFolders = 0; // folders on the drive, the root not counted
    int maxFilesPerFolder = 0;
    int maxNameChars = 0; // a file or folder name, in UTF-16 units as FAT keeps them
    int maxNameBytes = 0; // the same name in `playlistEncoding` (UTF-8 when empty)
    QStringList musicFormats;
    QStringList playlistFormats;
    QString separator; // "\\" or "/" inside playlist entries; empty: either
    QString playlistEncoding; // "GBK", "UTF-8", ...; empty: any
    int maxCoverPixels = 0; // the longer side of an embedded picture
    qint64 maxCoverBytes = 0;
    bool progressiveJpeg = true; // whether progressive JPEG pictures are shown
    int maxId3Version = 0; // 3 for players that read ID3v2.3 and not v2.4
    bool directoryOrder = false; // plays in directory order, not name order

    bool operator==(const CheckProfile &o) const;

    QJsonObject toJson() const;
    // Unknown keys are ignored; missing ones keep their defaults. False (with
    // the reason) when the object is no profile (no name, wrong types).
    static bool fromJson(const QJsonObject &object, CheckProfile *profile, QString *error);
};

// The built-in profiles and the ones users added, which live in the setting
// "CheckProfiles" as a JSON array. Built-in names cannot be taken by a user
// profile.
class CheckProfiles
{
public:
    inline static const QString STR_PROFILES_SETTING = QStringLiteral("CheckProfiles");
    inline static const QString STR_CAR_STRICT = QStringLiteral("车载（严格）");
    inline static const QString STR_PORTABLE = QStringLiteral("便携播放器");

    static QList<CheckProfile> builtIn();
    static bool isBuiltIn(const QString &name);
    // Built-in first, then the users' own, in the order they were added.
    static QList<CheckProfile> all();
    static QList<CheckProfile> userProfiles();
    // Empty name: the strict car profile. False when no profile has the name.
    static bool find(const QString &name, CheckProfile *profile);
    // Adds or replaces a user profile; false (with the reason) for a
    // built-in name or an empty one.
    static bool save(const CheckProfile &profile, QString *error);
    static bool remove(const QString &name);

    // A JSON document of one profile or an array of them, for sharing.
    static QByteArray exportJson(const QList<CheckProfile> &profiles);
    // Reads what exportJson wrote (one profile or an array); false with the
    // reason when the text is no such document.
    static bool importJson(const QByteArray &json, QList<CheckProfile> *profiles, QString *error);
};
