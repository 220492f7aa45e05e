// SPDX-License-Identifier: GPL-3.0-or-later
// ID3v2 support for MP3 (with ID3v1 and APEv2 beside it) and WAV (the ID3
// chunk of the RIFF file).
#include "musicformats.h"
#include "musicinfo.h"
#include "musiclyrics.h"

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
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>

#include <limits>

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

bool saveThrough(MusicWriteStream &stream, const QString &path, QString *why,
                 const std::function<bool()> &save)
{
    if (!checkWritable(path, why))
        return false;
    stream.knownWritable();
    const bool ok = save();
    return finishSave(stream, ok, path, why);
}

bool startsWithAny(const QString &key, const QStringList &prefixes)
{
    const QString lower = key.toLower();
    for (const QString &p : prefixes)
        if (lower.startsWith(p))
            return true;
    return false;
}

namespace {

// ---- lyrics frames ----
// Unsynchronised lyrics live in USLT frames (or, read only, the TEXT frame),
// synchronised lyrics in SYLT frames, both with an empty description, in
// the first of the languages of musicLyrics::STRS_LANS that has one.

QString trLyrics(const char *text)
{
    return QCoreApplication::translate("musicLyrics", text);
}

// A language code of an ID3 frame: three Latin letters.
bool validLanguage(const QString &lan)
{
    if (lan.size() != 3)
        return false;
    for (const QChar c : lan)
        if (c.unicode() > 0x7f || !c.isLetter())
            return false;
    return true;
}

ByteVector languageBytes(const QString &lan)
{
    const QByteArray l = lan.toLatin1();
    return ByteVector(l.constData(), unsigned(l.size()));
}

QString latin1(const ByteVector &bytes)
{
    return QString::fromLatin1(bytes.data(), int(bytes.size()));
}

QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// The key a frame is removed by: frame id, description and language joined
// by colons for lyrics frames, the frame id alone for the others.
QString frameKey(const ID3v2::Frame *frame)
{
    const QString id = latin1(frame->frameID());
    if (const auto *sylt = dynamic_cast<const ID3v2::SynchronizedLyricsFrame *>(frame))
        return id + QLatin1Char(':') + fromTagLib(sylt->description()) + QLatin1Char(':')
            + latin1(sylt->language());
    if (const auto *uslt = dynamic_cast<const ID3v2::UnsynchronizedLyricsFrame *>(frame))
        return id + QLatin1Char(':') + fromTagLib(uslt->description()) + QLatin1Char(':')
            + latin1(uslt->language());
    return id;
}

// Removes the frames the test picks; returns how many went.
int removeFramesIf(ID3v2::Tag *tag, const std::function<bool(const ID3v2::Frame *)> &doomed)
{
    QList<ID3v2::Frame *> gone;
    for (ID3v2::Frame *frame : tag->frameList())
        if (doomed(frame))
            gone << frame;
    for (ID3v2::Frame *frame : std::as_const(gone))
        tag->removeFrame(frame, true);
    return int(gone.size());
}

// Removes every frame whose key starts with one of the prefixes.
int removeFrames(ID3v2::Tag *tag, const QStringList &prefixes)
{
    return removeFramesIf(
        tag, [&](const ID3v2::Frame *frame) { return startsWithAny(frameKey(frame), prefixes); });
}

// Removes the lyrics frames of one kind with an empty description in one
// language: the frames a new one of that kind replaces.
template<class Frame> void removeSameFrames(ID3v2::Tag *tag, const ByteVector &language)
{
    removeFramesIf(tag, [&](const ID3v2::Frame *f) {
        const auto *frame = dynamic_cast<const Frame *>(f);
        return frame && frame->description().isEmpty() && frame->language() == language;
    });
}

// How a SYLT frame's times are read. MP3: the milliseconds of format 1 as
// this program writes them, and format 2, which other taggers use for
// milliseconds; any other format has no known unit and is passed over.
// WAV: hundredths of a second, whatever the format byte says.
enum class SyltUnit { Mp3, Wav };

QString syltToLrc(const ID3v2::SynchronizedLyricsFrame *frame, SyltUnit unit)
{
    QStringList lines;
    const auto entries = frame->synchedText();
    for (const auto &entry : entries) {
        const qint64 t = entry.time;
        if (unit == SyltUnit::Mp3) {
            lines << QStringLiteral("[%1:%2.%3]%4")
                         .arg(twoDigits(t / 60000), twoDigits((t % 60000) / 1000),
                              twoDigits((t % 1000) / 10),
                              musicLyrics::convertCode(fromTagLib(entry.text)));
        } else {
            lines << QStringLiteral("[%1:%2.%3]%4")
                         .arg(twoDigits(t / 6000), twoDigits((t / 100) % 60),
                              QString::number((t % 100) * 10).rightJustified(3, QLatin1Char('0')),
                              fromTagLib(entry.text));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool syltReadable(const ID3v2::SynchronizedLyricsFrame *frame, SyltUnit unit)
{
    if (unit == SyltUnit::Wav)
        return true;
    return frame->timestampFormat() == ID3v2::SynchronizedLyricsFrame::AbsoluteMpegFrames
        || frame->timestampFormat() == ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds;
}

EmbeddedLyrics readLyrics(const ID3v2::Tag *tag, SyltUnit unit)
{
    EmbeddedLyrics result;
    const ID3v2::FrameList &sylts = tag->frameList("SYLT");
    const ID3v2::FrameList &uslts = tag->frameList("USLT");
    for (const QString &lan : musicLyrics::STRS_LANS) {
        const ByteVector code = languageBytes(lan);
        for (const ID3v2::Frame *f : sylts) {
            const auto *sylt = dynamic_cast<const ID3v2::SynchronizedLyricsFrame *>(f);
            if (!result.synced && sylt && sylt->description().isEmpty() && sylt->language() == code
                && syltReadable(sylt, unit))
                result.synced = syltToLrc(sylt, unit);
        }
        for (const ID3v2::Frame *f : uslts) {
            const auto *uslt = dynamic_cast<const ID3v2::UnsynchronizedLyricsFrame *>(f);
            if (!result.unsynced && uslt && uslt->description().isEmpty()
                && uslt->language() == code)
                result.unsynced = fromTagLib(uslt->text());
        }
    }
    if (!result.unsynced) {
        const ID3v2::FrameList &texts = tag->frameList("TEXT");
        if (!texts.isEmpty()) {
            if (const auto *text
                = dynamic_cast<const ID3v2::TextIdentificationFrame *>(texts.front())) {
                const StringList fields = text->fieldList();
                if (!fields.isEmpty()) {
                    const QString first = fromTagLib(fields.front());
                    result.unsynced
                        = unit == SyltUnit::Mp3 ? musicLyrics::convertCode(first) : first;
                }
            }
        }
    }
    return result;
}

// A SYLT frame of lyrics with an empty description. MP3 files take format
// 1 with the times in milliseconds, WAV files format 2 with the times in
// hundredths of a second, as this program has always stored them (and reads
// them back). A time that does not fit the frame's 32 bits is skipped.
ID3v2::SynchronizedLyricsFrame *syltFrame(const TimedLines &timed, const ByteVector &language,
                                          SyltUnit unit)
{
    ID3v2::SynchronizedLyricsFrame::SynchedTextList entries;
    for (const auto &[time, text] : timed) {
        if (time < 0 || time > qint64(std::numeric_limits<quint32>::max())) {
            qWarning().noquote()
                << QStringLiteral("警告：无法将时间戳 '%1' 转换为整数，跳过此歌词行").arg(time);
            continue;
        }
        entries.append({ unsigned(time), toTagLib(text) });
    }
    auto *frame = new ID3v2::SynchronizedLyricsFrame(String::UTF8);
    frame->setLanguage(language);
    frame->setTimestampFormat(unit == SyltUnit::Mp3
                                  ? ID3v2::SynchronizedLyricsFrame::AbsoluteMpegFrames
                                  : ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
    frame->setType(ID3v2::SynchronizedLyricsFrame::Lyrics);
    frame->setDescription(String());
    frame->setSynchedText(entries);
    return frame;
}

ID3v2::UnsynchronizedLyricsFrame *usltFrame(const QString &text, const ByteVector &language)
{
    auto *frame = new ID3v2::UnsynchronizedLyricsFrame(String::UTF8);
    frame->setLanguage(language);
    frame->setDescription(String());
    frame->setText(toTagLib(text));
    return frame;
}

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

    EmbeddedLyrics lyrics() const override
    {
        const ID3v2::Tag *tag = lyricsTag();
        return tag ? readLyrics(tag, unit()) : EmbeddedLyrics();
    }

    bool saveLyrics(const LyricsEdit &edit) override
    {
        if (edit.isEmpty())
            return true;
        // MP3: the USLT frame in chi unless the caller says otherwise, the
        // frames of the same description and language replaced. WAV: both
        // kinds in the one language, every frame of the kind replaced.
        const QString unsyncedLan
            = edit.unsyncedLan.value_or(m_wav ? edit.lan : QStringLiteral("chi"));
        const bool synced = edit.timed || edit.synced;
        const auto refuse = [this](const QString &lan, const QString &diagnostic) {
            qWarning().noquote() << diagnostic << "language" << lan << "is not a three-letter code";
            m_error = trLyrics("语言代码不是三个字母：%1").arg(lan);
            return false;
        };
        if (m_wav && !validLanguage(edit.lan))
            return refuse(edit.lan, QStringLiteral("lyrics:"));
        if (!m_wav && synced && !validLanguage(edit.lan))
            return refuse(edit.lan, QStringLiteral("添加歌词时出错："));
        if (edit.unsynced && !validLanguage(unsyncedLan))
            return refuse(unsyncedLan,
                          m_wav ? QStringLiteral("lyrics:") : QStringLiteral("保存失败: "));
        ID3v2::Tag *tag = m_wav ? m_wav->ID3v2Tag() : m_mpeg->ID3v2Tag(true);
        // The frames come in the order this program has always written
        // them: USLT before SYLT in MP3 files, SYLT before USLT in WAV files.
        const auto addUslt = [&] {
            const ByteVector code = languageBytes(unsyncedLan);
            if (m_wav)
                removeFrames(tag, { QStringLiteral("uslt") });
            else
                removeSameFrames<ID3v2::UnsynchronizedLyricsFrame>(tag, code);
            tag->addFrame(usltFrame(*edit.unsynced, code));
        };
        const auto addSylt = [&] {
            const ByteVector code = languageBytes(edit.lan);
            TimedLines timed;
            if (edit.timed)
                timed = *edit.timed;
            else if (m_wav)
                for (const auto &[text, time] : musicLyrics::getDataFromLrc_wav(*edit.synced))
                    timed.append({ time, text });
            else
                timed = musicLyrics::getDataFromLrc_mp3(*edit.synced);
            if (m_wav)
                removeFrames(tag, { QStringLiteral("sylt") });
            else
                removeSameFrames<ID3v2::SynchronizedLyricsFrame>(tag, code);
            tag->addFrame(syltFrame(timed, code, unit()));
        };
        if (m_wav && synced)
            addSylt();
        if (edit.unsynced)
            addUslt();
        if (!m_wav && synced)
            addSylt();
        if (!saveLyricsTag()) {
            if (synced)
                qWarning().noquote() << QStringLiteral("添加歌词时出错：") << m_error;
            else if (edit.unsynced)
                qWarning().noquote() << QStringLiteral("保存失败: ") << m_error;
            return false;
        }
        if (!m_wav && edit.unsynced)
            qInfo().noquote() << QStringLiteral("歌词嵌入成功！");
        if (!m_wav && synced)
            qInfo().noquote() << QStringLiteral("成功添加同步歌词到 %1").arg(m_path);
        return true;
    }

    bool removeLyrics() override
    {
        if (!checkWritable(m_path, &m_error))
            return false;
        ID3v2::Tag *tag = lyricsTag();
        const int removed = tag ? removeFrames(tag,
                                               m_wav ? musicLyrics::STRS_WAV_LYRICS_KEYWORDS
                                                     : musicLyrics::STRS_MP3_LYRICS_KEYWORDS)
                                : 0;
        // Removing nothing leaves the file as it is.
        return removed == 0 || saveLyricsTag();
    }

    bool save() override
    {
        if (!hasTagBlock()) {
            qWarning().noquote() << "保存音乐信息：文件没有 ID3 标签：" << m_path;
            m_error = QCoreApplication::translate("MusicFile", "文件没有 ID3 标签");
            return false;
        }
        return saveThrough(m_stream, m_path, &m_error, [this] {
            if (m_wav)
                return m_wav->save(RIFF::WAV::File::ID3v2, File::StripNone, ID3v2::v4);
            int tags = MPEG::File::ID3v2;
            if (m_hadV1) {
                // An ID3v1 tag that was there is kept up to date, never added.
                if (ID3v2::Tag *tag = m_mpeg->ID3v2Tag(false))
                    Tag::duplicate(tag, m_mpeg->ID3v1Tag(true), true);
                tags |= MPEG::File::ID3v1;
            }
            return m_mpeg->save(tags, File::StripNone, ID3v2::v3, File::DoNotDuplicate);
        });
    }

    TagLib::File *tagLibFile() const override { return m_file.get(); }

private:
    SyltUnit unit() const { return m_wav ? SyltUnit::Wav : SyltUnit::Mp3; }

    // The ID3v2 tag the file was opened with; nullptr when it had none.
    ID3v2::Tag *lyricsTag() const
    {
        if (!m_hadV2)
            return nullptr;
        return m_wav ? m_wav->ID3v2Tag() : m_mpeg->ID3v2Tag(false);
    }

    // A lyrics save writes the ID3v2 tag alone (MP3: version 2.3); tags of
    // other kinds in the file stay as they are.
    bool saveLyricsTag()
    {
        return saveThrough(m_stream, m_path, &m_error, [this] {
            if (m_wav)
                return m_wav->save(RIFF::WAV::File::ID3v2, File::StripNone);
            return m_mpeg->save(MPEG::File::ID3v2, File::StripNone, ID3v2::v3,
                                File::DoNotDuplicate);
        });
    }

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
