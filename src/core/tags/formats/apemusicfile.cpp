// SPDX-License-Identifier: GPL-3.0-or-later
// APEv2 support: Monkey's Audio and AAC files, and the read-only view over
// the APEv2 tag of a file that has no ID3 tag.
#include "aacfile.h"
#include "musicformats.h"
#include "musicinfo.h"
#include "musiclyrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <taglib/apefile.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>

using namespace TagLib;

namespace MusicFormats {

namespace ApeItems {

QString field(const APE::Tag *tag, const QString &key)
{
    if (!tag)
        return QString();
    // Keys compare without letter case; the map holds them in upper case.
    const APE::ItemListMap &map = tag->itemListMap();
    const auto it = map.find(toTagLib(key).upper());
    if (it == map.end() || it->second.type() == APE::Item::Binary)
        return QString();
    return joinValues(it->second.values());
}

void setField(APE::Tag *tag, const QString &key, const QString &text)
{
    if (tag)
        tag->addValue(toTagLib(key), toTagLib(text), true);
}

void pictures(const APE::Tag *tag, MusicPictureList &out)
{
    out.clear();
    if (!tag)
        return;
    const APE::ItemListMap &map = tag->itemListMap();
    const QStringList &names = TagConstant::STRS_MUSIC_APE_FORMAT_PICTURE_TAGS;
    // Item order in the file is the map's order (sorted by key); pictures
    // are sorted by type afterwards anyway.
    for (const auto &entry : map) {
        const APE::Item &item = entry.second;
        if (item.type() != APE::Item::Binary)
            continue;
        const QString key = fromTagLib(item.key());
        int at = -1;
        for (int i = 0; i < names.size() && at < 0; ++i) {
            if (names.at(i).compare(key, Qt::CaseInsensitive) == 0)
                at = i;
        }
        if (at < 0)
            continue;
        const ByteVector value = item.binaryData();
        const QByteArray bytes(value.data(), int(value.size()));
        // The value is a name, a zero byte, then the image data; our own
        // names are "hello.<extension>".
        const int zero = bytes.indexOf('\0');
        const QByteArray name = zero < 0 ? QByteArray() : bytes.left(zero);
        const QByteArray data = zero < 0 ? bytes : bytes.mid(zero + 1);
        QString ext = QStringLiteral("webp");
        if (name.startsWith("hello."))
            ext = QString::fromUtf8(name.mid(6));
        out.append(
            musicInfo::bytes_to_Picture(data, TagConstant::INTS_APIC_PICTURE_TYPE.at(at), ext));
    }
}

bool setPictures(APE::Tag *tag, const MusicPictureList &list)
{
    if (!tag)
        return false;
    // Everything is checked before the tag is touched.
    QList<QPair<QString, QByteArray>> items;
    for (const MusicPicture &p : list) {
        const int at = TagConstant::INTS_APIC_PICTURE_TYPE.indexOf(p.type);
        // The file icon's item name is not a valid APEv2 key (keys are
        // printable ASCII); the tag library, like other readers, refuses it.
        if (at < 0
            || !APE::Tag::checkKey(
                toTagLib(TagConstant::STRS_MUSIC_APE_FORMAT_PICTURE_TAGS.at(at)))) {
            qWarning() << "保存 APE 图片：不能保存的图片类型" << p.type;
            return false;
        }
        const QString sub = musicInfo::getExtension_picture(p, 1);
        QByteArray name;
        if (sub == QLatin1String("jpeg"))
            name = "hello.jpg";
        else if (sub == QLatin1String("webp"))
            name = "hello";
        else if (sub == QLatin1String("png"))
            name = "hello.png";
        else if (sub == QLatin1String("gif"))
            name = "hello.gif";
        else {
            qWarning().noquote() << "保存 APE 图片：不能保存的图片格式" << p.mime;
            return false;
        }
        items.append(
            { TagConstant::STRS_MUSIC_APE_FORMAT_PICTURE_TAGS.at(at), name + '\0' + p.data });
    }
    for (const QString &name : TagConstant::STRS_MUSIC_APE_FORMAT_PICTURE_TAGS)
        tag->removeItem(toTagLib(name));
    for (const auto &item : items)
        tag->setData(toTagLib(item.first),
                     ByteVector(item.second.constData(), unsigned(item.second.size())));
    return true;
}

} // namespace ApeItems

namespace {

class ApeMusicFile : public MusicFile
{
public:
    ApeMusicFile(const QString &path, const TagKeyRow &row)
        : MusicFile(row)
        , m_path(path)
        , m_stream(path)
    {
        if (row.extension == QLatin1String("aac")) {
            m_aac = new AacFile(&m_stream);
            m_file.reset(m_aac);
            if (m_aac->isValid()) {
                m_hadApe = m_aac->hasAPETag();
                m_hadId3 = m_aac->hasID3Tag();
            }
        } else {
            m_ape = new APE::File(&m_stream);
            m_file.reset(m_ape);
            if (m_ape->isValid()) {
                m_hadApe = m_ape->hasAPETag();
                m_hadId3 = m_ape->hasID3v1Tag();
            }
        }
    }

