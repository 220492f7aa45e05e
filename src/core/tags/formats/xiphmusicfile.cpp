// SPDX-License-Identifier: GPL-3.0-or-later
// Vorbis comment support for FLAC (with its picture blocks) and Ogg files.
#include "musicformats.h"
#include "musiclyrics.h"

#include "lyricsmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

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

// ---- lyrics fields ----
// TagLib keeps the fields of a Vorbis comment sorted by name; the first
// lyrics field "in stored order" is found by reading the comment itself.

using Fields = QList<QPair<QString, QString>>;

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

Fields parseVorbisComment(const QByteArray &data)
{
    Fields fields;
    qsizetype pos = 0;
    const qsizetype n = data.size();
    if (n < 4)
        return fields;
    const quint32 vendor = le32(data.constData());
    pos = 4 + qsizetype(vendor);
    if (pos + 4 > n || pos < 4)
        return fields;
    const quint32 count = le32(data.constData() + pos);
    pos += 4;
    for (quint32 i = 0; i < count && pos + 4 <= n; ++i) {
        const quint32 len = le32(data.constData() + pos);
        pos += 4;
        if (qsizetype(len) > n - pos)
            break;
        const QByteArray field = data.mid(pos, qsizetype(len));
        pos += qsizetype(len);
        const qsizetype eq = field.indexOf('=');
        if (eq <= 0)
            continue;
        fields.append(
            { QString::fromLatin1(field.left(eq)), QString::fromUtf8(field.mid(eq + 1)) });
    }
    return fields;
}

QByteArray readBytes(File *file, qint64 length)
{
    const ByteVector block = file->readBlock(static_cast<unsigned long>(length));
    return QByteArray(block.data(), qsizetype(block.size()));
}

// The VORBIS_COMMENT block of a FLAC file (after an ID3v2 tag, if any), read
// through the tag library's own handle on it.
Fields flacFieldsInOrder(File *file)
{
    file->seek(0);
    const QByteArray head = readBytes(file, 10);
    long start = 0;
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto *b = reinterpret_cast<const uchar *>(head.constData());
        start = 10
            + ((long(b[6] & 0x7f) << 21) | (long(b[7] & 0x7f) << 14) | (long(b[8] & 0x7f) << 7)
               | long(b[9] & 0x7f));
        if (b[5] & 0x10)
            start += 10; // footer
    }
    const long end = file->length();
    if (start + 4 > end)
        return {};
    file->seek(start);
    if (readBytes(file, 4) != "fLaC")
        return {};
    for (long pos = start + 4;;) {
        if (pos + 4 > end)
            return {};
        file->seek(pos);
        const QByteArray header = readBytes(file, 4);
        if (header.size() != 4)
            return {};
        const auto *b = reinterpret_cast<const uchar *>(header.constData());
        const bool last = b[0] & 0x80;
        const int type = b[0] & 0x7f;
        const long len = (long(b[1]) << 16) | (long(b[2]) << 8) | long(b[3]);
        if (type == 4)
            return parseVorbisComment(readBytes(file, len));
        pos += 4 + len;
        if (last || pos > end)
            return {};
    }
}

// The comment packet of an Ogg Vorbis stream, its fields in stored order.
Fields vorbisFieldsInOrder(Ogg::Vorbis::File *file)
{
    const ByteVector packet = file->packet(1);
    static const char magic[] = "\x03vorbis";
    if (packet.size() < 7 || !packet.startsWith(ByteVector(magic, 7)))
        return {};
    return parseVorbisComment(QByteArray(packet.data() + 7, qsizetype(packet.size()) - 7));
}

EmbeddedLyrics flacLyrics(const Fields &fields)
{
    EmbeddedLyrics result;
    // Unsynchronised lyrics live in LYRICS; lyrics that earlier versions
    // wrote to LYRICIST are read only when no other field holds lyrics.
    OptText fromLyricist;
    for (const auto &field : fields) {
        const QString name = field.first.toUpper();
        const bool syncedName = name.endsWith(QLatin1String("SYNCED"));
        if (syncedName && LyricsManager::reTime().match(field.second).hasMatch()) {
            if (!result.synced)
                result.synced = field.second;
        } else if (syncedName) {
            if (!result.unsynced)
                result.unsynced = field.second;
        } else if (musicLyrics::isFlacUnsyncedField(name, field.second)) {
            if (name == QLatin1String("LYRICIST")) {
                if (!fromLyricist)
                    fromLyricist = field.second;
            } else if (!result.unsynced) {
                result.unsynced = field.second;
            }
        }
    }
    if (!result.unsynced)
        result.unsynced = fromLyricist;
    return result;
}

EmbeddedLyrics oggLyrics(const Fields &fields)
{
    EmbeddedLyrics result;
    for (const auto &field : fields) {
        const QString name = field.first.toUpper();
        if (name == QLatin1String("SYNCEDLYRICS")) {
            if (!result.synced)
                result.synced = field.second;
        } else if (name.startsWith(QLatin1String("LYRICS")) || name == QLatin1String("TEXT")) {
            if (!result.unsynced)
                result.unsynced = field.second;
        }
    }
    return result;
}

