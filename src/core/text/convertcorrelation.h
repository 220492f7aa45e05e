// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Conversions of tag texts: full-width and half-width forms, sentence
// capitals, Chinese and Roman numerals, traditional and simplified Chinese.
// Stateless; every operation may be called from any thread. A text that is
// not of the kind an operation reads comes back unchanged.
class ConvertCorrelation
{
public:
    // Largest number convertDigit2Roman writes (one "M" per thousand).
    static constexpr int INT_MAX_ROMAN = 100000;

    static QString convert_B2Q(const QString &text);
    static QString convert_Q2B(const QString &text);
    static QString converLetters_B2Q(const QString &text);
    static QString converDigits_B2Q(const QString &text);
    // Only the matches of `pattern` turned full-width; an invalid pattern
    // leaves the text unchanged (and says so on the console).
    static QString converPart_B2Q(const QString &text, const QString &pattern);
    static QString convertPunctuationB2Q(const QString &text);
    static QString sentenceInitialsUpper(const QString &text);

    // The value of a Chinese numeral as decimal text (三万五千 -> "35000"),
    // or the text unchanged.
    static QString convertChinese2digit(const QString &text);
    // 1 to 16 ASCII digits in Chinese numerals (101 -> 一百零一); anything
    // else unchanged.
    static QString convertDigit2Chinese(const QString &text);
    // 1994 -> "MCMXCIV", 0 -> ""; a negative number or one above
    // INT_MAX_ROMAN comes back as its decimal text.
    static QString convertDigit2Roman(int num);

    // Phrase-aware simplified to traditional ("zh-hant") and back ("zh-hans").
    static QString convert_S2T(const QString &text);
    static QString convert_T2S(const QString &text);
};