    bool isValid() const { return m_file->isValid(); }
    bool hasId3() const override { return m_hadId3; }
    bool hasApeV2() const override { return m_hadApe; }
    bool hasTagBlock() const override { return m_hadApe; }

    APE::Tag *apeTag() const
    {
        if (!m_hadApe)
            return nullptr;
        return m_aac ? m_aac->APETag() : m_ape->APETag(false);
    }

    QString field(int index) const override
    {
        return ApeItems::field(apeTag(), m_row.keys[index - 1]);
    }
    void setField(int index, const QString &text) override
    {
        ApeItems::setField(apeTag(), m_row.keys[index - 1], text);
    }

    bool pictures(MusicPictureList &out) const override
    {
        out.clear();
        if (!m_ape)
            return true;
        if (!m_hadApe)
            return false;
        ApeItems::pictures(apeTag(), out);
        return true;
    }

    bool setPictures(const MusicPictureList &list) override
    {
        if (!m_ape)
            return true;
        return ApeItems::setPictures(apeTag(), list);
    }

    // Monkey's Audio files keep their lyrics in the APEv2 items LYRICS and
    // SYNCEDLYRICS; an AAC file holds none.
    EmbeddedLyrics lyrics() const override
    {
        const APE::Tag *tag = m_ape ? m_ape->APETag(false) : nullptr;
        if (!tag)
            return {};
        const APE::ItemListMap &items = tag->itemListMap();
        const auto value = [&](const char *key) -> OptText {
            const auto it = items.find(key);
            if (it == items.end() || it->second.type() != APE::Item::Text)
                return std::nullopt;
            return fromTagLib(it->second.toString());
        };
        return { value("SYNCEDLYRICS"), value("LYRICS") };
    }

    bool saveLyrics(const LyricsEdit &edit) override
    {
        if (!m_ape)
            return MusicFile::saveLyrics(edit);
        if (edit.isEmpty())
            return true;
        // A file without an APEv2 tag gets one.
        APE::Tag *tag = m_ape->APETag(true);
        if (edit.synced)
            tag->setItem("SYNCEDLYRICS", APE::Item("SYNCEDLYRICS", toTagLib(*edit.synced)));
        if (edit.unsynced)
            tag->setItem("LYRICS", APE::Item("LYRICS", toTagLib(*edit.unsynced)));
        return saveThrough(m_stream, m_path, &m_error, [this] { return m_file->save(); });
    }

