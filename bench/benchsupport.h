// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// What the benchmarks share: a program folder of their own, the memory
// figures of the process, the median of repeated timings, the verdict of a
// line with a target, and a deep folder tree built with plain system calls.
namespace Bench {

// The middle one of a set of timings (the upper middle one of an even set).
double median(std::vector<double> values);

// "ok" when a target was met, else "MISSED": the end of every line with a
// target.
const char *verdict(bool ok);

// The process's resident memory now and at its peak so far, in KiB; -1
// where /proc/self/status cannot be read.
long residentKiB();
long peakKiB();

// The source tree (for tests/fixtures).
QString sourceRoot();

// Runs tests/fixtures/make_music.py into `dir` for the comma-separated
// `formats` (all it makes when empty). False, with the script's errors on
// standard error, when it failed.
bool makeMusic(const QString &dir, const QString &formats = QString());

// Copies every file below `from` to the same place below `to`.
void copyTree(const QString &from, const QString &to);

// A temporary program folder holding a copy of the built run-time folder
// (resour/), set as the program folder, so the user's settings are
// untouched. Dialogs are answered by the script (nothing waits for a
// person), the forms' promoted widgets are registered and the settings
// tables are made. Needs a QApplication.
class ProgramFolderCopy
{
public:
    ProgramFolderCopy();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Where a folder of buildChainTree stands below its top folder.
struct Place
{
    enum Kind { Top, Chain, Extra };
    Kind kind = Top;
    // Chain: c * depth + d for the d-th folder of chain c; Extra: e.
    int index = 0;
};

struct TreeSize
{
    int files = 0;
    int folders = 0;
};

// Makes below `root` (made too) `tops` folders T<t>, each with `chains`
// chains of `depth` folders nested one in the other (C<c>/D0/D1/...) and
// `extras` folders E<e> beside them, tops first, with plain mkdir calls.
// `fill(path, place)` writes the files of each folder and returns how many.
TreeSize buildChainTree(const QString &root, int tops, int chains, int depth, int extras,
                        const std::function<int(const QByteArray &, Place)> &fill);

} // namespace Bench
