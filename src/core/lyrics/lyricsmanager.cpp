// SPDX-License-Identifier: GPL-3.0-or-later
#include "lyricsmanager.h"

#include "lyricsconstant.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QRegularExpression compile(const QString &pattern)
{
    // \d, \D and \w follow Unicode, as the LRC files of every script need.
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    re.optimize();
    return re;
}

// Rounds to three decimals the way a decimal text of the value would.
double roundToMillis(double value)
{
    // Qt's number texts do not depend on the C locale, as strtod does.
    return QByteArray::number(value, 'f', 3).toDouble();
}

// Shortest decimal text of a value, never in exponent form, with ".0" for
// a whole number.
QString decimalText(double value)
{
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

// The offset tag's value as a whole number: an optional sign and digits,
// white space around them allowed. Anything else counts as 0.
double readOffset(const QString &value)
{
    QString v = value.trimmed();
    double sign = 1.0;
    if (v.startsWith(QLatin1Char('+')) || v.startsWith(QLatin1Char('-'))) {
        if (v.startsWith(QLatin1Char('-')))
            sign = -1.0;
        v = v.mid(1);
    }
    bool ok = false;
    const double n = LyricsManager::readDigits(v, &ok);
    return ok ? sign * n : 0.0;
}

} // namespace

QString LyricsRow::timeText() const
{
    QStringList parts;
    parts.reserve(times.size());
    for (double t : times)
        parts << decimalText(t);
    return parts.join(QLatin1Char(';'));
}

bool LyricsDataMap::hasTag(const QString &name) const
{
    return std::any_of(tags.cbegin(), tags.cend(),
                       [&](const QPair<QString, QString> &t) { return t.first == name; });
}

QString LyricsDataMap::tag(const QString &name) const
{
    for (const auto &t : tags)
        if (t.first == name)
            return t.second;
    return QString();
}

void LyricsDataMap::setTag(const QString &name, const QString &value)
{
    for (auto &t : tags) {
        if (t.first == name) {
            t.second = value;
            return;
        }
    }
    tags.append({ name, value });
}

QStringList LyricsDataMap::keys() const
{
    QStringList k;
    for (const auto &t : tags)
        k << t.first;
    if (hasRows)
        k << LyricsManager::STR_LYRICS_KEY;
    if (!notTag.isEmpty())
        k << LyricsManager::STR_OTHER_KEY;
    return k;
}

int LyricsDataMap::expendLyrics()
{
    if (!hasRows)
        return 0;
    QList<LyricsRow> single;
    QList<LyricsRow> unfolded;
    single.reserve(rows.size());
    for (const LyricsRow &row : std::as_const(rows)) {
        if (!row.isMultiTime()) {
            single << row;
            continue;
        }
        // Later times of a row come first, so that after the stable sort
        // rows of equal time keep this order.
        for (auto it = row.times.crbegin(); it != row.times.crend(); ++it)
            unfolded << LyricsRow { { *it }, row.text };
    }
    const int made = int(unfolded.size());
    single += unfolded;
    std::stable_sort(single.begin(), single.end(),
                     [](const LyricsRow &a, const LyricsRow &b) { return a.time() < b.time(); });
    rows = single;
    return made;
}

LyricsManager::LyricsManager(const QString &text)
    : m_text(text)
    , m_plain(isPlainText(text))
{
    if (!m_plain)
        parse();
}

QStringList LyricsManager::other() const
{
    if (m_plain)
        return splitLines(m_text);
    return m_map.notTag;
}

LyricsDataMap &LyricsManager::expendLyrics_datas()
{
    m_map.expendLyrics();
    return m_map;
}

void LyricsManager::parse()
{
    // An identification tag that follows other text begins a line of its own.
    QString prepared;
    prepared.reserve(m_text.size() + 64);
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = reNotTime().globalMatch(m_text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        prepared += QStringView(m_text).mid(last, m.capturedStart() - last);
        prepared += QLatin1Char('\n');
        last = m.capturedStart();
    }
    prepared += QStringView(m_text).mid(last);

    const QStringList lines = splitLines(prepared);
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch tagMatch = reNotTime().match(line);
        if (tagMatch.hasMatch()) {
            // Anything after the tag on this line is not read.
            m_map.setTag(tagMatch.captured(1), tagMatch.captured(2));
            continue;
        }
        const QRegularExpressionMatch timeMatch = reTimeFull().match(line);
        if (!timeMatch.hasMatch()) {
            m_map.notTag << line;
            continue;
        }
        bool ok = true;
        LyricsRow row;
        row.times << getLyriesTime(timeMatch.captured(1), timeMatch.captured(2), &ok);
        QString remainder = timeMatch.captured(3);
        while (ok) {
            const QRegularExpressionMatch next = reTime().match(remainder);
            if (!next.hasMatch())
                break;
            row.times << getLyriesTime(next.captured(1), next.captured(2), &ok);
            remainder = remainder.mid(next.capturedEnd());
        }
        if (!ok) {
            // A time tag without a value in seconds: the line is kept as
            // a plain line rather than shown at a made-up time.
            m_map.notTag << line;
            continue;
        }
        row.text = remainder;
        const auto offset = std::find_if(
            m_map.tags.cbegin(), m_map.tags.cend(),
            [](const QPair<QString, QString> &t) { return t.first == QLatin1String("offset"); });
        if (offset != m_map.tags.cend()) {
            const double shift = readOffset(offset->second) / 1000.0;
            for (double &t : row.times)
                t += shift;
        }
        m_map.rows << row;
    }
    m_map.hasRows = true;
}

