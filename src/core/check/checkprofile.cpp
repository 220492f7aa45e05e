// SPDX-License-Identifier: GPL-3.0-or-later
#include "checkprofile.h"

#include "databasecorrelation.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonArray toArray(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

bool readList(const QJsonObject &o, const char *key, QStringList *out, QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isArray()) {
        *error = QStringLiteral("“%1”应为列表").arg(QLatin1String(key));
        return false;
    }
    out->clear();
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString()) {
            *error = QStringLiteral("“%1”应为文本列表").arg(QLatin1String(key));
            return false;
        }
        out->append(item.toString());
    }
    return true;
}

template<typename T> bool readNumber(const QJsonObject &o, const char *key, T *out, QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble() || v.toDouble() < 0) {
        *error = QStringLiteral("“%1”应为不小于 0 的数").arg(QLatin1String(key));
        return false;
    }
    *out = T(v.toDouble());
    return true;
}

bool readText(const QJsonObject &o, const char *key, QString *out, QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isString()) {
        *error = QStringLiteral("“%1”应为文本").arg(QLatin1String(key));
        return false;
    }
    *out = v.toString();
    return true;
}

bool readBool(const QJsonObject &o, const char *key, bool *out, QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isBool()) {
        *error = QStringLiteral("“%1”应为 true 或 false").arg(QLatin1String(key));
        return false;
    }
    *out = v.toBool();
    return true;
}

QStringList lower(const QStringList &list)
{
    QStringList out;
    for (const QString &s : list) {
        QString t = s.trimmed().toLower();
        if (t.startsWith(QLatin1Char('.')))
            t.remove(0, 1);
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

} // namespace

bool CheckProfile::operator==(const CheckProfile &o) const
{
    return toJson() == o.toJson();
}

QJsonObject CheckProfile::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("fileSystems"), toArray(fileSystems));
    o.insert(QStringLiteral("maxCapacityMiB"), double(maxCapacityMiB));
    o.insert(QStringLiteral("maxDepth"), maxDepth);
    o.insert(QStringLiteral("maxFolders"), maxFolders);
    o.insert(QStringLiteral("maxFilesPerFolder"), maxFilesPerFolder);
    o.insert(QStringLiteral("maxNameChars"), maxNameChars);
    o.insert(QStringLiteral("maxNameBytes"), maxNameBytes);
    o.insert(QStringLiteral("musicFormats"), toArray(musicFormats));
    o.insert(QStringLiteral("playlistFormats"), toArray(playlistFormats));
    o.insert(QStringLiteral("separator"), separator);
    o.insert(QStringLiteral("playlistEncoding"), playlistEncoding);
    o.insert(QStringLiteral("maxCoverPixels"), maxCoverPixels);
    o.insert(QStringLiteral("maxCoverBytes"), double(maxCoverBytes));
    o.insert(QStringLiteral("progressiveJpeg"), progressiveJpeg);
    o.insert(QStringLiteral("maxId3Version"), maxId3Version);
    o.insert(QStringLiteral("directoryOrder"), directoryOrder);
    return o;
}

bool CheckProfile::fromJson(const QJsonObject &o, CheckProfile *profile, QString *error)
{
    QString reason;
    CheckProfile p;
    const bool ok = readText(o, "name", &p.name, &reason)
        && readList(o, "fileSystems", &p.fileSystems, &reason)
        && readNumber(o, "maxCapacityMiB", &p.maxCapacityMiB, &reason)
        && readNumber(o, "maxDepth", &p.maxDepth, &reason)
        && readNumber(o, "maxFolders", &p.maxFolders, &reason)
        && readNumber(o, "maxFilesPerFolder", &p.maxFilesPerFolder, &reason)
        && readNumber(o, "maxNameChars", &p.maxNameChars, &reason)
        && readNumber(o, "maxNameBytes", &p.maxNameBytes, &reason)
        && readList(o, "musicFormats", &p.musicFormats, &reason)
        && readList(o, "playlistFormats", &p.playlistFormats, &reason)
        && readText(o, "separator", &p.separator, &reason)
        && readText(o, "playlistEncoding", &p.playlistEncoding, &reason)
        && readNumber(o, "maxCoverPixels", &p.maxCoverPixels, &reason)
        && readNumber(o, "maxCoverBytes", &p.maxCoverBytes, &reason)
        && readBool(o, "progressiveJpeg", &p.progressiveJpeg, &reason)
        && readNumber(o, "maxId3Version", &p.maxId3Version, &reason)
        && readBool(o, "directoryOrder", &p.directoryOrder, &reason);
    if (ok && p.name.trimmed().isEmpty())
        reason = QStringLiteral("配置没有名称");
    if (ok && !p.separator.isEmpty() && p.separator != QLatin1String("\\")
        && p.separator != QLatin1String("/"))
        reason = QStringLiteral("“separator”只能是 \\ 或 /");
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    p.name = p.name.trimmed();
    p.musicFormats = lower(p.musicFormats);
    p.playlistFormats = lower(p.playlistFormats);
    *profile = p;
    return true;
}

