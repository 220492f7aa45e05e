// SPDX-License-Identifier: GPL-3.0-or-later
// Vorbis comment support for FLAC (with its picture blocks) and Ogg files.
#include "musicformats.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

using namespace TagLib;

namespace MusicFormats {

namespace {

class XiphMusicFile : public MusicFile
{
public:
    XiphMusicFile(const QString &path, const TagKeyRow &row,
                  std::unique_ptr<MusicWriteStream> stream, std::unique_ptr<File> file,
                  FLAC::File *flac, Ogg::XiphComment *comment)
        : MusicFile(row)
        , m_path(path)
        , m_stream(std::move(stream))
        , m_file(std::move(file))
        , m_flac(flac)
        , m_comment(comment)
    {
    }

    bool hasTagBlock() const override { return m_comment != nullptr; }

    QString field(int index) const override
    {
        if (!m_comment)
            return QString();
        // Keys compare without letter case; the map holds them in upper case.
        const Ogg::FieldListMap &map = m_comment->fieldListMap();
        const auto it = map.find(toTagLib(m_row.keys[index - 1]).upper());
        if (it == map.end() || it->second.isEmpty())
            return QString();
        return fromTagLib(it->second.front());
    }

    void setField(int index, const QString &text) override
    {
        if (m_comment)
            m_comment->addField(toTagLib(m_row.keys[index - 1]), toTagLib(text), true);
    }

    bool pictures(MusicPictureList &out) const override
    {
        out.clear();
        if (!m_flac)
            return true;
        for (const FLAC::Picture *p : m_flac->pictureList()) {
            MusicPicture m;
            m.type = p->type();
            m.mime = fromTagLib(p->mimeType());
            m.desc = fromTagLib(p->description());
            m.width = unsigned(p->width());
            m.height = unsigned(p->height());
            m.depth = unsigned(p->colorDepth());
            m.colors = unsigned(p->numColors());
            m.data = QByteArray(p->data().data(), int(p->data().size()));
            out.append(m);
        }
        return true;
    }

    bool setPictures(const MusicPictureList &list) override
    {
        if (!m_flac)
            return true;
        if (!m_comment)
            return false;
        m_flac->removePictures();
        for (const MusicPicture &m : list) {
            auto *p = new FLAC::Picture;
            p->setType(FLAC::Picture::Type(m.type));
            p->setMimeType(toTagLib(m.mime));
            p->setDescription(toTagLib(m.desc));
            p->setWidth(int(m.width));
            p->setHeight(int(m.height));
            p->setColorDepth(int(m.depth));
            p->setNumColors(int(m.colors));
            p->setData(ByteVector(m.data.constData(), unsigned(m.data.size())));
            m_flac->addPicture(p);
        }
        return true;
    }

    bool save() override
    {
        if (!m_comment) {
            qWarning().noquote() << "保存音乐信息：文件没有 Vorbis 注释：" << m_path;
            m_error = QCoreApplication::translate("MusicFile", "文件没有 Vorbis 注释");
            return false;
        }
        if (!checkWritable(m_path, &m_error))
            return false;
        const bool ok = m_file->save();
        return finishSave(*m_stream, ok, m_path, &m_error);
    }

    TagLib::File *tagLibFile() const override { return m_file.get(); }

private:
    QString m_path;
    // Declared before the file, which reads and writes through it.
    std::unique_ptr<MusicWriteStream> m_stream;
    std::unique_ptr<File> m_file;
    FLAC::File *m_flac;
    Ogg::XiphComment *m_comment;
};

// An .ogg file may hold Vorbis, Opus or FLAC; all carry a Vorbis comment.
template<class T> std::unique_ptr<MusicFile> tryOgg(const QString &path, const TagKeyRow &row)
{
    auto stream = std::make_unique<MusicWriteStream>(path);
    auto file = std::make_unique<T>(stream.get());
    if (!file->isValid())
        return nullptr;
    Ogg::XiphComment *comment = file->tag();
    return std::make_unique<XiphMusicFile>(path, row, std::move(stream), std::move(file), nullptr,
                                           comment);
}

} // namespace

std::unique_ptr<MusicFile> openXiph(const QString &path, const TagKeyRow &row)
{
    if (row.extension == QLatin1String("flac")) {
        auto stream = std::make_unique<MusicWriteStream>(path);
        auto file = std::make_unique<FLAC::File>(stream.get(), ID3v2::FrameFactory::instance());
        if (!file->isValid())
            return nullptr;
        FLAC::File *flac = file.get();
        Ogg::XiphComment *comment = flac->hasXiphComment() ? flac->xiphComment(false) : nullptr;
        return std::make_unique<XiphMusicFile>(path, row, std::move(stream), std::move(file), flac,
                                               comment);
    }
    if (auto f = tryOgg<Ogg::Vorbis::File>(path, row))
        return f;
    if (auto f = tryOgg<Ogg::Opus::File>(path, row))
        return f;
    return tryOgg<Ogg::FLAC::File>(path, row);
}

} // namespace MusicFormats
