// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QRegularExpression;

// One lyric row: the text and the time(s) in seconds at which it is sung.
// A row read from a line with several time tags holds all of them until the
// map is unfolded; after unfolding every row holds exactly one time.
struct LyricsRow
{
    QList<double> times;
    QString text;

    bool isMultiTime() const { return times.size() > 1; }
    double time() const { return times.isEmpty() ? 0.0 : times.first(); }
    // The time as written in the map: "1.5", or "6.0;20.75" for several.
    QString timeText() const;
};

// The parsed form of an LRC text: identification tags in order of first
// appearance, the lyric rows in line order, and the plain lines. The rows
// and plain lines are kept apart from the tags, so a tag that happens to be
// named like one of those entries cannot replace them.
struct LyricsDataMap
{
    QList<QPair<QString, QString>> tags;
    bool hasRows = false; // the lyrics_data entry exists
    QList<LyricsRow> rows;
    QStringList notTag; // the not_tag entry exists when this is not empty

    bool hasTag(const QString &name) const;
    QString tag(const QString &name) const;
    // A later tag of the same name replaces the value, keeping the position.
    void setTag(const QString &name, const QString &value);
    // The map's keys in their order: tags, lyrics_data, not_tag.
    QStringList keys() const;

    // Replaces every multi-time row by one row per time and sorts all rows
    // by time (stable). Returns the number of rows made by unfolding.
    int expendLyrics();
};

// The LRC lyrics model: tells plain text from LRC, parses LRC text into a
// LyricsDataMap (with the offset tag applied) and converts time stamps.
class LyricsManager
{
public:
    inline static const QString STR_LYRICS_KEY = QStringLiteral("lyrics_data");
    inline static const QString STR_OTHER_KEY = QStringLiteral("not_tag");

    explicit LyricsManager(const QString &text);

    bool isLyriesPlainText() const { return m_plain; }
    QString text() const { return m_text; }
    // The map's own row list (empty for plain text or when there is none).
    QList<LyricsRow> &data() { return m_map.rows; }
    // Plain text: all its lines; LRC: the plain lines found in it.
    QStringList other() const;
    // Unfolds the map in place and returns it.
    LyricsDataMap &expendLyrics_datas();
    const LyricsDataMap &map() const { return m_map; }

    // minutes * 60 + seconds, rounded to the millisecond. `ok` is false (and
    // the result 0) for a time with no value, such as "12.34.5" as seconds.
    static double getLyriesTime(const QString &minutes, const QString &seconds, bool *ok = nullptr);
    // mm:ss.fff without brackets; negative and unreadable times give 00:00.000.
    static QString convertTime(double seconds);
    static QString convertTime(const QString &seconds);

    // The plain-text test on any text.
    static bool isPlainText(const QString &text);
    // Lines of a text: LF, CR LF, CR, NEL, U+2028 and U+2029 end a line; a
    // line end at the very end of the text does not start another line.
    static QStringList splitLines(const QString &text);
    // The seconds part of a time tag as a number. "12:34" (written by some
    // tools for 12.34 s) is read with the colon as the decimal point.
    static double readSeconds(const QString &seconds, bool *ok);
    // A run of decimal digits of any script as a number (no sign).
    static double readDigits(const QString &digits, bool *ok);

    // The compiled expressions of LyricsConstant (Unicode \d, \w).
    static const QRegularExpression &reLyricsMatch();
    static const QRegularExpression &reNotTime();
    static const QRegularExpression &reTime();
    static const QRegularExpression &reTimeFull();

private:
    void parse();

    QString m_text;
    bool m_plain = true;
    LyricsDataMap m_map;
};