double LyricsManager::getLyriesTime(const QString &minutes, const QString &seconds, bool *ok)
{
    bool okM = false;
    bool okS = false;
    const double m = readDigits(minutes, &okM);
    const double s = readSeconds(seconds, &okS);
    const double value = m * 60.0 + s;
    const bool good = okM && okS && std::isfinite(value);
    if (ok)
        *ok = good;
    return good ? roundToMillis(value) : 0.0;
}

QString LyricsManager::convertTime(double seconds)
{
    double ms = std::isfinite(seconds) ? std::nearbyint(seconds * 1000.0) : 0.0;
    if (!std::isfinite(ms) || ms < 0)
        ms = 0;
    // Whole milliseconds in integers where they fit, so minutes and seconds
    // stay exact; past that fmod keeps the seconds within 0..59 (a product
    // of minutes and 60000 would lose digits and overflow the int below).
    QString minutes;
    double rest = 0;
    if (ms < 9.0e18) {
        const qint64 whole = qint64(ms);
        minutes = QString::number(whole / 60000);
        rest = double(whole % 60000);
    } else {
        rest = std::fmod(ms, 60000.0);
        minutes = QString::number(std::floor(ms / 60000.0), 'f', 0);
    }
    const double secs = std::floor(rest / 1000.0);
    const double millis = rest - secs * 1000.0;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes.rightJustified(2, QLatin1Char('0')))
        .arg(int(secs), 2, 10, QLatin1Char('0'))
        .arg(int(millis), 3, 10, QLatin1Char('0'));
}

QString LyricsManager::convertTime(const QString &seconds)
{
    bool ok = false;
    const double t = seconds.trimmed().toDouble(&ok);
    return convertTime(ok ? t : 0.0);
}

bool LyricsManager::isPlainText(const QString &text)
{
    if (text.size() < 3)
        return true;
    return !reLyricsMatch().match(text).hasMatch();
}

QStringList LyricsManager::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\n' && c != u'\r' && c != u'\x85' && c != u'\u2028' && c != u'\u2029')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

double LyricsManager::readDigits(const QString &digits, bool *ok)
{
    double value = 0;
    bool any = false;
    for (const char32_t c : digits.toUcs4()) {
        const int d = QChar::digitValue(c);
        if (d < 0) {
            *ok = false;
            return 0;
        }
        value = value * 10 + d;
        any = true;
    }
    *ok = any && std::isfinite(value);
    return *ok ? value : 0;
}

double LyricsManager::readSeconds(const QString &seconds, bool *ok)
{
    QByteArray ascii;
    ascii.reserve(seconds.size());
    int colons = 0;
    int points = 0;
    bool digit = false;
    for (const char32_t c : seconds.toUcs4()) {
        const int d = QChar::digitValue(c);
        if (d >= 0) {
            ascii += char('0' + d);
            digit = true;
        } else if (c == U':') {
            ++colons;
            ascii += ':';
        } else if (c == U'.') {
            ++points;
            ascii += '.';
        } else {
            *ok = false;
            return 0;
        }
    }
    if (colons == 1 && points == 0)
        ascii.replace(':', '.');
    else if (colons > 0) {
        *ok = false;
        return 0;
    }
    if (!digit || points > 1) {
        *ok = false;
        return 0;
    }
    bool parsed = false;
    const double value = ascii.toDouble(&parsed);
    *ok = parsed && std::isfinite(value);
    return *ok ? value : 0;
}

const QRegularExpression &LyricsManager::reLyricsMatch()
{
    static const QRegularExpression re = compile(LyricsConstant::STR_LYRICS_MATCH);
    return re;
}

const QRegularExpression &LyricsManager::reNotTime()
{
    static const QRegularExpression re = compile(LyricsConstant::STR_MATCH_NOT_TIME);
    return re;
}

const QRegularExpression &LyricsManager::reTime()
{
    static const QRegularExpression re = compile(LyricsConstant::STR_MATCH_TIME);
    return re;
}

const QRegularExpression &LyricsManager::reTimeFull()
{
    static const QRegularExpression re = compile(LyricsConstant::STR_MATCH_TIME_FULL);
    return re;
}
