// SPDX-License-Identifier: GPL-3.0-or-later
#include "convertcorrelation.h"

#include "langconv.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr char16_t FULL_SPACE = 0x3000;
constexpr char16_t FULL_OFFSET = 0xFEE0;

int numeralDigit(QChar c)
{
    switch (c.unicode()) {
    case u'零':
    case u'〇':
        return 0;
    case u'一':
    case u'壹':
        return 1;
    case u'二':
    case u'两':
    case u'贰':
        return 2;
    case u'三':
    case u'叁':
        return 3;
    case u'四':
    case u'肆':
        return 4;
    case u'五':
    case u'伍':
        return 5;
    case u'六':
    case u'陆':
        return 6;
    case u'七':
    case u'柒':
        return 7;
    case u'八':
    case u'捌':
        return 8;
    case u'九':
    case u'玖':
        return 9;
    default:
        return -1;
    }
}

bool isUnit(QChar c)
{
    switch (c.unicode()) {
    case u'十':
    case u'拾':
    case u'百':
    case u'佰':
    case u'千':
    case u'仟':
    case u'万':
    case u'亿':
        return true;
    default:
        return false;
    }
}

// Decimal texts of any length: a numeral may be longer than 64 bits
// (一亿亿亿, or a long run read digit by digit).
std::string addDecimal(const std::string &x, const std::string &y)
{
    std::string sum;
    int carry = 0;
    for (size_t k = 0; k < x.size() || k < y.size() || carry; ++k) {
        int d = carry;
        if (k < x.size())
            d += x[x.size() - 1 - k] - '0';
        if (k < y.size())
            d += y[y.size() - 1 - k] - '0';
        sum.insert(sum.begin(), char('0' + d % 10));
        carry = d / 10;
    }
    const size_t first = sum.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : sum.substr(first);
}

std::string shifted(const std::string &x, int zeros)
{
    return x == "0" ? x : x + std::string(size_t(zeros), '0');
}

// Value of a part below ten thousand; nullopt when it cannot be read.
std::optional<std::string> groupValue(QStringView part)
{
    if (part.isEmpty())
        return std::string("0");
    for (QChar c : part) {
        if (c == u'万' || c == u'亿')
            return std::nullopt;
    }
    int sum = 0;
    const auto unitValue = [&](char16_t unit, char16_t capital, int factor, bool needsDigit) {
        qsizetype pos = -1;
        for (qsizetype k = 0; k < part.size(); ++k) {
            if (part[k] == unit || part[k] == capital) {
                pos = k;
                break;
            }
        }
        if (pos < 0)
            return true;
        const int d = pos > 0 ? numeralDigit(part[pos - 1]) : -1;
        if (d < 0) {
            if (needsDigit)
                return false;
            sum += factor; // 十五: a ten without a digit before it
            return true;
        }
        sum += d * factor;
        return true;
    };
    if (!unitValue(u'千', u'仟', 1000, true) || !unitValue(u'百', u'佰', 100, true)
        || !unitValue(u'十', u'拾', 10, false))
        return std::nullopt;
    const int last = numeralDigit(part.back());
    if (last >= 0)
        sum += last;
    if (part.size() > 1 && sum < 10) {
        // 一九九八: the characters are the digits of the number.
        std::string digits;
        for (QChar c : part) {
            const int d = numeralDigit(c);
            if (d < 0)
                return std::nullopt;
            digits += char('0' + d);
        }
        return addDecimal(digits, "0");
    }
    return std::to_string(sum);
}

std::optional<std::string> numeralValue(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype y = text.lastIndexOf(u'亿');
    qsizetype w = text.lastIndexOf(u'万');
    if (w < y)
        w = -1; // a 万 before the last 亿 belongs to the part before it
    if (y >= 0) {
        const std::optional<std::string> high = numeralValue(text.left(y));
        if (!high)
            return std::nullopt;
        std::string value = shifted(*high, 8);
        if (w >= 0) {
            const auto middle = groupValue(text.mid(y + 1, w - y - 1));
            const auto low = groupValue(text.mid(w + 1));
            if (!middle || !low)
                return std::nullopt;
            return addDecimal(addDecimal(value, shifted(*middle, 4)), *low);
        }
        const auto low = groupValue(text.mid(y + 1));
        if (!low)
            return std::nullopt;
        return addDecimal(value, *low);
    }
    if (w >= 0) {
        // A 万 needs a number before it, as 千 and 百 need a digit: "万"
        // alone (a name, a title) is not the number 0.
        if (w == 0)
            return std::nullopt;
        const auto high = groupValue(text.left(w));
        const auto low = groupValue(text.mid(w + 1));
        if (!high || !low)
            return std::nullopt;
        return addDecimal(shifted(*high, 4), *low);
    }
    return groupValue(text);
}

QString replaceMatches(const QString &text, const QRegularExpression &re)
{
    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(text).mid(last, m.capturedStart() - last);
        result += ConvertCorrelation::convert_B2Q(m.captured());
        last = m.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace

QString ConvertCorrelation::convert_B2Q(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u == 0x20)
            c = QChar(FULL_SPACE);
        else if (u >= 0x21 && u <= 0x7E)
            c = QChar(char16_t(u + FULL_OFFSET));
    }
    return result;
}