QList<CheckProfile> CheckProfiles::builtIn()
{
    // Car stereos: FAT32 sticks of up to 32 GB, 8 folder levels, 999
    // folders, 255 files a folder, short names in a code page, mp3/wma/aac,
    // m3u/wpl with backslashes in GBK, small baseline JPEG covers, ID3v2.3,
    // and play order from the directory.
    CheckProfile car;
    car.name = STR_CAR_STRICT;
    car.fileSystems = { QStringLiteral("FAT32") };
    car.maxCapacityMiB = 32 * 1024;
    car.maxDepth = 8;
    car.maxFolders = 999;
    car.maxFilesPerFolder = 255;
    car.maxNameChars = 64;
    car.maxNameBytes = 128;
    car.musicFormats = { QStringLiteral("mp3"), QStringLiteral("wma"), QStringLiteral("aac") };
    car.playlistFormats = { QStringLiteral("m3u"), QStringLiteral("wpl") };
    car.separator = QStringLiteral("\\");
    car.playlistEncoding = QStringLiteral("GBK");
    car.maxCoverPixels = 500;
    car.maxCoverBytes = 200 * 1024;
    car.progressiveJpeg = false;
    car.maxId3Version = 3;
    car.directoryOrder = true;

    // Portable players: larger FAT32 or exFAT cards, deeper trees, most
    // formats, UTF-8 playlists.
    CheckProfile portable;
    portable.name = STR_PORTABLE;
    portable.fileSystems = { QStringLiteral("FAT32"), QStringLiteral("exFAT") };
    portable.maxCapacityMiB = 512 * 1024;
    portable.maxDepth = 16;
    portable.maxFolders = 0;
    portable.maxFilesPerFolder = 2000;
    portable.maxNameChars = 255;
    portable.maxNameBytes = 0;
    portable.musicFormats = { QStringLiteral("mp3"), QStringLiteral("wma"),  QStringLiteral("aac"),
                              QStringLiteral("m4a"), QStringLiteral("flac"), QStringLiteral("ogg"),
                              QStringLiteral("wav"), QStringLiteral("ape") };
    portable.playlistFormats = { QStringLiteral("m3u"), QStringLiteral("m3u8"),
                                 QStringLiteral("pls"), QStringLiteral("wpl") };
    portable.maxCoverPixels = 1000;
    portable.maxCoverBytes = 1024 * 1024;
    portable.progressiveJpeg = true;
    portable.maxId3Version = 4;
    portable.directoryOrder = false;
    return { car, portable };
}

bool CheckProfiles::isBuiltIn(const QString &name)
{
    return name.trimmed() == STR_CAR_STRICT || name.trimmed() == STR_PORTABLE;
}

QList<CheckProfile> CheckProfiles::userProfiles()
{
    const QString stored = DataBaseCorrelation::getDatabSetup(STR_PROFILES_SETTING).toString();
    QList<CheckProfile> profiles;
    if (stored.isEmpty())
        return profiles;
    QString error;
    if (!importJson(stored.toUtf8(), &profiles, &error))
        qWarning().noquote() << "设备检查：保存的配置无法读取：" << error;
    QList<CheckProfile> usable;
    for (const CheckProfile &p : std::as_const(profiles)) {
        if (!isBuiltIn(p.name))
            usable.append(p);
    }
    return usable;
}

QList<CheckProfile> CheckProfiles::all()
{
    return builtIn() + userProfiles();
}

bool CheckProfiles::find(const QString &name, CheckProfile *profile)
{
    const QString wanted = name.trimmed().isEmpty() ? STR_CAR_STRICT : name.trimmed();
    for (const CheckProfile &p : all()) {
        if (p.name == wanted) {
            *profile = p;
            return true;
        }
    }
    return false;
}

bool CheckProfiles::save(const CheckProfile &profile, QString *error)
{
    if (profile.name.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("配置没有名称");
        return false;
    }
    if (isBuiltIn(profile.name)) {
        if (error)
            *error = QStringLiteral("“%1”是内置配置，不能修改").arg(profile.name);
        return false;
    }
    QList<CheckProfile> profiles = userProfiles();
    bool replaced = false;
    for (CheckProfile &p : profiles) {
        if (p.name == profile.name.trimmed()) {
            p = profile;
            replaced = true;
        }
    }
    if (!replaced)
        profiles.append(profile);
    DataBaseCorrelation::updateDbSetup(STR_PROFILES_SETTING,
                                       QString::fromUtf8(exportJson(profiles)));
    return true;
}

bool CheckProfiles::remove(const QString &name)
{
    QList<CheckProfile> profiles = userProfiles();
    const qsizetype before = profiles.size();
    profiles.removeIf([&](const CheckProfile &p) { return p.name == name; });
    if (profiles.size() == before)
        return false;
    DataBaseCorrelation::updateDbSetup(STR_PROFILES_SETTING,
                                       QString::fromUtf8(exportJson(profiles)));
    return true;
}

QByteArray CheckProfiles::exportJson(const QList<CheckProfile> &profiles)
{
    QJsonArray a;
    for (const CheckProfile &p : profiles)
        a.append(p.toJson());
    return QJsonDocument(a).toJson(QJsonDocument::Indented);
}

bool CheckProfiles::importJson(const QByteArray &json, QList<CheckProfile> *profiles,
                               QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        if (error)
            *error = QStringLiteral("不是 JSON 文本：") + parseError.errorString();
        return false;
    }
    QJsonArray items;
    if (doc.isObject())
        items.append(doc.object());
    else
        items = doc.array();
    QList<CheckProfile> read;
    for (const QJsonValue &v : std::as_const(items)) {
        CheckProfile p;
        if (!v.isObject()) {
            if (error)
                *error = QStringLiteral("列表中有不是配置的项");
            return false;
        }
        if (!CheckProfile::fromJson(v.toObject(), &p, error))
            return false;
        read.append(p);
    }
    *profiles = read;
    return true;
}
