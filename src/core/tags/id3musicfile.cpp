// SPDX-License-Identifier: GPL-3.0-or-later
// ID3v2 support for MP3 (with ID3v1 and APEv2 beside it) and WAV (the ID3
// chunk of the RIFF file).
#include "musicformats.h"
#include "musicinfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

using namespace TagLib;

namespace MusicFormats {

TagLib::String toTagLib(const QString &text)
{
    return TagLib::String(text.toUtf8().toStdString(), TagLib::String::UTF8);
}

QString fromTagLib(const TagLib::String &text)
{
    return QString::fromStdString(text.to8Bit(true));
}

QString joinValues(const TagLib::StringList &values)
{
    QStringList parts;
    for (const TagLib::String &v : values)
        parts << fromTagLib(v);
    return parts.join(QLatin1Char('/'));
}

bool checkWritable(const QString &path, QString *why)
{
    const auto refuse = [&](const QString &reason) {
        qWarning().noquote() << "保存音乐信息：" + reason + "：" << path;
        if (why)
            *why = reason;
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return refuse(QCoreApplication::translate("MusicFile", "文件已不存在"));
    // A file marked read-only is not written, also by a user whom the
    // system would let through (the read-only attribute of FAT sticks
    // shows as missing write bits).
    if (!info.isWritable() || !info.permission(QFileDevice::WriteOwner))
        return refuse(QCoreApplication::translate("MusicFile", "文件只读"));
    return true;
}

bool finishSave(MusicWriteStream &stream, bool saved, const QString &path, QString *why)
{
    if (!saved) {
        // The tag library refused before anything reached the file.
        stream.discard();
        *why = QCoreApplication::translate("MusicFile", "标签库无法写入这个文件的标签");
        qWarning().noquote() << "保存音乐信息：写入失败：" << path;
        return false;
    }
    if (!stream.commit()) {
        *why = stream.errorString();
        qWarning().noquote() << "保存音乐信息：写入失败：" << *why << "：" << path;
        return false;
    }
    why->clear();
    return true;
}

namespace {

class Id3MusicFile : public MusicFile
{
public:
    Id3MusicFile(const QString &path, const TagKeyRow &row)
        : MusicFile(row)
        , m_path(path)
        , m_stream(path)
    {
        if (row.extension == QLatin1String("wav")) {
            m_wav = new RIFF::WAV::File(&m_stream);
            m_file.reset(m_wav);
            m_hadV2 = m_wav->isValid() && m_wav->hasID3v2Tag();
        } else {
            m_mpeg = new MPEG::File(&m_stream, ID3v2::FrameFactory::instance());
            m_file.reset(m_mpeg);
            if (m_mpeg->isValid()) {
                m_hadV2 = m_mpeg->hasID3v2Tag();
                m_hadV1 = m_mpeg->hasID3v1Tag();
                m_hadApe = m_mpeg->hasAPETag();
            }
        }
    }

    // An MPEG file counts only when an audio frame was found in it.
    bool isValid() const
    {
        return m_file->isValid() && (!m_mpeg || m_mpeg->firstFrameOffset() >= 0);
    }
    bool hasId3() const override { return m_hadV2 || m_hadV1; }
    bool hasApeV2() const override { return m_hadApe; }
    bool hasTagBlock() const override { return m_hadV2 || m_hadV1; }
    MPEG::File *mpeg() const { return m_mpeg; }

    QString field(int index) const override
    {
        const ID3v2::Tag *tag = v2();
        if (!tag) {
            if (!m_hadV1)
                return QString();
            const ID3v1::Tag *t = m_mpeg->ID3v1Tag();
            switch (index) {
            case 1:
                return fromTagLib(t->title());
            case 2:
                return fromTagLib(t->artist());
            case 3:
                return fromTagLib(t->album());
            case 4:
                return t->year() ? QString::number(t->year()) : QString();
            default:
                return fromTagLib(t->genre());
            }
        }
        const ID3v2::FrameList frames
            = tag->frameList(ByteVector(m_row.keys[index - 1].toLatin1().constData()));
        if (frames.isEmpty())
            return QString();
        const auto *text = dynamic_cast<const ID3v2::TextIdentificationFrame *>(frames.front());
        if (!text)
            return fromTagLib(frames.front()->toString());
        const StringList values = text->fieldList();
        if (values.isEmpty())
            return QString();
        // MP3: the first value, unless it is a single character.
        if (m_mpeg && values.front().size() > 1)
            return fromTagLib(values.front());
        return joinValues(values);
    }

    void setField(int index, const QString &text) override
    {
        ID3v2::Tag *tag = writableV2();
        if (!tag)
            return;
        const ByteVector id(m_row.keys[index - 1].toLatin1().constData());
        tag->removeFrames(id);
        auto *frame = new ID3v2::TextIdentificationFrame(id, String::UTF8);
        frame->setText(toTagLib(text));
        tag->addFrame(frame);
    }

    bool pictures(MusicPictureList &out) const override
    {
        out.clear();
        if (!hasTagBlock())
            return false;
        if (const ID3v2::Tag *tag = v2()) {
            for (const ID3v2::Frame *f : tag->frameList("APIC")) {
                if (const auto *apic = dynamic_cast<const ID3v2::AttachedPictureFrame *>(f))
                    out.append(musicInfo::APIC_to_picture(*apic));
            }
        }
        return true;
    }

    bool setPictures(const MusicPictureList &list) override
    {
        ID3v2::Tag *tag = writableV2();
        if (!tag)
            return false;
        // One frame per key; a later picture of the same key replaces an
        // earlier one. The managed types are keyed by their description;
        // other types, which share an empty description, by type and their
        // own description so that none of a file's own pictures is lost.
        QList<QString> keys;
        MusicPictureList kept;
        for (const MusicPicture &p : list) {
            const QString desc = TagConstant::pictureDesc(p.type);
            const QString key = desc.isEmpty() ? QStringLiteral("%1:%2").arg(p.type).arg(p.desc)
                                               : QStringLiteral("APIC:") + desc;
            const int at = keys.indexOf(key);
            if (at >= 0) {
                kept[at] = p;
            } else {
                keys << key;
                kept << p;
            }
        }
        tag->removeFrames("APIC");
        for (const MusicPicture &p : kept)
            tag->addFrame(musicInfo::picture_to_APIC(p).release());
        return true;
    }

    bool save() override
    {
        if (!hasTagBlock()) {
            qWarning().noquote() << "保存音乐信息：文件没有 ID3 标签：" << m_path;
            m_error = QCoreApplication::translate("MusicFile", "文件没有 ID3 标签");
            return false;
        }
        if (!checkWritable(m_path, &m_error))
            return false;
        bool ok;
        if (m_wav) {
            ok = m_wav->save(RIFF::WAV::File::ID3v2, File::StripNone, ID3v2::v4);
        } else {
            int tags = MPEG::File::ID3v2;
            if (m_hadV1) {
                // An ID3v1 tag that was there is kept up to date, never added.
                if (ID3v2::Tag *tag = m_mpeg->ID3v2Tag(false))
                    Tag::duplicate(tag, m_mpeg->ID3v1Tag(true), true);
                tags |= MPEG::File::ID3v1;
            }
            ok = m_mpeg->save(tags, File::StripNone, ID3v2::v3, File::DoNotDuplicate);
        }
        return finishSave(m_stream, ok, m_path, &m_error);
    }

    TagLib::File *tagLibFile() const override { return m_file.get(); }

private:
    const ID3v2::Tag *v2() const
    {
        if (m_wav)
            return m_hadV2 ? m_wav->ID3v2Tag() : nullptr;
        return (m_hadV2 || m_created) ? m_mpeg->ID3v2Tag(false) : nullptr;
    }

    // The ID3v2 tag to write into; an MP3 with only ID3v1 gets a version 2
    // tag holding the version 1 values, as that tag is presented as frames.
    ID3v2::Tag *writableV2()
    {
        if (!hasTagBlock())
            return nullptr;
        if (m_wav)
            return m_wav->ID3v2Tag();
        if (!m_hadV2 && !m_created) {
            m_created = true;
            Tag::duplicate(m_mpeg->ID3v1Tag(), m_mpeg->ID3v2Tag(true), true);
        }
        return m_mpeg->ID3v2Tag(true);
    }

    QString m_path;
    // Declared before the file, which reads and writes through it.
    MusicWriteStream m_stream;
    std::unique_ptr<File> m_file;
    MPEG::File *m_mpeg = nullptr;
    RIFF::WAV::File *m_wav = nullptr;
    bool m_hadV2 = false;
    bool m_hadV1 = false;
    bool m_hadApe = false;
    bool m_created = false;
};

} // namespace

std::unique_ptr<MusicFile> openId3(const QString &path, const TagKeyRow &row)
{
    auto file = std::make_unique<Id3MusicFile>(path, row);
    if (!file->isValid())
        return nullptr;
    return file;
}

TagLib::APE::Tag *apeTagOfMpeg(MusicFile *file)
{
    auto *id3 = dynamic_cast<Id3MusicFile *>(file);
    if (!id3 || !id3->mpeg() || !id3->hasApeV2())
        return nullptr;
    return id3->mpeg()->APETag(false);
}

} // namespace MusicFormats
