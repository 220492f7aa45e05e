// SPDX-License-Identifier: GPL-3.0-or-later
#include "musiclyrics.h"

#include "lyricsfiletext.h"
#include "lyricsmanager.h"

#include "musicfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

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

QString trLyrics(const char *text)
{
    return QCoreApplication::translate("musicLyrics", text);
}

void setWhy(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
}

// The music file opened as `format` (the extension of the format's files,
// lower case), or nullptr with the reason in *why.
std::unique_ptr<MusicFile> openAs(const QString &music, const QString &format, QString *why)
{
    if (!QFileInfo(music).isFile()) {
        qWarning().noquote() << QStringLiteral("错误：文件 '%1' 不存在！").arg(music);
        setWhy(why, trLyrics("文件不存在"));
        return nullptr;
    }
    std::unique_ptr<MusicFile> file = MusicFile::open(music, format);
    if (!file) {
        qWarning().noquote() << "lyrics: cannot read" << music;
        setWhy(why, trLyrics("无法解析音乐文件"));
    }
    return file;
}

EmbeddedLyrics readAs(const QString &music, const QString &format)
{
    // Reading never fails: a file that cannot be opened holds nothing.
    if (!QFileInfo(music).isFile())
        return {};
    const std::unique_ptr<MusicFile> file = MusicFile::open(music, format);
    return file ? file->lyrics() : EmbeddedLyrics();
}

bool saveAs(const QString &music, const QString &format, const LyricsEdit &edit, QString *why)
{
    const std::unique_ptr<MusicFile> file = openAs(music, format, why);
    if (!file)
        return false;
    const bool saved = file->saveLyrics(edit);
    setWhy(why, file->errorString());
    return saved;
}

// Synchronised lyrics as LRC text and unsynchronised lyrics.
bool saveKinds(const QString &music, const QString &format, const OptText &synced,
               const OptText &unsynced, QString *why, const QString &lan = QStringLiteral("chi"),
               const std::optional<QString> &unsyncedLan = std::nullopt)
{
    LyricsEdit edit;
    edit.synced = synced;
    edit.unsynced = unsynced;
    edit.lan = lan;
    edit.unsyncedLan = unsyncedLan;
    return saveAs(music, format, edit, why);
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
    if (!isLyricsSupported(music))
        return {};
    return readAs(music, extensionOf(music));
}

std::optional<bool> musicLyrics::saveLyrics(const QString &music, const OptText &synced,
                                            const OptText &unsynced, const QString &lan,
                                            QString *why)
{
    if (!isLyricsSupported(music))
        return std::nullopt;
    return saveKinds(music, extensionOf(music), synced, unsynced, why, lan);
}

bool musicLyrics::removeLyrics(const QString &music, QString *why)
{
    if (!isLyricsSupported(music)) {
        setWhy(why, trLyrics("这种格式没有歌词"));
        return false;
    }
    const std::unique_ptr<MusicFile> file = openAs(music, extensionOf(music), why);
    if (!file)
        return false;
    const bool removed = file->removeLyrics();
    setWhy(why, file->errorString());
    return removed;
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

// --- one format --------------------------------------------------------------------

EmbeddedLyrics musicLyrics::getLyrics_mp3(const QString &music)
{
    return readAs(music, QStringLiteral("mp3"));
}

EmbeddedLyrics musicLyrics::getLyrics_wav(const QString &music)
{
    return readAs(music, QStringLiteral("wav"));
}

EmbeddedLyrics musicLyrics::getLyrics_flac(const QString &music)
{
    return readAs(music, QStringLiteral("flac"));
}

EmbeddedLyrics musicLyrics::getLyrics_ogg(const QString &music)
{
    return readAs(music, QStringLiteral("ogg"));
}

EmbeddedLyrics musicLyrics::getLyrics_ape(const QString &music)
{
    return readAs(music, QStringLiteral("ape"));
}

EmbeddedLyrics musicLyrics::getLyrics_wma(const QString &music)
{
    return readAs(music, QStringLiteral("wma"));
}

bool musicLyrics::saveLyricsSYLT_mp3(const QString &music, const Mp3SyncList &data,
                                     const QString &lan, QString *why)
{
    LyricsEdit edit;
    edit.timed = data;
    edit.lan = lan;
    return saveAs(music, QStringLiteral("mp3"), edit, why);
}

bool musicLyrics::saveLyricsUSLT_mp3(const QString &music, const QString &text, const QString &lan,
                                     QString *why)
{
    return saveKinds(music, QStringLiteral("mp3"), std::nullopt, text, why, lan, lan);
}

bool musicLyrics::saveLyrics_wav(const QString &music, const std::optional<WavSyncList> &data,
                                 const OptText &unsynced, const QString &lan, QString *why)
{
    LyricsEdit edit;
    if (data) {
        edit.timed.emplace();
        for (const auto &[text, time] : *data)
            edit.timed->append({ time, text });
    }
    edit.unsynced = unsynced;
    edit.lan = lan;
    edit.unsyncedLan = lan;
    return saveAs(music, QStringLiteral("wav"), edit, why);
}

bool musicLyrics::saveLyrics_flac(const QString &music, const OptText &synced,
                                  const OptText &unsynced, QString *why)
{
    return saveKinds(music, QStringLiteral("flac"), synced, unsynced, why);
}

bool musicLyrics::saveLyrics_ogg(const QString &music, const OptText &synced,
                                 const OptText &unsynced, const QString &lan, QString *why)
{
    return saveKinds(music, QStringLiteral("ogg"), synced, unsynced, why, lan, lan);
}

bool musicLyrics::saveLyrics_ape(const QString &music, const OptText &synced,
                                 const OptText &unsynced, QString *why)
{
    return saveKinds(music, QStringLiteral("ape"), synced, unsynced, why);
}

bool musicLyrics::saveLyrics_wma(const QString &music, const OptText &synced,
                                 const OptText &unsynced, QString *why)
{
    return saveKinds(music, QStringLiteral("wma"), synced, unsynced, why);
}

// --- conversions -------------------------------------------------------------------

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
