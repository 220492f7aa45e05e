// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

using OptText = std::optional<QString>;

// The lyrics kept in one music file: synchronised lyrics as LRC text and
// unsynchronised lyrics as plain text; either may be absent.
struct EmbeddedLyrics
{
    std::optional<QString> synced;
    std::optional<QString> unsynced;
};

// (time in the frame's unit, text): the timed lines of an ID3 SYLT frame.
using TimedLines = QList<QPair<qint64, QString>>;

// What one lyrics save stores into a music file. A kind left out stays as
// it is in the file.
struct LyricsEdit
{
    // Synchronised lyrics as LRC text ...
    OptText synced;
    // ... or, for the SYLT frame of an ID3 tag, its timed lines as they are
    // to be stored: milliseconds in MP3 files, hundredths of a second in WAV
    // files. Given, it stands for `synced`.
    std::optional<TimedLines> timed;
    OptText unsynced;
    // The language of the lyrics (the three-letter code of ID3 frames).
    QString lan = QStringLiteral("chi");
    // The language of the unsynchronised lyrics where the caller fixes it:
    // the code of an ID3 USLT frame, the suffix of an Ogg Vorbis LYRICS:
    // field (empty: the field LYRICS alone). Unset, each format takes its
    // own: chi in MP3 files, `lan` in WAV files, zh in Ogg Vorbis files.
    std::optional<QString> unsyncedLan;

    bool isEmpty() const { return !synced && !timed && !unsynced; }
};
