// SPDX-License-Identifier: GPL-3.0-or-later
#include "musiclyrics.h"

#include "lyricsfiletext.h"
#include "lyricsmanager.h"

#include "musicwritestream.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>
#include <functional>
#include <limits>

using TagLib::ByteVector;
using TagLib::String;

namespace {

// TagLib takes file names in the platform's own form.
#ifdef _WIN32
const wchar_t *fileName(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}
#else
QByteArray fileName(const QString &path)
{
    return QFile::encodeName(path);
}
#endif

QString toQ(const String &s)
{
    return QString::fromStdString(s.to8Bit(true));
}

String toT(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return String(ByteVector(utf8.constData(), unsigned(utf8.size())), String::UTF8);
}

QString extensionOf(const QString &music)
{
    return QFileInfo(music).suffix().toLower();
}

const QRegularExpression &reLrcLine()
{
    static const QRegularExpression re(musicLyrics::STR_LYRICS_MATCH,
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &reLeadingTimeTag()
{
    static const QRegularExpression re(QStringLiteral("^") + musicLyrics::STR_LYRICS_TIME_FORMAT,
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// "[m:s]" with minutes and seconds as numbers; false when the tag has no
// value in seconds.
bool timeTagValue(const QString &minutes, const QString &seconds, double *m, double *s)
{
    bool okM = false;
    bool okS = false;
    *m = LyricsManager::readDigits(minutes, &okM);
    *s = LyricsManager::readSeconds(seconds, &okS);
    return okM && okS;
}

QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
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

// The key a frame is removed by: frame id, description and language joined
// by colons for lyrics frames, the frame id alone for the others.
QString frameKey(TagLib::ID3v2::Frame *frame)
{
    const QString id = QString::fromLatin1(frame->frameID().data(), int(frame->frameID().size()));
    if (auto *sylt = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame *>(frame))
        return id + QLatin1Char(':') + toQ(sylt->description()) + QLatin1Char(':')
            + QString::fromLatin1(sylt->language().data(), int(sylt->language().size()));
    if (auto *uslt = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(frame))
        return id + QLatin1Char(':') + toQ(uslt->description()) + QLatin1Char(':')
            + QString::fromLatin1(uslt->language().data(), int(uslt->language().size()));
    return id;
}

bool startsWithAny(const QString &key, const QStringList &prefixes)
{
    const QString lower = key.toLower();
    for (const QString &p : prefixes)
        if (lower.startsWith(p))
            return true;
    return false;
}

// Removes every frame whose key starts with one of the prefixes; returns
// how many went.
int removeFrames(TagLib::ID3v2::Tag *tag, const QStringList &prefixes)
{
    QList<TagLib::ID3v2::Frame *> doomed;
    const TagLib::ID3v2::FrameList &all = tag->frameList();
    for (auto *frame : all)
        if (startsWithAny(frameKey(frame), prefixes))
            doomed << frame;
    for (auto *frame : std::as_const(doomed))
        tag->removeFrame(frame, true);
    return int(doomed.size());
}

// How a SYLT frame's times are read. MP3: the milliseconds of format 1 as
// this program writes them, and format 2, which other taggers use for
// milliseconds; any other format has no known unit and is passed over.
// WAV: hundredths of a second, whatever the format byte says.
enum class SyltUnit { Mp3, Wav };

QString syltToLrc(TagLib::ID3v2::SynchronizedLyricsFrame *frame, SyltUnit unit)
{
    QStringList lines;
    const auto entries = frame->synchedText();
    for (const auto &entry : entries) {
        const qint64 t = entry.time;
        if (unit == SyltUnit::Mp3) {
            lines << QStringLiteral("[%1:%2.%3]%4")
                         .arg(twoDigits(t / 60000), twoDigits((t % 60000) / 1000),
                              twoDigits((t % 1000) / 10),
                              musicLyrics::convertCode(toQ(entry.text)));
        } else {
            lines << QStringLiteral("[%1:%2.%3]%4")
                         .arg(twoDigits(t / 6000), twoDigits((t / 100) % 60),
                              QString::number((t % 100) * 10).rightJustified(3, QLatin1Char('0')),
                              toQ(entry.text));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool syltReadable(TagLib::ID3v2::SynchronizedLyricsFrame *frame, SyltUnit unit)
{
    if (unit == SyltUnit::Wav)
        return true;
    return frame->timestampFormat() == TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMpegFrames
        || frame->timestampFormat() == TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds;
}

EmbeddedLyrics readId3(TagLib::ID3v2::Tag *tag, SyltUnit unit)
{
    EmbeddedLyrics result;
    const TagLib::ID3v2::FrameList &sylts = tag->frameList("SYLT");
    const TagLib::ID3v2::FrameList &uslts = tag->frameList("USLT");
    for (const QString &lan : musicLyrics::STRS_LANS) {
        const ByteVector code = languageBytes(lan);
        for (auto *f : sylts) {
            auto *sylt = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame *>(f);
            if (!result.synced && sylt && sylt->description().isEmpty() && sylt->language() == code
                && syltReadable(sylt, unit))
                result.synced = syltToLrc(sylt, unit);
        }
        for (auto *f : uslts) {
            auto *uslt = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(f);
            if (!result.unsynced && uslt && uslt->description().isEmpty()
                && uslt->language() == code)
                result.unsynced = toQ(uslt->text());
        }
    }
    if (!result.unsynced) {
        const TagLib::ID3v2::FrameList &texts = tag->frameList("TEXT");
        if (!texts.isEmpty()) {
            if (auto *text
                = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(texts.front())) {
                const TagLib::StringList fields = text->fieldList();
                if (!fields.isEmpty()) {
                    const QString first = toQ(fields.front());
                    result.unsynced
                        = unit == SyltUnit::Mp3 ? musicLyrics::convertCode(first) : first;
                }
            }
        }
    }
    return result;
}

// --- Vorbis comments in stored order ----------------------------------------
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

// The VORBIS_COMMENT block of a FLAC file (after an ID3v2 tag, if any).
Fields flacFieldsInOrder(const QString &music)
{
    QFile f(music);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray head = f.read(10);
    qint64 start = 0;
    if (head.size() == 10 && head.startsWith("ID3")) {
        const auto *b = reinterpret_cast<const uchar *>(head.constData());
        start = 10
            + ((qint64(b[6] & 0x7f) << 21) | (qint64(b[7] & 0x7f) << 14)
               | (qint64(b[8] & 0x7f) << 7) | qint64(b[9] & 0x7f));
        if (b[5] & 0x10)
            start += 10; // footer
    }
    if (!f.seek(start) || f.read(4) != "fLaC")
        return {};
    for (;;) {
        const QByteArray header = f.read(4);
        if (header.size() != 4)
            return {};
        const auto *b = reinterpret_cast<const uchar *>(header.constData());
        const bool last = b[0] & 0x80;
        const int type = b[0] & 0x7f;
        const qint64 len = (qint64(b[1]) << 16) | (qint64(b[2]) << 8) | qint64(b[3]);
        if (type == 4)
            return parseVorbisComment(f.read(len));
        if (last || !f.seek(f.pos() + len))
            return {};
    }
}

QString trLyrics(const char *text)
{
    return QCoreApplication::translate("musicLyrics", text);
}

void setWhy(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
}

// A file TagLib opened that can be read and written.
template<typename F> bool writable(const F &file, const QString &music, QString *why)
{
    if (!QFileInfo(music).isFile()) {
        qWarning().noquote() << "lyrics: no such file" << music;
        setWhy(why, trLyrics("文件不存在"));
        return false;
    }
    if (!file.isValid()) {
        qWarning().noquote() << "lyrics: cannot read" << music;
        setWhy(why, trLyrics("无法解析音乐文件"));
        return false;
    }
    if (file.readOnly() || !(QFile::permissions(music) & QFileDevice::WriteOwner)) {
        qWarning().noquote() << "lyrics: cannot write" << music;
        setWhy(why, trLyrics("文件只读"));
        return false;
    }
    return true;
}

// The end of every lyrics save: TagLib has written into `stream`, and the
// file now gets the new content, or stays as it was.
bool commitLyrics(MusicWriteStream &stream, bool saved, const QString &music, QString *why)
{
    if (!saved) {
        stream.discard();
        qWarning().noquote() << "lyrics: saving" << music << "failed";
        setWhy(why, trLyrics("标签库无法写入这个文件的标签"));
        return false;
    }
    if (!stream.commit()) {
        qWarning().noquote() << "lyrics: saving" << music << "failed:" << stream.errorString();
        setWhy(why, stream.errorString());
        return false;
    }
    return true;
}

// TagLib opens any file as WAV and then "saves" nothing into one that is
// not RIFF/WAVE; such a file must give false, not a success.
bool isRiffWave(const QString &music)
{
    QFile f(music);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8) == "WAVE";
}

} // namespace

bool musicLyrics::isLyricsSupported(const QString &music)
{
    static const QStringList supported
        = { QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("wav"),
            QStringLiteral("ogg"), QStringLiteral("ape"),  QStringLiteral("wma") };
    return supported.contains(extensionOf(music));
}

EmbeddedLyrics musicLyrics::getLyrics(const QString &music)
{
    const QString ext = extensionOf(music);
    if (ext == QLatin1String("mp3"))
        return getLyrics_mp3(music);
    if (ext == QLatin1String("flac"))
        return getLyrics_flac(music);
    if (ext == QLatin1String("wav"))
        return getLyrics_wav(music);
    if (ext == QLatin1String("ogg"))
        return getLyrics_ogg(music);
    if (ext == QLatin1String("ape"))
        return getLyrics_ape(music);
    if (ext == QLatin1String("wma"))
        return getLyrics_wma(music);
    return {};
}

std::optional<bool> musicLyrics::saveLyrics(const QString &music, const OptText &synced,
                                            const OptText &unsynced, const QString &lan,
                                            QString *why)
{
    const QString ext = extensionOf(music);
    if (ext == QLatin1String("mp3")) {
        if (unsynced && !saveLyricsUSLT_mp3(music, *unsynced, QStringLiteral("chi"), why))
            return false;
        if (synced && !saveLyricsSYLT_mp3(music, getDataFromLrc_mp3(*synced), lan, why))
            return false;
        return true;
    }
    if (ext == QLatin1String("flac"))
        return saveLyrics_flac(music, synced, unsynced, why);
    if (ext == QLatin1String("wav")) {
        std::optional<WavSyncList> data;
        if (synced)
            data = getDataFromLrc_wav(*synced);
        return saveLyrics_wav(music, data, unsynced, lan, why);
    }
    if (ext == QLatin1String("ogg"))
        return saveLyrics_ogg(music, synced, unsynced, QStringLiteral("zh"), why);
    if (ext == QLatin1String("ape"))
        return saveLyrics_ape(music, synced, unsynced, why);
    if (ext == QLatin1String("wma"))
        return saveLyrics_wma(music, synced, unsynced, why);
    return std::nullopt;
}

bool musicLyrics::isFlacUnsyncedField(const QString &name, const QString &value)
{
    const QString key = name.toUpper();
    if (key == QLatin1String("LYRICIST")) {
        static const QRegularExpression timed(STR_LYRICS_TIME_FORMAT);
        return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
            || timed.match(value).hasMatch();
    }
    return key.startsWith(QLatin1String("LYRIC")) && !key.endsWith(QLatin1String("SYNCED"));
}

// --- reading ---------------------------------------------------------------------

EmbeddedLyrics musicLyrics::getLyrics_mp3(const QString &music)
{
    TagLib::MPEG::File file(fileName(music), false);
    if (!file.isValid() || !file.hasID3v2Tag())
        return {};
    return readId3(file.ID3v2Tag(), SyltUnit::Mp3);
}

EmbeddedLyrics musicLyrics::getLyrics_wav(const QString &music)
{
    TagLib::RIFF::WAV::File file(fileName(music), false);
    if (!file.isValid() || !file.hasID3v2Tag())
        return {};
    return readId3(file.ID3v2Tag(), SyltUnit::Wav);
}

EmbeddedLyrics musicLyrics::getLyrics_flac(const QString &music)
{
    EmbeddedLyrics result;
    // Unsynchronised lyrics live in LYRICS; lyrics that earlier versions
    // wrote to LYRICIST are read only when no other field holds lyrics.
    OptText fromLyricist;
    const Fields fields = flacFieldsInOrder(music);
    for (const auto &field : fields) {
        const QString name = field.first.toUpper();
        const bool syncedName = name.endsWith(QLatin1String("SYNCED"));
        if (syncedName && LyricsManager::reTime().match(field.second).hasMatch()) {
            if (!result.synced)
                result.synced = field.second;
        } else if (syncedName) {
            if (!result.unsynced)
                result.unsynced = field.second;
        } else if (isFlacUnsyncedField(name, field.second)) {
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

EmbeddedLyrics musicLyrics::getLyrics_ogg(const QString &music)
{
    TagLib::Ogg::Vorbis::File file(fileName(music), false);
    if (!file.isValid())
        return {};
    const ByteVector packet = file.packet(1);
    static const char magic[] = "\x03vorbis";
    if (packet.size() < 7 || !packet.startsWith(ByteVector(magic, 7)))
        return {};
    const Fields fields
        = parseVorbisComment(QByteArray(packet.data() + 7, qsizetype(packet.size()) - 7));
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

EmbeddedLyrics musicLyrics::getLyrics_ape(const QString &music)
{
    TagLib::APE::File file(fileName(music), false);
    if (!file.isValid())
        return {};
    TagLib::APE::Tag *tag = file.APETag(false);
    if (!tag)
        return {};
    EmbeddedLyrics result;
    const TagLib::APE::ItemListMap &items = tag->itemListMap();
    const auto value = [&](const char *key) -> OptText {
        const auto it = items.find(key);
        if (it == items.end() || it->second.type() != TagLib::APE::Item::Text)
            return std::nullopt;
        return toQ(it->second.toString());
    };
    result.synced = value("SYNCEDLYRICS");
    result.unsynced = value("LYRICS");
    return result;
}

EmbeddedLyrics musicLyrics::getLyrics_wma(const QString &music)
{
    TagLib::ASF::File file(fileName(music), false);
    if (!file.isValid() || !file.tag())
        return {};
    EmbeddedLyrics result;
    const TagLib::ASF::AttributeListMap &attrs = file.tag()->attributeListMap();
    const auto synced = attrs.find("WM/Lyrics_Synchronised");
    if (synced != attrs.end() && !synced->second.isEmpty()) {
        const ByteVector bytes = synced->second.front().toByteVector();
        result.synced = lrcFromWmaSynced(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    const auto plain = attrs.find("WM/Lyrics");
    if (plain != attrs.end() && !plain->second.isEmpty())
        result.unsynced = toQ(plain->second.front().toString());
    return result;
}

QString musicLyrics::lrcFromWmaSynced(const QByteArray &data)
{
    QStringList lines;
    const qsizetype n = data.size();
    qsizetype pos = 0;
    while (pos + 8 <= n) {
        const quint64 time = qFromLittleEndian<quint64>(data.constData() + pos);
        const qsizetype textStart = pos + 8;
        qsizetype end = -1;
        for (qsizetype i = textStart; i + 1 < n; i += 2) {
            if (data.at(i) == 0 && data.at(i + 1) == 0) {
                end = i;
                break;
            }
        }
        if (end < 0)
            break;
        // Broken UTF-16 (a lone surrogate) becomes U+FFFD; the records after
        // it are still read.
        QStringDecoder decode(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        QString text = decode(QByteArrayView(data.constData() + textStart, end - textStart));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
        const quint64 unit = 10000000ULL;
        lines << QStringLiteral("[%1:%2.%3] %4")
                     .arg(QString::number(time / (60 * unit)).rightJustified(2, QLatin1Char('0')),
                          twoDigits(qint64((time / unit) % 60)),
                          twoDigits(qint64((time % unit) / 100000)), text);
        pos = end + 2;
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray musicLyrics::wmaSyncedFromLrc(const QString &lrc)
{
    QByteArray out;
    const QStringList lines = LyricsManager::splitLines(lrc.trimmed());
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = reLeadingTimeTag().match(line);
        if (!m.hasMatch())
            continue;
        const QString tag = m.captured(0).mid(1, m.captured(0).size() - 2);
        const qsizetype colon = tag.indexOf(QLatin1Char(':'));
        double minutes = 0;
        double seconds = 0;
        if (!timeTagValue(tag.left(colon), tag.mid(colon + 1), &minutes, &seconds))
            continue;
        const double units = std::round(minutes * 60.0 * 1e7 + seconds * 1e7);
        if (!std::isfinite(units) || units >= 18446744073709549568.0) // past 64 bits
            continue;
        char time[8];
        qToLittleEndian<quint64>(quint64(units), time);
        out.append(time, 8);
        // A NUL would end the record early and spoil the ones after it.
        QString text = line.mid(line.indexOf(QLatin1Char(']')) + 1);
        text.remove(QChar(0));
        for (const QChar c : std::as_const(text)) {
            char unit[2];
            qToLittleEndian<quint16>(c.unicode(), unit);
            out.append(unit, 2);
        }
        out.append('\0');
        out.append('\0');
    }
    return out;
}

// --- LRC to frame data -----------------------------------------------------------

namespace {

// The timed lines of LRC text with their times counted in `perSecond` units
// (1000 for mp3 frames, 100 for wav); a time that does not fit is skipped.
QList<QPair<qint64, QString>> timedLines(const QString &lrc, double perSecond)
{
    QList<QPair<qint64, QString>> timed;
    const QStringList lines = LyricsManager::splitLines(lrc);
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = reLrcLine().match(line);
        double minutes = 0;
        double seconds = 0;
        if (!m.hasMatch() || !timeTagValue(m.captured(1), m.captured(2), &minutes, &seconds))
            continue;
        const double units = std::round(minutes * 60.0 * perSecond + seconds * perSecond);
        if (!std::isfinite(units) || units > double(std::numeric_limits<qint64>::max() / 2))
            continue;
        timed.append({ qint64(units), m.captured(3).trimmed() });
    }
    return timed;
}

} // namespace

Mp3SyncList musicLyrics::getDataFromLrc_mp3(const QString &lrc)
{
    Mp3SyncList list;
    for (const auto &[ms, text] : timedLines(lrc, 1000.0))
        list.append({ ms, text });
    return list;
}

WavSyncList musicLyrics::getDataFromLrc_wav(const QString &lrc)
{
    WavSyncList list;
    for (const auto &[cs, text] : timedLines(lrc, 100.0))
        list.append({ text, cs });
    return list;
}

QString musicLyrics::cleanNotTimeLyrics(const QString &lrc)
{
    QStringList kept;
    const QStringList lines = LyricsManager::splitLines(lrc);
    for (const QString &line : lines)
        if (reLrcLine().match(line).hasMatch())
            kept << line;
    return kept.join(QLatin1Char('\n'));
}

QString musicLyrics::convertCode(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return text;
    const QByteArray bytes = text.toLatin1();
    for (const char *codec : { "UTF-8", "GBK", "Big5", "GB2312" }) {
        if (const std::optional<QString> decoded = LyricsFileText::decodeStrict(bytes, codec))
            return *decoded;
    }
    return text;
}

// --- writing ---------------------------------------------------------------------

bool musicLyrics::saveLyricsSYLT_mp3(const QString &music, const Mp3SyncList &data,
                                     const QString &lan, QString *why)
{
    if (!QFileInfo(music).isFile()) {
        qWarning().noquote() << QStringLiteral("错误：文件 '%1' 不存在！").arg(music);
        setWhy(why, trLyrics("文件不存在"));
        return false;
    }
    if (!validLanguage(lan)) {
        qWarning().noquote() << QStringLiteral("添加歌词时出错：") << "language" << lan
                             << "is not a three-letter code";
        setWhy(why, trLyrics("语言代码不是三个字母：%1").arg(lan));
        return false;
    }
    MusicWriteStream stream(music);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!writable(file, music, why)) {
        qWarning().noquote() << QStringLiteral("添加歌词时出错：") << "cannot open" << music;
        return false;
    }
    TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList entries;
    for (const auto &pair : data) {
        // A SYLT time has 32 bits.
        if (pair.first < 0 || pair.first > qint64(std::numeric_limits<quint32>::max())) {
            qWarning().noquote() << QStringLiteral(
                                        "警告：无法将时间戳 '%1' 转换为整数，跳过此歌词行")
                                        .arg(pair.first);
            continue;
        }
        entries.append({ unsigned(pair.first), toT(pair.second) });
    }
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    const ByteVector code = languageBytes(lan);
    QList<TagLib::ID3v2::Frame *> same;
    const TagLib::ID3v2::FrameList &sylts = tag->frameList("SYLT");
    for (auto *f : sylts) {
        auto *sylt = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame *>(f);
        if (sylt && sylt->description().isEmpty() && sylt->language() == code)
            same << f;
    }
    for (auto *f : std::as_const(same))
        tag->removeFrame(f, true);
    auto *frame = new TagLib::ID3v2::SynchronizedLyricsFrame(String::UTF8);
    frame->setLanguage(code);
    // Format 1 with the times in milliseconds, as this program has always
    // stored them (and reads them back).
    frame->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMpegFrames);
    frame->setType(TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics);
    frame->setDescription(String());
    frame->setSynchedText(entries);
    tag->addFrame(frame);
    if (!commitLyrics(stream,
                      file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                                TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate),
                      music, why)) {
        qWarning().noquote() << QStringLiteral("添加歌词时出错：") << "saving" << music << "failed";
        return false;
    }
    qInfo().noquote() << QStringLiteral("成功添加同步歌词到 %1").arg(music);
    return true;
}

bool musicLyrics::saveLyricsUSLT_mp3(const QString &music, const QString &text, const QString &lan,
                                     QString *why)
{
    if (!validLanguage(lan)) {
        qWarning().noquote() << QStringLiteral("保存失败: ") << "language" << lan
                             << "is not a three-letter code";
        setWhy(why, trLyrics("语言代码不是三个字母：%1").arg(lan));
        return false;
    }
    MusicWriteStream stream(music);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!writable(file, music, why)) {
        qWarning().noquote() << QStringLiteral("保存失败: ") << "cannot open" << music;
        return false;
    }
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    const ByteVector code = languageBytes(lan);
    QList<TagLib::ID3v2::Frame *> same;
    const TagLib::ID3v2::FrameList &uslts = tag->frameList("USLT");
    for (auto *f : uslts) {
        auto *uslt = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(f);
        if (uslt && uslt->description().isEmpty() && uslt->language() == code)
            same << f;
    }
    for (auto *f : std::as_const(same))
        tag->removeFrame(f, true);
    auto *frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(String::UTF8);
    frame->setLanguage(code);
    frame->setDescription(String());
    frame->setText(toT(text));
    tag->addFrame(frame);
    if (!commitLyrics(stream,
                      file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                                TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate),
                      music, why)) {
        qWarning().noquote() << QStringLiteral("保存失败: ") << "saving" << music << "failed";
        return false;
    }
    qInfo().noquote() << QStringLiteral("歌词嵌入成功！");
    return true;
}

bool musicLyrics::saveLyrics_wav(const QString &music, const std::optional<WavSyncList> &data,
                                 const OptText &unsynced, const QString &lan, QString *why)
{
    if (!validLanguage(lan)) {
        qWarning().noquote() << "lyrics: language" << lan << "is not a three-letter code";
        setWhy(why, trLyrics("语言代码不是三个字母：%1").arg(lan));
        return false;
    }
    if (!isRiffWave(music)) {
        qWarning().noquote() << "lyrics: not a WAV file:" << music;
        setWhy(why, trLyrics("不是 WAV 文件"));
        return false;
    }
    MusicWriteStream stream(music);
    TagLib::RIFF::WAV::File file(&stream, false);
    if (!writable(file, music, why))
        return false;
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag();
    const ByteVector code = languageBytes(lan);
    if (data) {
        TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList entries;
        for (const auto &pair : *data) {
            if (pair.second < 0 || pair.second > qint64(std::numeric_limits<quint32>::max())) {
                qWarning().noquote()
                    << QStringLiteral("警告：无法将时间戳 '%1' 转换为整数，跳过此歌词行")
                           .arg(pair.second);
                continue;
            }
            entries.append({ unsigned(pair.second), toT(pair.first) });
        }
        removeFrames(tag, { QStringLiteral("sylt") });
        auto *frame = new TagLib::ID3v2::SynchronizedLyricsFrame(String::UTF8);
        frame->setLanguage(code);
        // Format 2 with the times in hundredths of a second, as this program
        // has always stored them in WAV files (and reads them back).
        frame->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
        frame->setType(TagLib::ID3v2::SynchronizedLyricsFrame::Lyrics);
        frame->setSynchedText(entries);
        tag->addFrame(frame);
    }
    if (unsynced) {
        removeFrames(tag, { QStringLiteral("uslt") });
        auto *frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(String::UTF8);
        frame->setLanguage(code);
        frame->setText(toT(*unsynced));
        tag->addFrame(frame);
    }
    return commitLyrics(stream, file.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone),
                        music, why);
}

namespace {

// FLAC and Ogg Vorbis: each given kind replaces the values of its field.
bool saveXiph(TagLib::File &file, MusicWriteStream &stream, TagLib::Ogg::XiphComment *comment,
              const QString &music,
              const std::initializer_list<std::pair<const char *, const OptText *>> &fields,
              const QString &unsyncedName, QString *why)
{
    if (!writable(file, music, why))
        return false;
    if (!comment) {
        setWhy(why, trLyrics("文件没有 Vorbis 注释"));
        return false;
    }
    for (const auto &[name, value] : fields) {
        if (!*value)
            continue;
        const String key = name ? String(name) : toT(unsyncedName);
        comment->addField(key, toT(**value), true);
    }
    return commitLyrics(stream, file.save(), music, why);
}

// Whether any value of a Vorbis comment field holds unsynchronised lyrics.
bool holdsFlacUnsynced(const String &key, const TagLib::StringList &values)
{
    for (const String &v : values)
        if (musicLyrics::isFlacUnsyncedField(toQ(key), toQ(v)))
            return true;
    return false;
}

} // namespace

bool musicLyrics::saveLyrics_flac(const QString &music, const OptText &synced,
                                  const OptText &unsynced, QString *why)
{
    MusicWriteStream stream(music);
    TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::Ogg::XiphComment *comment = file.isValid() ? file.xiphComment(true) : nullptr;
    if (comment && unsynced) {
        // One file holds one unsynchronised lyrics: the other fields that
        // are read as such (lyrics that earlier versions wrote to LYRICIST
        // among them) go; a songwriter credit in LYRICIST stays.
        QList<String> doomed;
        const TagLib::Ogg::FieldListMap &map = comment->fieldListMap();
        for (const auto &field : map) {
            if (field.first == "LYRICS")
                continue;
            const bool same = field.second.size() == 1 && toQ(field.second.front()) == *unsynced;
            if (holdsFlacUnsynced(field.first, field.second) || (same && field.first == "LYRICIST"))
                doomed << field.first;
        }
        for (const String &key : std::as_const(doomed))
            comment->removeFields(key);
    }
    return saveXiph(file, stream, comment, music,
                    { { "lyricssynced", &synced }, { "LYRICS", &unsynced } }, QString(), why);
}

bool musicLyrics::saveLyrics_ogg(const QString &music, const OptText &synced,
                                 const OptText &unsynced, const QString &lan, QString *why)
{
    MusicWriteStream stream(music);
    TagLib::Ogg::Vorbis::File file(&stream, false);
    const QString name = lan.isEmpty() ? QStringLiteral("LYRICS") : QStringLiteral("LYRICS:") + lan;
    return saveXiph(file, stream, file.isValid() ? file.tag() : nullptr, music,
                    { { "SYNCEDLYRICS", &synced }, { nullptr, &unsynced } }, name, why);
}

bool musicLyrics::saveLyrics_ape(const QString &music, const OptText &synced,
                                 const OptText &unsynced, QString *why)
{
    MusicWriteStream stream(music);
    TagLib::APE::File file(&stream, false);
    if (!writable(file, music, why))
        return false;
    TagLib::APE::Tag *tag = file.APETag(true);
    if (synced)
        tag->setItem("SYNCEDLYRICS", TagLib::APE::Item("SYNCEDLYRICS", toT(*synced)));
    if (unsynced)
        tag->setItem("LYRICS", TagLib::APE::Item("LYRICS", toT(*unsynced)));
    return commitLyrics(stream, file.save(), music, why);
}

bool musicLyrics::saveLyrics_wma(const QString &music, const OptText &synced,
                                 const OptText &unsynced, QString *why)
{
    MusicWriteStream stream(music);
    TagLib::ASF::File file(&stream, false);
    if (!writable(file, music, why))
        return false;
    if (!file.tag()) {
        setWhy(why, trLyrics("无法解析音乐文件"));
        return false;
    }
    TagLib::ASF::Tag *tag = file.tag();
    if (unsynced)
        tag->setAttribute("WM/Lyrics", TagLib::ASF::Attribute(toT(*unsynced)));
    if (synced) {
        const QByteArray bytes = wmaSyncedFromLrc(*synced);
        tag->setAttribute(
            "WM/Lyrics_Synchronised",
            TagLib::ASF::Attribute(ByteVector(bytes.constData(), unsigned(bytes.size()))));
    }
    return commitLyrics(stream, file.save(), music, why);
}

// --- removing --------------------------------------------------------------------

bool musicLyrics::removeLyrics(const QString &music, QString *why)
{
    const QString ext = extensionOf(music);
    MusicWriteStream stream(music);
    // Removing nothing leaves the file as it is; saving then would only
    // rewrite the tag.
    const auto finish = [&](int removed, const std::function<bool()> &save) {
        if (removed == 0)
            return true;
        return commitLyrics(stream, save(), music, why);
    };
    if (ext == QLatin1String("mp3")) {
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!writable(file, music, why))
            return false;
        const int removed
            = file.hasID3v2Tag() ? removeFrames(file.ID3v2Tag(), STRS_MP3_LYRICS_KEYWORDS) : 0;
        return finish(removed, [&] {
            return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3,
                             TagLib::File::DoNotDuplicate);
        });
    }
    if (ext == QLatin1String("wav")) {
        if (!isRiffWave(music)) {
            setWhy(why, trLyrics("不是 WAV 文件"));
            return false;
        }
        TagLib::RIFF::WAV::File file(&stream, false);
        if (!writable(file, music, why))
            return false;
        const int removed
            = file.hasID3v2Tag() ? removeFrames(file.ID3v2Tag(), STRS_WAV_LYRICS_KEYWORDS) : 0;
        return finish(removed, [&] {
            return file.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone);
        });
    }
    const auto removeXiph = [&](TagLib::File &file, TagLib::Ogg::XiphComment *comment,
                                const QStringList &prefixes, bool flac) {
        if (!writable(file, music, why))
            return false;
        QList<String> doomed;
        if (comment) {
            const TagLib::Ogg::FieldListMap &map = comment->fieldListMap();
            for (const auto &field : map) {
                if (!startsWithAny(toQ(field.first), prefixes))
                    continue;
                // A songwriter credit in a FLAC's LYRICIST is not lyrics.
                if (flac && field.first == "LYRICIST"
                    && !holdsFlacUnsynced(field.first, field.second))
                    continue;
                doomed << field.first;
            }
            for (const String &key : std::as_const(doomed))
                comment->removeFields(key);
        }
        return finish(int(doomed.size()), [&] { return file.save(); });
    };
    if (ext == QLatin1String("flac")) {
        TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        return removeXiph(file, file.isValid() ? file.xiphComment(false) : nullptr,
                          STRS_FLAC_LYRICS_KEYWORDS, true);
    }
    if (ext == QLatin1String("ogg")) {
        TagLib::Ogg::Vorbis::File file(&stream, false);
        return removeXiph(file, file.isValid() ? file.tag() : nullptr, STRS_OGG_LYRICS_KEYWORDS,
                          false);
    }
    if (ext == QLatin1String("ape")) {
        TagLib::APE::File file(&stream, false);
        if (!writable(file, music, why))
            return false;
        QList<String> doomed;
        if (TagLib::APE::Tag *tag = file.APETag(false)) {
            const TagLib::APE::ItemListMap &items = tag->itemListMap();
            for (const auto &item : items)
                if (startsWithAny(toQ(item.first), STRS_APE_LYRICS_KEYWORDS))
                    doomed << item.first;
            for (const String &key : std::as_const(doomed))
                tag->removeItem(key);
        }
        return finish(int(doomed.size()), [&] { return file.save(); });
    }
    if (ext == QLatin1String("wma")) {
        TagLib::ASF::File file(&stream, false);
        if (!writable(file, music, why))
            return false;
        if (!file.tag()) {
            setWhy(why, trLyrics("无法解析音乐文件"));
            return false;
        }
        QList<String> doomed;
        const TagLib::ASF::AttributeListMap &attrs = file.tag()->attributeListMap();
        for (const auto &attr : attrs)
            if (startsWithAny(toQ(attr.first), STRS_WMA_LYRICS_KEYWORDS))
                doomed << attr.first;
        for (const String &key : std::as_const(doomed))
            file.tag()->removeItem(key);
        return finish(int(doomed.size()), [&] { return file.save(); });
    }
    setWhy(why, trLyrics("这种格式没有歌词"));
    return false;
}
