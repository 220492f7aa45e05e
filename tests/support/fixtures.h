// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What many tests make and judge alike: music made by the fixture
// generators in tests/fixtures (Python with mutagen), mutagen's view of a
// file, silent WAV files, the dialogs a test was asked, and the settings an
// editor test starts from.
namespace Fixtures {

// Debian's Python, which runs the fixture scripts and the judges.
QString python();
// The path of tests/fixtures/<name>.
QString script(const QString &name);

// Runs make_music.py into `dir` for the comma-separated `formats`, tagged
// or not. False (with the script's errors printed) when it failed.
bool makeMusic(const QString &dir, const QString &formats, bool untagged = false);

// What mutagen_tags.py reports for one file (its object in the report);
// empty when the judge failed (its errors are printed).
QJsonObject mutagen(const QString &path);

// Writes a PCM WAV file of silence (8 kHz, mono, 8 bit), for lengths beyond
// what the encoder fixtures make. The path, or empty when it failed.
QString writeSilentWav(const QString &path, double seconds);

// "title|text" of the last dialog of `kind` the script was asked; empty
// when none was.
QString lastAsked(const QString &kind);
// How many dialogs of `kind` the script was asked.
int countAsked(const QString &kind);

// The settings store an editor test starts from: tables and default
// templates made, music information not read when music is added.
void prepareEditorStore();

} // namespace Fixtures
