// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "embeddedlyrics.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// (time in milliseconds, text) for the SYLT frame of an MP3 file.
using Mp3SyncList = TimedLines;
// (text, time in hundredths of a second) for the SYLT frame of a WAV file.
using WavSyncList = QList<QPair<QString, qint64>>;

// Reads, writes and removes the lyrics embedded in music files of the six
// formats that can hold them (mp3, wav, flac, ogg, ape, wma), chosen by the
// file's extension. Callers always exchange synchronised lyrics as LRC text.
// Each format's own representation is made and read by its MusicFile class
// (MusicFile::lyrics, saveLyrics, removeLyrics); the conversions between LRC
// text and the frame data those classes store are here.
class musicLyrics
{
public:
    inline static const QString STR_LYRICS_TIME_FORMAT = QStringLiteral("\\[\\d+:[\\d\\.:]+\\]");
    inline static const QString STR_LYRICS_MATCH
        = QStringLiteral("\\[(\\d+):([\\d\\.:]+)\\](.*?)$");
    inline static const QStringList STRS_LANS
        = { QStringLiteral("XXX"), QStringLiteral("chi"), QStringLiteral("zho"),
            QStringLiteral("eng"), QStringLiteral("jpn"), QStringLiteral("kor") };
    inline static const QStringList STRS_MP3_LYRICS_KEYWORDS
        = { QStringLiteral("sylt::"), QStringLiteral("uslt::"), QStringLiteral("text") };
    inline static const QStringList STRS_FLAC_LYRICS_KEYWORDS
        = { QStringLiteral("lyric"), QStringLiteral("synced") };
    inline static const QStringList STRS_WAV_LYRICS_KEYWORDS
        = { QStringLiteral("sylt"), QStringLiteral("uslt"), QStringLiteral("text") };
    inline static const QStringList STRS_OGG_LYRICS_KEYWORDS
        = { QStringLiteral("lyrics"), QStringLiteral("syncedlyrics"), QStringLiteral("text") };
    inline static const QStringList STRS_APE_LYRICS_KEYWORDS
        = { QStringLiteral("lyrics"), QStringLiteral("syncedlyrics") };
    inline static const QStringList STRS_WMA_LYRICS_KEYWORDS
        = { QStringLiteral("wm/lyrics_synchronised"), QStringLiteral("wm/lyrics") };

    // The extensions with lyrics support, in lower case.
    static bool isLyricsSupported(const QString &music);

    static EmbeddedLyrics getLyrics(const QString &music);
    // true, false, or nothing for a format without lyrics support. A save
    // that fails leaves the music file as it was and puts the reason in
    // *why; after an interruption the file is the old or the new one.
    static std::optional<bool> saveLyrics(const QString &music, const OptText &synced = {},
                                          const OptText &unsynced = {},
                                          const QString &lan = QStringLiteral("chi"),
                                          QString *why = nullptr);
    static bool removeLyrics(const QString &music, QString *why = nullptr);

    // Whether a FLAC/Vorbis comment field holds unsynchronised lyrics. Our
    // lyrics go to LYRICS; LYRICIST is the songwriter, and counts as lyrics
    // (written there by earlier versions) only when its value spans several
    // lines or carries an LRC time tag: a credit is one line of names.
    static bool isFlacUnsyncedField(const QString &name, const QString &value);

    static Mp3SyncList getDataFromLrc_mp3(const QString &lrc);
    static WavSyncList getDataFromLrc_wav(const QString &lrc);
    static QString cleanNotTimeLyrics(const QString &lrc);
    static QString convertCode(const QString &text);

    static bool saveLyricsSYLT_mp3(const QString &music, const Mp3SyncList &data,
                                   const QString &lan = QStringLiteral("chi"),
                                   QString *why = nullptr);
    static bool saveLyricsUSLT_mp3(const QString &music, const QString &text,
                                   const QString &lan = QStringLiteral("chi"),
                                   QString *why = nullptr);
    static bool saveLyrics_flac(const QString &music, const OptText &synced = {},
                                const OptText &unsynced = {}, QString *why = nullptr);
    static bool saveLyrics_ogg(const QString &music, const OptText &synced = {},
                               const OptText &unsynced = {},
                               const QString &lan = QStringLiteral("zh"), QString *why = nullptr);
    static bool saveLyrics_ape(const QString &music, const OptText &synced = {},
                               const OptText &unsynced = {}, QString *why = nullptr);
    static bool saveLyrics_wma(const QString &music, const OptText &synced = {},
                               const OptText &unsynced = {}, QString *why = nullptr);
    static bool saveLyrics_wav(const QString &music, const std::optional<WavSyncList> &data = {},
                               const OptText &unsynced = {},
                               const QString &lan = QStringLiteral("chi"), QString *why = nullptr);

    static EmbeddedLyrics getLyrics_mp3(const QString &music);
    static EmbeddedLyrics getLyrics_wav(const QString &music);
    static EmbeddedLyrics getLyrics_flac(const QString &music);
    static EmbeddedLyrics getLyrics_ogg(const QString &music);
    static EmbeddedLyrics getLyrics_ape(const QString &music);
    static EmbeddedLyrics getLyrics_wma(const QString &music);

    // The value of WM/Lyrics_Synchronised for LRC text, and back.
    static QByteArray wmaSyncedFromLrc(const QString &lrc);
    static QString lrcFromWmaSynced(const QByteArray &data);
};
