// SPDX-License-Identifier: GPL-3.0-or-later
// Vorbis comment support for FLAC (with its picture blocks) and Ogg files.
#include "musicformats.h"
#include "musiclyrics.h"
#include "oggvorbisheaders.h"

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

#include <algorithm>
#include <map>
#include <optional>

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

// Whether the first bytes of a comment field (up to 23 of them) name a
// picture: METADATA_BLOCK_PICTURE or COVERART, in any letter case, before
// the field's first "=".
bool namesPicture(const QByteArray &head)
{
    const auto named = [&head](const char *name, qsizetype size) {
        if (head.size() <= size || head.at(size) != '=')
            return false;
        for (qsizetype i = 0; i < size; ++i) {
            const char c = head.at(i);
            if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != name[i])
                return false;
        }
        return true;
    };
    return named("METADATA_BLOCK_PICTURE", 22) || named("COVERART", 8);
}
constexpr qsizetype kPictureNameBytes = 23;

// The bytes of a Vorbis comment held in memory.
class CommentInMemory
{
public:
    explicit CommentInMemory(const QByteArray &data)
        : m_data(data)
    {
    }
    qsizetype size() const { return m_data.size(); }
    quint32 le32At(qsizetype pos) const { return le32(m_data.constData() + pos); }
    QByteArray bytes(qsizetype pos, qsizetype length) const { return m_data.mid(pos, length); }

private:
    const QByteArray &m_data;
};

// The fields of a Vorbis comment in stored order. With `skipPictures`,
// picture fields are passed over without reading their values.
template<class Comment> Fields parseVorbisComment(const Comment &data, bool skipPictures = false)
{
    Fields fields;
    qsizetype pos = 0;
    const qsizetype n = data.size();
    if (n < 4)
        return fields;
    const quint32 vendor = data.le32At(0);
    pos = 4 + qsizetype(vendor);
    if (pos + 4 > n || pos < 4)
        return fields;
    const quint32 count = data.le32At(pos);
    pos += 4;
    for (quint32 i = 0; i < count && pos + 4 <= n; ++i) {
        const quint32 len = data.le32At(pos);
        pos += 4;
        if (qsizetype(len) > n - pos)
            break;
        const qsizetype at = pos;
        pos += qsizetype(len);
        if (skipPictures
            && namesPicture(data.bytes(at, std::min(qsizetype(len), kPictureNameBytes))))
            continue;
        const QByteArray field = data.bytes(at, qsizetype(len));
        const qsizetype eq = field.indexOf('=');
        if (eq <= 0)
            continue;
        fields.append(
            { QString::fromLatin1(field.left(eq)), QString::fromUtf8(field.mid(eq + 1)) });
    }
    return fields;
}

