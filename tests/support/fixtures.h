// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What many tests make and judge alike: music made by the fixture
// generators in tests/fixtures (Python with mutagen), mutagen's view of a
// file, silent WAV files, small encoded pictures, file system images and
// blkid's view of their labels, the dialogs a test was asked, and the
// settings an editor test starts from.
namespace Fixtures {

// Debian's Python, which runs the fixture scripts and the judges.
QString python();
// The path of tests/fixtures/<name>.
QString script(const QString &name);

// Runs make_music.py into `dir` for the comma-separated `formats`, tagged
// or not, `seconds` long (the script's default when 0). False (with the
// script's errors printed) when it failed.
bool makeMusic(const QString &dir, const QString &formats, bool untagged = false,
               double seconds = 0);

// What mutagen_tags.py reports for one file (its object in the report);
// empty when the judge failed (its errors are printed).
QJsonObject mutagen(const QString &path);

// Writes a PCM WAV file of silence (8 kHz, mono, 8 bit), for lengths beyond
// what the encoder fixtures make. The path, or empty when it failed.
QString writeSilentWav(const QString &path, double seconds);

// The bytes of a `width` x `height` picture of one colour, encoded in
// `format` ("PNG", "JPEG", ...).
QByteArray imageBytes(int width, int height, const QColor &color, const char *format);

// A system tool by name: on the PATH, else in /usr/sbin or /sbin (where
// mkfs and blkid live for root). Empty when it is not installed.
QString findTool(const QString &name);
// Runs a system tool (found as findTool does) and waits up to a minute. True
// when it ran and exited 0; its standard output goes to `out`. A tool that
// is not installed is named in a warning.
bool runTool(const QString &name, const QStringList &args, QByteArray *out = nullptr);
// The raw label bytes of a file system image as blkid, an independent
// reader, finds them; empty when it has none.
QByteArray blkidLabel(const QString &image);
// A file system image <dir>/<kind>.img made by the real mkfs tools, with
// `label` when one is given:
//  - "fat16": 4 MiB FAT (mkfs.vfat -C ... 4096);
//  - "fat32": 40 MB FAT32 (mkfs.vfat -F 32 -C ... 40000);
//  - "vfat", "exfat", "ext4": an 8 MiB file formatted by mkfs.vfat,
//    mkfs.exfat or mkfs.ext4.
// The path, or empty when it could not be made.
QString makeImage(const QString &dir, const QString &kind, const QString &label = QString());

// "title|text" of the last dialog of `kind` the script was asked; empty
// when none was.
QString lastAsked(const QString &kind);
// How many dialogs of `kind` the script was asked.
int countAsked(const QString &kind);

// The settings store an editor test starts from: tables and default
// templates made, music information not read when music is added.
void prepareEditorStore();

} // namespace Fixtures
