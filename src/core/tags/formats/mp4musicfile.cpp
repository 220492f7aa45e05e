// SPDX-License-Identifier: GPL-3.0-or-later
// MP4 item atom support for m4a and m4r files.
#include "musicformats.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

using namespace TagLib;

namespace MusicFormats {

namespace {

class Mp4MusicFile : public MusicFile
{
public:
    Mp4MusicFile(const QString &path, const TagKeyRow &row)
        : MusicFile(row)
        , m_path(path)
        , m_stream(path)
        , m_file(&m_stream)
    {
        m_hadTag = m_file.isValid() && m_file.hasMP4Tag();
    }

    bool isValid() const { return m_file.isValid(); }
    bool hasTagBlock() const override { return m_hadTag; }

    QString field(int index) const override
    {
        const MP4::Tag *tag = m_file.tag();
        if (!m_hadTag || !tag)
            return QString();
        // The keys' first character U+00A9 is the atom name's byte 0xA9.
        const StringList values = tag->item(toTagLib(m_row.keys[index - 1])).toStringList();
        return values.isEmpty() ? QString() : fromTagLib(values.front());
    }

    void setField(int index, const QString &text) override
    {
        if (m_hadTag && m_file.tag())
            m_file.tag()->setItem(toTagLib(m_row.keys[index - 1]), StringList(toTagLib(text)));
    }

    bool save() override
    {
        if (!m_hadTag) {
            qWarning().noquote() << "保存音乐信息：文件没有 MP4 标签：" << m_path;
            m_error = QCoreApplication::translate("MusicFile", "文件没有 MP4 标签");
            return false;
        }
        return saveThrough(m_stream, m_path, &m_error, [this] { return m_file.save(); });
    }

    TagLib::File *tagLibFile() const override { return &m_file; }

private:
    QString m_path;
    // Declared before the file, which reads and writes through it.
    MusicWriteStream m_stream;
    mutable MP4::File m_file;
    bool m_hadTag = false;
};

} // namespace

std::unique_ptr<MusicFile> openMp4(const QString &path, const TagKeyRow &row)
{
    auto file = std::make_unique<Mp4MusicFile>(path, row);
    if (!file->isValid())
        return nullptr;
    return file;
}

} // namespace MusicFormats