Fields parseVorbisComment(const QByteArray &data)
{
    return parseVorbisComment(CommentInMemory(data));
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
// A file that parses takes `stream` (made when null); one that does not
// leaves it to the caller.
template<class T>
std::unique_ptr<MusicFile> tryOgg(const QString &path, const TagKeyRow &row,
                                  std::unique_ptr<MusicWriteStream> &stream)
{
    if (stream)
        stream->seek(0);
    else
        stream = std::make_unique<MusicWriteStream>(path);
    auto file = std::make_unique<T>(stream.get());
    if (!file->isValid())
        return nullptr;
    Ogg::XiphComment *comment = file->tag();
    return std::make_unique<XiphMusicFile>(path, row, std::move(stream), std::move(file), nullptr,
                                           comment);
}

template<class T> std::unique_ptr<MusicFile> tryOgg(const QString &path, const TagKeyRow &row)
{
    std::unique_ptr<MusicWriteStream> stream;
    return tryOgg<T>(path, row, stream);
}

// An .ogg file through the tag library, as each codec's file class sees
// it; the Vorbis file reads through `stream` (which it takes when it
// parses).
std::unique_ptr<MusicFile> openOggFile(const QString &path, const TagKeyRow &row,
                                       std::unique_ptr<MusicWriteStream> &stream)
{
    if (auto f = tryOgg<Ogg::Vorbis::File>(path, row, stream))
        return f;
    if (auto f = tryOgg<Ogg::Opus::File>(path, row))
        return f;
    return tryOgg<Ogg::FLAC::File>(path, row);
}

// ---- Ogg Vorbis files with pictures, read without the tag library ----

// The bytes of the comment packet after its 7-byte header, read from the
// file piece by piece.
class CommentInPacket
{
public:
    explicit CommentInPacket(const OggVorbisHeaders &headers)
        : m_headers(headers)
    {
    }
    qsizetype size() const { return qsizetype(m_headers.packetSize(1)) - 7; }
    // As the tag library reads a number: the bytes there are (up to four),
    // least significant first; 0 past the end.
    quint32 le32At(qsizetype pos) const
    {
        const QByteArray b = bytes(pos, 4);
        quint32 value = 0;
        for (qsizetype i = 0; i < b.size(); ++i)
            value |= quint32(uchar(b.at(i))) << (8 * i);
        return value;
    }
    QByteArray bytes(qsizetype pos, qsizetype length) const
    {
        return m_headers.packetBytes(1, 7 + pos, length);
    }

private:
    const OggVorbisHeaders &m_headers;
};

// The first value of each field of a Vorbis comment by key in upper case,
// as the tag library's comment parser keeps them: the entry count checked
// against the packet's size, the walk stopped at an entry that runs past the
// end, keys checked, values decoded from UTF-8 (an empty or undecodable one
// is not kept). `pictures` tells whether a picture field was passed over.
// Empty when an entry length would make the library's 32-bit position wrap
// around, where its walk is not meant to go.
using FirstValues = std::map<String, String>;
std::optional<FirstValues> commentFirstValues(const CommentInPacket &data, bool *pictures)
{
    FirstValues values;
    *pictures = false;
    constexpr quint64 wrap = quint64(1) << 32;
    const quint64 size = quint64(data.size());
    if (data.size() < 0 || size >= wrap)
        return std::nullopt;
    const quint32 vendorLength = data.le32At(0);
    quint64 pos = 4 + quint64(vendorLength);
    if (pos + 4 >= wrap)
        return std::nullopt;
    const quint32 count = data.le32At(qsizetype(pos));
    pos += 4;
    const quint32 overhead = quint32(pos);
    if (count > (quint32(size) - overhead) / 4)
        return values;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 length = data.le32At(qsizetype(pos));
        const quint64 at = pos + 4;
        pos = at + length;
        if (pos >= wrap)
            return std::nullopt;
        if (pos > size)
            break;
        const QByteArray head
            = data.bytes(qsizetype(at), std::min<qsizetype>(length, kPictureNameBytes));
        if (namesPicture(head)) {
            *pictures = true;
            continue;
        }
        const QByteArray entry = qsizetype(length) <= head.size()
            ? head
            : data.bytes(qsizetype(at), qsizetype(length));
        const qsizetype sep = entry.indexOf('=');
        if (sep < 1)
            continue;
        const String key
            = String(ByteVector(entry.constData(), unsigned(sep)), String::UTF8).upper();
        if (!Ogg::XiphComment::checkKey(key))
            continue;
        if (key == "METADATA_BLOCK_PICTURE" || key == "COVERART") {
            *pictures = true;
            continue;
        }
        const String value
            = String(ByteVector(entry.constData() + sep + 1, unsigned(entry.size() - sep - 1)),
                     String::UTF8);
        if (!value.isEmpty() && values.find(key) == values.end())
            values.emplace(key, value);
    }
    return values;
}

// An Ogg Vorbis file whose comment holds a picture field. Cantorel reports
// no pictures of Ogg files, and the tag library decodes every one of them
// (base64, megabytes for a cover) while it parses the comment; so the
// fields, lyrics, length and bit rate are read here from the Ogg pages and
// the picture values are skipped. The tag library's file is opened, once,
// by the first call that changes or saves anything or asks for it, and
// from then on answers everything, as for any other Ogg file; it keeps the
// pictures when it writes.
class OggVorbisReadView : public MusicFile
{
public:
    // The view, or nullptr (with `stream` untouched) for a file that is not
    // an Ogg Vorbis file with a picture field or that the view cannot read
    // as the tag library would.
    static std::unique_ptr<MusicFile> open(const QString &path, const TagKeyRow &row,
                                           std::unique_ptr<MusicWriteStream> &stream)
    {
        std::unique_ptr<OggVorbisReadView> view(new OggVorbisReadView(path, row));
        if (!view->m_headers.read(stream.get()) || view->m_headers.packetSize(1) < 7
            || !view->m_headers.packetBytes(1, 0, 7).startsWith(QByteArrayLiteral("\x03vorbis")))
            return nullptr;
        bool pictures = false;
        std::optional<FirstValues> values
            = commentFirstValues(CommentInPacket(view->m_headers), &pictures);
        if (!values || !pictures)
            return nullptr;
        view->m_values = std::move(*values);
        view->m_stream = std::move(stream);
        return view;
    }