// Whether any value of a Vorbis comment field holds unsynchronised lyrics.
bool holdsFlacUnsynced(const String &key, const StringList &values)
{
    for (const String &v : values)
        if (musicLyrics::isFlacUnsyncedField(fromTagLib(key), fromTagLib(v)))
            return true;
    return false;
}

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

    // FLAC files keep their lyrics in the Vorbis comment (created when
    // missing); Ogg files only when they hold a Vorbis stream.
    EmbeddedLyrics lyrics() const override
    {
        if (m_flac)
            return flacLyrics(flacFieldsInOrder(m_flac));
        if (Ogg::Vorbis::File *vorbis = vorbisFile())
            return oggLyrics(vorbisFieldsInOrder(vorbis));
        return {};
    }

    bool saveLyrics(const LyricsEdit &edit) override
    {
        Ogg::XiphComment *comment = lyricsComment(true);
        if (!comment)
            return false;
        if (edit.isEmpty())
            return true;
        // Each given kind replaces the values of its field.
        const auto store = [comment](const String &key, const OptText &value) {
            if (value)
                comment->addField(key, toTagLib(*value), true);
        };
        if (m_flac) {
            if (edit.unsynced) {
                // One file holds one unsynchronised lyrics: the other fields
                // that are read as such (lyrics that earlier versions wrote
                // to LYRICIST among them) go; a songwriter credit in LYRICIST
                // stays.
                QList<String> doomed;
                for (const auto &field : comment->fieldListMap()) {
                    if (field.first == "LYRICS")
                        continue;
                    const bool same = field.second.size() == 1
                        && fromTagLib(field.second.front()) == *edit.unsynced;
                    if (holdsFlacUnsynced(field.first, field.second)
                        || (same && field.first == "LYRICIST"))
                        doomed << field.first;
                }
                for (const String &key : std::as_const(doomed))
                    comment->removeFields(key);
            }
            store("lyricssynced", edit.synced);
            store("LYRICS", edit.unsynced);
        } else {
            const QString lan = edit.unsyncedLan.value_or(QStringLiteral("zh"));
            store("SYNCEDLYRICS", edit.synced);
            store(toTagLib(lan.isEmpty() ? QStringLiteral("LYRICS")
                                         : QStringLiteral("LYRICS:") + lan),
                  edit.unsynced);
        }
        return saveThrough(*m_stream, m_path, &m_error, [this] { return m_file->save(); });
    }

    bool removeLyrics() override
    {
        Ogg::XiphComment *comment = lyricsComment(false);
        if ((!comment && !m_flac) || !checkWritable(m_path, &m_error))
            return false;
        const QStringList &prefixes = m_flac ? musicLyrics::STRS_FLAC_LYRICS_KEYWORDS
                                             : musicLyrics::STRS_OGG_LYRICS_KEYWORDS;
        QList<String> doomed;
        if (comment) {
            for (const auto &field : comment->fieldListMap()) {
                if (!startsWithAny(fromTagLib(field.first), prefixes))
                    continue;
                // A songwriter credit in a FLAC's LYRICIST is not lyrics.
                if (m_flac && field.first == "LYRICIST"
                    && !holdsFlacUnsynced(field.first, field.second))
                    continue;
                doomed << field.first;
            }
            for (const String &key : std::as_const(doomed))
                comment->removeFields(key);
        }
        // Removing nothing leaves the file as it is.
        return doomed.isEmpty()
            || saveThrough(*m_stream, m_path, &m_error, [this] { return m_file->save(); });
    }

    bool save() override
    {
        if (!m_comment) {
            qWarning().noquote() << "保存音乐信息：文件没有 Vorbis 注释：" << m_path;
            m_error = QCoreApplication::translate("MusicFile", "文件没有 Vorbis 注释");
            return false;
        }
        return saveThrough(*m_stream, m_path, &m_error, [this] { return m_file->save(); });
    }

    TagLib::File *tagLibFile() const override { return m_file.get(); }

private:
    Ogg::Vorbis::File *vorbisFile() const
    {
        return dynamic_cast<Ogg::Vorbis::File *>(m_file.get());
    }

    // The comment the lyrics go to: a FLAC file's (made when `create` and
    // missing), an Ogg Vorbis stream's. Ogg files of other codecs hold no
    // lyrics: nullptr, with the reason in m_error.
    Ogg::XiphComment *lyricsComment(bool create)
    {
        if (m_flac)
            return m_flac->xiphComment(create);
        if (Ogg::Vorbis::File *vorbis = vorbisFile())
            return vorbis->tag();
        qWarning().noquote() << "lyrics: not an Ogg Vorbis file:" << m_path;
        m_error = QCoreApplication::translate("musicLyrics", "无法解析音乐文件");
        return nullptr;
    }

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
