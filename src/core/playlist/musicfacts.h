// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// What is known of one music from its tags: the five text fields, the play
// length and the bit rate text. The editor shows these in its rows, the tag
// cache keeps them, and the template engine asks a reader for them once per
// music and render (the default reader opens the file through musicInfo,
// tests hand in their own).
struct MusicFacts
{
    // False when the music could not be opened: the texts are then empty and
    // its length is written as "0".
    bool readable = false;
    QString title;
    QString album;
    QString artist;
    double length = 0.0; // seconds
    QString year;
    QString genre;
    QString bitrate; // "320 KB"

    bool operator==(const MusicFacts &o) const
    {
        return readable == o.readable && title == o.title && artist == o.artist && album == o.album
            && year == o.year && genre == o.genre && length == o.length && bitrate == o.bitrate;
    }
    bool operator!=(const MusicFacts &o) const { return !(*this == o); }
};

using MusicFactsReader = std::function<MusicFacts(const QString &path)>;
// The facts of the music at a position of a list, for a caller that keeps
// them beside its list (the editor's rows): no look-up by path. The answer
// needs to stay valid only until the next call.
using MusicFactsAt = std::function<const MusicFacts &(qsizetype index)>;

// Reads the facts of one music with one open of the file.
MusicFacts readMusicFacts(const QString &path);