    bool hasTagBlock() const override { return m_full ? m_full->hasTagBlock() : true; }

    QString field(int index) const override
    {
        if (m_full)
            return m_full->field(index);
        // Keys compare without letter case; the map holds them in upper case.
        const auto it = m_values.find(toTagLib(m_row.keys[index - 1]).upper());
        return it == m_values.end() ? QString() : fromTagLib(it->second);
    }

    void setField(int index, const QString &text) override
    {
        if (MusicFile *f = full())
            f->setField(index, text);
    }

    bool pictures(MusicPictureList &out) const override
    {
        if (m_full)
            return m_full->pictures(out);
        out.clear();
        return true;
    }

    bool setPictures(const MusicPictureList &list) override
    {
        MusicFile *f = full();
        return f ? f->setPictures(list) : unreadable();
    }

    EmbeddedLyrics lyrics() const override
    {
        if (m_full)
            return m_full->lyrics();
        return oggLyrics(parseVorbisComment(CommentInPacket(m_headers), true));
    }

    bool saveLyrics(const LyricsEdit &edit) override
    {
        MusicFile *f = full();
        return f ? keepError(f->saveLyrics(edit)) : unreadable();
    }

    bool removeLyrics() override
    {
        MusicFile *f = full();
        return f ? keepError(f->removeLyrics()) : unreadable();
    }

    bool save() override
    {
        MusicFile *f = full();
        return f ? keepError(f->save()) : unreadable();
    }

    double length() const override
    {
        if (m_full)
            return m_full->length();
        return qMax(0, m_headers.lengthInMilliseconds()) / 1000.0;
    }

    long long bitrate() const override
    {
        if (m_full)
            return m_full->bitrate();
        return m_headers.bitrate() * 1000LL;
    }

    TagLib::File *tagLibFile() const override
    {
        MusicFile *f = full();
        return f ? f->tagLibFile() : nullptr;
    }

private:
    OggVorbisReadView(const QString &path, const TagKeyRow &row)
        : MusicFile(row)
        , m_path(path)
    {
    }

    // The tag library's file, opened on the first call; nullptr when it
    // cannot parse the file (it changed on disk since the view read it).
    MusicFile *full() const
    {
        if (!m_full && !m_fullTried) {
            m_fullTried = true;
            m_full = openOggFile(m_path, m_row, m_stream);
            if (!m_full)
                qWarning().noquote() << "打开音乐文件：无法解析：" << m_path;
        }
        return m_full.get();
    }

    bool keepError(bool ok)
    {
        m_error = m_full->errorString();
        return ok;
    }

    bool unreadable()
    {
        m_error = QCoreApplication::translate("MusicFile", "无法解析音乐文件");
        return false;
    }

    QString m_path;
    // The stream the headers read through, handed to the tag library's file
    // when it is opened (and kept here when that fails).
    mutable std::unique_ptr<MusicWriteStream> m_stream;
    OggVorbisHeaders m_headers;
    FirstValues m_values;
    mutable std::unique_ptr<MusicFile> m_full;
    mutable bool m_fullTried = false;
};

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
    auto stream = std::make_unique<MusicWriteStream>(path);
    if (auto view = OggVorbisReadView::open(path, row, stream))
        return view;
    return openOggFile(path, row, stream);
}

bool isOggReadView(const MusicFile &file)
{
    return dynamic_cast<const OggVorbisReadView *>(&file) != nullptr;
}

} // namespace MusicFormats
