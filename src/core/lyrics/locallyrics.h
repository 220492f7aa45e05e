// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The search for a music's lyrics file below a folder the user chose, which
// may be a whole drive. The walk reports each folder it enters so that a
// window can show progress and stop it. Stateless; any thread.
class LocalLyrics
{
public:
    inline static const QStringList STRS_LYRICS_EXTENSIONS = { QStringLiteral("lrc") };

    // Whether a lyrics file's name fits a music: the music's own file name,
    // or "artist - title" (or "title - artist") split at " - " first and then
    // at the first other separator ("-", ".", "_", a space), the title similar
    // and the artist equal; a name without any separator is compared whole
    // with the title alone and with artist and title written together.
    static bool isLyricsMatch(const QString &lyricsPath, const QString &musicPath,
                              const QString &title, const QString &artist, double threshold);

    // Called on entering each folder with the folder, how many entries of
    // the chosen folder are done and how many there are; false stops.
    using Progress = std::function<bool(const QString &folder, int done, int total)>;

    struct Result
    {
        QString path; // the lyrics file found; empty when none
        bool cancelled = false;
    };

    // The first matching lyrics file under `folder`, depth first in name
    // order, each sub-folder entered where it is met. Linked folders are not
    // entered, so a link back to a parent cannot loop forever.
    static Result findLocalLyrics(const QString &folder, const QString &musicPath,
                                  const QString &title, const QString &artist, double threshold,
                                  const Progress &progress = {});
    // The same with the title and artist read from the music's tags (empty
    // when it has none).
    static Result findLocalLyrics(const QString &folder, const QString &musicPath, double threshold,
                                  const Progress &progress = {});
};
