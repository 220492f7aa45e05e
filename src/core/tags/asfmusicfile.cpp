// SPDX-License-Identifier: GPL-3.0-or-later
// ASF attribute support for WMA files.
#include "musicformats.h"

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

    bool save() override
    {
        if (!checkWritable(m_path, &m_error))
            return false;
        const bool ok = m_file.save();
        return finishSave(m_stream, ok, m_path, &m_error);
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