QString ConvertCorrelation::convert_Q2B(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u == FULL_SPACE)
            c = QChar(u' ');
        else if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - FULL_OFFSET));
    }
    return result;
}

QString ConvertCorrelation::converLetters_B2Q(const QString &text)
{
    static const QRegularExpression letters(QStringLiteral("[a-zA-Z]+"));
    return replaceMatches(text, letters);
}

QString ConvertCorrelation::converDigits_B2Q(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    return replaceMatches(text, digits);
}

QString ConvertCorrelation::converPart_B2Q(const QString &text, const QString &pattern)
{
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid()) {
        qWarning().noquote() << "full-width conversion: invalid expression" << pattern << ":"
                             << re.errorString();
        return text;
    }
    return replaceMatches(text, re);
}

QString ConvertCorrelation::convertPunctuationB2Q(const QString &text)
{
    static const QString punctuation = QStringLiteral("-,.?~!@#$%&*()_+{}[]:;\"'\\/<>");
    QString result = text;
    result.replace(QStringLiteral("..."), QStringLiteral("…"));
    result.replace(QStringLiteral("--"), QStringLiteral("——"));
    for (QChar &c : result) {
        if (c.unicode() < 0x80 && punctuation.contains(c))
            c = QChar(char16_t(c.unicode() + FULL_OFFSET));
    }
    return result;
}

QString ConvertCorrelation::sentenceInitialsUpper(const QString &text)
{
    static const QRegularExpression initial(QStringLiteral("(^|\\n|\\.|!|\\?|\\r)\\s*[a-z]"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::MultilineOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    QRegularExpressionMatchIterator it = initial.globalMatch(text);
    while (it.hasNext()) {
        const qsizetype at = it.next().capturedEnd() - 1;
        result[at] = result.at(at).toUpper();
    }
    return result;
}

QString ConvertCorrelation::convertChinese2digit(const QString &text)
{
    if (text.isEmpty())
        return text;
    for (QChar c : text) {
        if (numeralDigit(c) < 0 && !isUnit(c))
            return text;
    }
    const std::optional<std::string> value = numeralValue(text);
    return value ? QString::fromStdString(*value) : text;
}

QString ConvertCorrelation::convertDigit2Chinese(const QString &text)
{
    static const QString numerals = QStringLiteral("零一二三四五六七八九");
    static const QString positionUnits = QStringLiteral("十百千");
    static const QString groupUnits = QStringLiteral("万亿兆");
    const QChar zero = numerals.at(0);
    if (text.isEmpty() || text.size() > 16)
        return text;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return text;
    }

    QStringList groups; // lowest first
    for (qsizetype end = text.size(); end > 0; end -= 4) {
        const qsizetype start = std::max<qsizetype>(0, end - 4);
        const QStringView digits = QStringView(text).mid(start, end - start);
        QStringList contributions; // from the right
        bool allZero = true;
        for (qsizetype p = 0; p < digits.size(); ++p) {
            const int d = digits[digits.size() - 1 - p].unicode() - u'0';
            if (d != 0) {
                allZero = false;
                contributions << numerals.at(d)
                        + (p > 0 ? QString(positionUnits.at(p - 1)) : QString());
            } else if (contributions.isEmpty() || contributions.last() != zero) {
                contributions << QString(zero);
            }
        }
        std::reverse(contributions.begin(), contributions.end());
        if (contributions.size() > 1 && contributions.last() == zero)
            contributions.removeLast();
        const qsizetype index = groups.size();
        if (allZero && text.size() > 4)
            groups << QString(zero); // an empty inner group: 一亿零五, not 一亿零万零五
        else
            groups << contributions.join(QString())
                    + (index > 0 ? QString(groupUnits.at(index - 1)) : QString());
    }
    QString result;
    for (qsizetype g = groups.size() - 1; g >= 0; --g) {
        for (QChar c : groups.at(g)) {
            if (c == zero && result.endsWith(zero))
                continue;
            result += c;
        }
    }
    if (result.size() > 1 && result.endsWith(zero))
        result.chop(1);
    return result;
}

QString ConvertCorrelation::convertDigit2Roman(int num)
{
    static const int values[] = { 1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1 };
    static const char *const symbols[]
        = { "M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I" };
    if (num < 0 || num > INT_MAX_ROMAN)
        return QString::number(num);
    QString result;
    for (int k = 0; k < 13; ++k) {
        while (num >= values[k]) {
            result += QLatin1String(symbols[k]);
            num -= values[k];
        }
    }
    return result;
}

QString ConvertCorrelation::convert_S2T(const QString &text)
{
    return Converter(QStringLiteral("zh-hant")).convert(text);
}

QString ConvertCorrelation::convert_T2S(const QString &text)
{
    return Converter(QStringLiteral("zh-hans")).convert(text);
}
