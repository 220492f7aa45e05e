// SPDX-License-Identifier: GPL-3.0-or-later
// ASF attribute support for WMA files.
#include "musicformats.h"
#include "musiclyrics.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <taglib/asffile.h>
#include <taglib/asftag.h>

using namespace TagLib;

namespace MusicFormats {

namespace {

QString attributeText(const ASF::Attribute &a)
{
    switch (a.type()) {
    case ASF::Attribute::UnicodeType:
        return fromTagLib(a.toString());
    case ASF::Attribute::DWordType:
        return QString::number(a.toUInt());
    case ASF::Attribute::QWordType:
        return QString::number(a.toULongLong());
    case ASF::Attribute::WordType:
        return QString::number(a.toUShort());
    case ASF::Attribute::BoolType:
        return QString::number(a.toBool() ? 1 : 0);
    default:
        return QString();
    }
}

class AsfMusicFile : public MusicFile
{
public:
    AsfMusicFile(const QString &path, const TagKeyRow &row)
        : MusicFile(row)
        , m_path(path)
        , m_stream(path)
        , m_file(&m_stream)
    {
    }

    bool isValid() const { return m_file.isValid() && m_file.tag(); }
    // The content description and attribute objects always exist in ASF.
    bool hasTagBlock() const override { return true; }

    QString field(int index) const override
    {
        const ASF::Tag *tag = m_file.tag();
        // Title and Author live in the content description object.
        if (index == 1)
            return fromTagLib(tag->title());
        if (index == 2)
            return fromTagLib(tag->artist());
        const ASF::AttributeListMap &map = tag->attributeListMap();
        const auto it = map.find(toTagLib(m_row.keys[index - 1]));
        if (it == map.end() || it->second.isEmpty())
            return QString();
        return attributeText(it->second.front());
    }

    void setField(int index, const QString &text) override
    {
        ASF::Tag *tag = m_file.tag();
        if (index == 1)
            tag->setTitle(toTagLib(text));
        else if (index == 2)
            tag->setArtist(toTagLib(text));
        else
            tag->setAttribute(toTagLib(m_row.keys[index - 1]), ASF::Attribute(toTagLib(text)));
    }

    // Lyrics live in the attributes WM/Lyrics and WM/Lyrics_Synchronised,
    // the latter in the records musicLyrics::wmaSyncedFromLrc makes.
    EmbeddedLyrics lyrics() const override
    {
        EmbeddedLyrics result;
        const ASF::AttributeListMap &attrs = m_file.tag()->attributeListMap();
        const auto synced = attrs.find("WM/Lyrics_Synchronised");
        if (synced != attrs.end() && !synced->second.isEmpty()) {
            const ByteVector bytes = synced->second.front().toByteVector();
            result.synced
                = musicLyrics::lrcFromWmaSynced(QByteArray(bytes.data(), qsizetype(bytes.size())));
        }
        const auto plain = attrs.find("WM/Lyrics");
        if (plain != attrs.end() && !plain->second.isEmpty())
            result.unsynced = fromTagLib(plain->second.front().toString());
        return result;
    }

    bool saveLyrics(const LyricsEdit &edit) override
    {
        if (edit.isEmpty())
            return true;
        ASF::Tag *tag = m_file.tag();
        if (edit.unsynced)
            tag->setAttribute("WM/Lyrics", ASF::Attribute(toTagLib(*edit.unsynced)));
        if (edit.synced) {
            const QByteArray bytes = musicLyrics::wmaSyncedFromLrc(*edit.synced);
            tag->setAttribute(
                "WM/Lyrics_Synchronised",
                ASF::Attribute(ByteVector(bytes.constData(), unsigned(bytes.size()))));
        }
        return save();
    }

    bool removeLyrics() override
    {
        if (!checkWritable(m_path, &m_error))
            return false;
        QList<String> doomed;
        for (const auto &attr : m_file.tag()->attributeListMap())
            if (startsWithAny(fromTagLib(attr.first), musicLyrics::STRS_WMA_LYRICS_KEYWORDS))
                doomed << attr.first;
        for (const String &key : std::as_const(doomed))
            m_file.tag()->removeItem(key);
        // Removing nothing leaves the file as it is.
        return doomed.isEmpty() || save();
    }

    bool save() override
    {
        return saveThrough(m_stream, m_path, &m_error, [this] { return m_file.save(); });
    }

    TagLib::File *tagLibFile() const override { return &m_file; }

private:
    QString m_path;
    // Declared before the file, which reads and writes through it.
    MusicWriteStream m_stream;
    mutable ASF::File m_file;
};

} // namespace

std::unique_ptr<MusicFile> openAsf(const QString &path, const TagKeyRow &row)
{
    auto file = std::make_unique<AsfMusicFile>(path, row);
    if (!file->isValid())
        return nullptr;
    return file;
}

} // namespace MusicFormats
