// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// What the template engine needs to know of one music from its tags. The
// engine asks a reader for these once per music and render; the default
// reader opens the file through musicInfo, tests hand in their own.
struct MusicFacts
{
    // False when the music could not be opened: the texts are then empty and
    // its length is written as "0".
    bool readable = false;
    QString title;
    QString album;
    QString artist;
    double length = 0.0; // seconds
};

using MusicFactsReader = std::function<MusicFacts(const QString &path)>;

// Reads title, album, artist and play length of one music with one open.
MusicFacts readMusicFacts(const QString &path);
