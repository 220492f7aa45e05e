// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicinfo.h"

#include "musicinfocache.h"
#include "othermethods.h"
#include "tagformats.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>

namespace {
// Which tag blocks a file lacks is normal for most files and said on every
// read: a debug line, shown only when asked for
// (QT_LOGGING_RULES="cantorel.tags.debug=true").
Q_LOGGING_CATEGORY(tagBlocks, "cantorel.tags", QtInfoMsg)
} // namespace

musicInfo::musicInfo(const QString &musicPath)
    : path(musicPath)
{
}

MusicObject musicInfo::openMusic(int mode)
{
    // The extension after the last dot of the file name, in lower case.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    musicExtension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    std::unique_ptr<MusicFile> file = MusicFile::open(path, musicExtension);
    if (!file)
        return MusicObject();
    if (mode == 0 && TagConstant::STRS_SUPPORT_APEV2_MUSIC.contains(musicExtension)) {
        // One parse of the file answers both questions.
        hasId3 = file->hasId3();
        hasApeV2 = file->hasApeV2();
        if (!hasId3)
            qCDebug(tagBlocks).noquote() << "无 id3 信息" << path;
        if (!hasApeV2)
            qCDebug(tagBlocks).noquote() << "无 APEv2 信息" << path;
        if (hasApeV2 && !hasId3)
            return MusicObject(TagFormats::operations()->tagOnlyView(std::move(file)));
        if (!hasApeV2 && !hasId3)
            return MusicObject();
    }
    return MusicObject(std::move(file));
}

MusicObject musicInfo::objectOr(const MusicObject &music, int mode)
{
    return music ? music : openMusic(mode);
}

QString musicInfo::getMusic_title(const MusicObject &music)
{
    return getMusic_info(1, music);
}
QString musicInfo::getMusic_artist(const MusicObject &music)
{
    return getMusic_info(2, music);
}
QString musicInfo::getMusic_album(const MusicObject &music)
{
    return getMusic_info(3, music);
}
QString musicInfo::getMusic_year(const MusicObject &music)
{
    return getMusic_info(4, music);
}
QString musicInfo::getMusic_gener(const MusicObject &music)
{
    return getMusic_info(5, music);
}

QString musicInfo::getMusic_info(int index, const MusicObject &music)
{
    if (index < 1 || index > 5)
        return QString();
    const MusicObject m = objectOr(music, 0);
    return m ? m->field(index) : QString();
}

void musicInfo::writeMusic_title(const MusicObject &music, const QString &text)
{
    writeMusic_info(music, 1, text);
}
void musicInfo::writeMusic_artist(const MusicObject &music, const QString &text)
{
    writeMusic_info(music, 2, text);
}
void musicInfo::writeMusic_album(const MusicObject &music, const QString &text)
{
    writeMusic_info(music, 3, text);
}
void musicInfo::writeMusic_year(const MusicObject &music, const QString &text)
{
    writeMusic_info(music, 4, text);
}
void musicInfo::writeMusic_gener(const MusicObject &music, const QString &text)
{
    writeMusic_info(music, 5, text);
}

void musicInfo::writeMusic_info(const MusicObject &music, int index, const QString &text)
{
    if (music && index >= 1 && index <= 5)
        music->setField(index, text);
}

bool musicInfo::saveMusicInfo(const MusicObject &music)
{
    if (!music) {
        qWarning().noquote() << "保存音乐信息：文件未打开：" << path;
        m_saveError = QCoreApplication::translate("musicInfo", "无法打开音乐文件");
        return false;
    }
    // Invalidated whatever the outcome: a file system with a coarse clock
    // may not show the change.
    const bool saved = music->save();
    m_saveError = saved ? QString() : music->errorString();
    MusicInfoCache::invalidate(path);
    return saved;
}

QVariant musicInfo::getMusicLenght(int mode, const MusicObject &music, int ms)
{
    // A tag-only view keeps the plain object of its file, which is exactly
    // what reopening in mode 1 would give; other objects are reopened.
    MusicObject m = music;
    if (m && m->length() <= 0)
        m = m->plainObject();
    if (!m || m->length() <= 0)
        m = openMusic(1);
    if (!m)
        return mode == 2 ? QVariant(0.0) : QVariant(QString());
    const double seconds = m->length();
    if (mode == 2)
        return ms == 0 ? QVariant(int(seconds)) : QVariant(seconds);
    return OtherMethods::convertDuration(seconds, mode, ms);
}

QString musicInfo::getMusicBitrate(const MusicObject &music)
{
    MusicObject m = music;
    if (m && m->bitrate() <= 0)
        m = m->plainObject();
    if (!m || m->bitrate() <= 0)
        m = openMusic(1);
    if (!m)
        return QString();
    return bitrateText(m->bitrate());
}

QString musicInfo::bitrateText(long long bitsPerSecond)
{
    // nearbyint rounds halves to the even number in the default mode.
    return QString::number(static_cast<long long>(std::nearbyint(bitsPerSecond / 1000.0)))
        + QStringLiteral(" KB");
}

MusicPictureList musicInfo::getMusic_pictures(const MusicObject &music)
{
    const MusicObject m = objectOr(music, 0);
    MusicPictureList list;
    if (!m)
        return list;
    if (!m->pictures(list)) {
        qWarning().noquote() << "读取音乐图片：无法读取标签：" << path;
        list.clear();
    }
    sortPicture(list);
    return list;
}

bool musicInfo::writeMusic_pictures(const MusicPictureList &pictures, const MusicObject &music)
{
    // Written through a plain open, so field changes pending on that object
    // are saved in the same write.
    MusicObject m = music;
    if (!m || m->bitrate() <= 0)
        m = openMusic(1);
    if (!m) {
        qWarning().noquote() << "保存音乐图片：无法打开：" << path;
        m_saveError = QCoreApplication::translate("musicInfo", "无法打开音乐文件");
        return false;
    }
    if (!m->setPictures(pictures)) {
        m_saveError = m->hasTagBlock()
            ? QCoreApplication::translate("musicInfo", "这种格式不能保存这些图片")
            : QCoreApplication::translate("musicInfo", "文件没有标签，不能保存图片");
        return false;
    }
    const bool saved = m->save();
    m_saveError = saved ? QString() : m->errorString();
    MusicInfoCache::invalidate(path);
    return saved;
}
