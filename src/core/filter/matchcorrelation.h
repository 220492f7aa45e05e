// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The criteria of one filter run over music files. A criterion takes part
// only when it is ticked; the musics kept are those that meet every ticked
// criterion.
struct MusicMatchCriteria
{
    enum Criterion {
        Path = 0,
        Extension,
        Filename,
        Title,
        Artist,
        Album,
        Genre,
        Year,
        CreateTime,
        ModifyTime,
        Length,
        Size,
        Count
    };
    // How a value is compared with the input.
    enum Compare { Greater = 0, Less = 1, Contains = 2 };

    bool ticked[Count] = {};
    QString folder; // the folder, as the editor shows it
    QString extensions; // comma-separated entries
    QString filename; // the file name without its extension
    QString title;
    QString artist;
    QString album;
    QString genre;
    int yearCompare = Greater;
    QString year;
    int createCompare = Greater;
    qint64 createTime = 0; // seconds since the epoch
    int modifyCompare = Greater;
    qint64 modifyTime = 0;
    int lengthCompare = Greater;
    int length = 180; // seconds
    int sizeCompare = Greater;
    double size = 10.0;
    int sizeUnit = 2; // 0 bytes, 1 KB, 2 MB, 3 GB
    bool regular = true;
    bool ignoreCase = false;
};

// Matching of music files against MusicMatchCriteria: the logic of the
// filter-and-add window, kept free of widgets so that it can be tested and
// used on its own. Tags come through MusicInfoCache, so a file is opened at
// most once per run whatever the number of tag criteria.
class MatchCorrelation
{
public:
    // Searches `keyword` in `text`: as a regular expression when `regular`,
    // else as plain text; letter case is ignored with `ignoreCase`. An
    // invalid expression matches nothing.
    static bool matchString(const QString &keyword, const QString &text, bool regular,
                            bool ignoreCase);
    // The first run of digits in the text as a number; none without digits
    // (or when the run is too long for a number).
    static std::optional<qint64> firstNumber(const QString &text);
    // The folder of a music path, in the form the editor's location column
    // shows it.
    static QString folderOf(const QString &path);
    // Bytes per unit of MusicMatchCriteria::sizeUnit.
    static qint64 unitBytes(int unit);
    // The first ticked criterion whose input is used as a regular
    // expression and is not a valid one, with the reason; none when all are
    // valid (or regular expressions are off).
    static std::optional<int> invalidExpression(const MusicMatchCriteria &c,
                                                QString *reason = nullptr);

    // Called with the criterion being applied and the musics done of it;
    // false stops the run.
    using Progress = std::function<bool(int criterion, int done, int total)>;
    // The musics that pass every ticked criterion, in their order, applied
    // criterion by criterion in the criteria's order (cheap ones first, so
    // the tag criteria see fewer files). None when the progress stopped it.
    static std::optional<QStringList> filterMusics(const QStringList &musics,
                                                   const MusicMatchCriteria &c,
                                                   const Progress &progress = {});
    // Whether one music passes one criterion.
    static bool passes(const QString &music, int criterion, const MusicMatchCriteria &c);
};