    bool removeLyrics() override
    {
        if (!m_ape)
            return MusicFile::removeLyrics();
        if (!checkWritable(m_path, &m_error))
            return false;
        QList<String> doomed;
        if (APE::Tag *tag = m_ape->APETag(false)) {
            for (const auto &item : tag->itemListMap())
                if (startsWithAny(fromTagLib(item.first), musicLyrics::STRS_APE_LYRICS_KEYWORDS))
                    doomed << item.first;
            for (const String &key : std::as_const(doomed))
                tag->removeItem(key);
        }
        // Removing nothing leaves the file as it is.
        return doomed.isEmpty()
            || saveThrough(m_stream, m_path, &m_error, [this] { return m_file->save(); });
    }

    bool save() override
    {
        if (!m_hadApe) {
            qWarning().noquote() << "保存音乐信息：文件没有 APEv2 标签：" << m_path;
            m_error = QCoreApplication::translate("MusicFile", "文件没有 APEv2 标签");
            return false;
        }
        return saveThrough(m_stream, m_path, &m_error, [this] { return m_file->save(); });
    }

    TagLib::File *tagLibFile() const override { return m_file.get(); }

    double length() const override
    {
        // TagLib knows no ADTS stream: the AAC reader measures it.
        return m_aac ? m_aac->seconds() : MusicFile::length();
    }

    long long bitrate() const override
    {
        return m_aac ? m_aac->bitsPerSecond() : MusicFile::bitrate();
    }

private:
    QString m_path;
    // Declared before the file, which reads and writes through it.
    MusicWriteStream m_stream;
    std::unique_ptr<File> m_file;
    AacFile *m_aac = nullptr;
    APE::File *m_ape = nullptr;
    bool m_hadApe = false;
    bool m_hadId3 = false;
};

class ApeTagOnly : public MusicFile
{
public:
    explicit ApeTagOnly(std::unique_ptr<MusicFile> base)
        : MusicFile(TagConstant::TAGS_KEY_NAME_APE)
        , m_base(std::move(base))
        , m_tag(apeTagOf(m_base.get()))
    {
    }

    bool hasId3() const override { return false; }
    bool hasApeV2() const override { return true; }
    bool hasTagBlock() const override { return true; }
    bool isTagOnly() const override { return true; }

    QString field(int index) const override
    {
        return ApeItems::field(m_tag, m_row.keys[index - 1]);
    }
    void setField(int, const QString &) override
    {
        qWarning() << "写入音乐信息：只读的 APEv2 标签对象不接受写入";
    }

    bool pictures(MusicPictureList &out) const override
    {
        out.clear();
        if (m_base->row().extension == QLatin1String("ape"))
            ApeItems::pictures(m_tag, out);
        return true;
    }

    bool setPictures(const MusicPictureList &) override { return false; }
    bool save() override
    {
        qWarning() << "保存音乐信息：只读的 APEv2 标签对象不能保存";
        m_error = QCoreApplication::translate("MusicFile",
                                              "文件没有 ID3 标签，只读的 APEv2 标签不能保存");
        return false;
    }
    double length() const override { return 0.0; }
    long long bitrate() const override { return 0; }
    std::shared_ptr<MusicFile> plainObject() const override { return m_base; }
    TagLib::File *tagLibFile() const override { return m_base->tagLibFile(); }

private:
    std::shared_ptr<MusicFile> m_base;
    APE::Tag *m_tag;
};

} // namespace

std::unique_ptr<MusicFile> openApe(const QString &path, const TagKeyRow &row)
{
    auto file = std::make_unique<ApeMusicFile>(path, row);
    if (!file->isValid())
        return nullptr;
    return file;
}

TagLib::APE::Tag *apeTagOf(MusicFile *file)
{
    if (auto *ape = dynamic_cast<ApeMusicFile *>(file))
        return ape->apeTag();
    return apeTagOfMpeg(file);
}

std::unique_ptr<MusicFile> tagOnlyView(std::unique_ptr<MusicFile> base)
{
    return std::make_unique<ApeTagOnly>(std::move(base));
}

} // namespace MusicFormats
