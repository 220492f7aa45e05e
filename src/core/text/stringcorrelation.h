// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string_view>

// Text handling that is not tied to files: similarity and leading numbers.
// Stateless; every operation may be called from any thread.
class StringCorrelation
{
public:
    // Gestalt pattern matching ratio 2*M/T over the code points of both texts,
    // the same value as Python's difflib.SequenceMatcher(None, a, b).ratio(),
    // its automatic junk rule for a second text of 200 or more characters
    // included. Two empty texts give 1.0.
    static double getTextSimilarity(const QString &a, const QString &b);
    // The same ratio over texts given as code points (a QString's surrogate
    // pairs already joined), for callers that decode text themselves.
    static double getTextSimilarity(std::u32string_view a, std::u32string_view b);
    // Pairs with more matching positions than this are searched without a
    // list of them (less memory, more time); -1 restores the default. Lets
    // tests run both ways of searching on small texts.
    static void setMatchListLimitForTests(qsizetype matches);
    // Whether texts of up to 64 characters take their own quicker way
    // (the default) or the general one; lets tests compare the two.
    static void setShortTextsForTests(bool enabled);
    static bool isSimilar(const QString &a, const QString &b, double threshold = 0.8);
    // The text without a leading number and the spaces after it (only when
    // something other than a digit follows), trimmed: "01 Song" -> "Song".
    static QString removePrefixesNumber(const QString &text);
    // The order of file names a Windows user sees in Explorer: letter case
    // ignored, runs of digits compared as numbers ("歌曲2" before "歌曲10").
    // Names equal that way ("01" and "1", "A" and "a") keep a fixed order.
    // Negative, zero or positive as for QString::compare.
    static int naturalCompare(QStringView a, QStringView b);
    static bool naturalLess(QStringView a, QStringView b) { return naturalCompare(a, b) < 0; }
};
