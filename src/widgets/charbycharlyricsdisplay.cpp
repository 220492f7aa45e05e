// SPDX-License-Identifier: GPL-3.0-or-later
#include "charbycharlyricsdisplay.h"

#include "databasecorrelation.h"

#include <QEasingCurve>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPropertyAnimation>
#include <QTimer>

#include <cmath>

namespace {

// The characters of a line as the bar draws them: whole code points, so a
// character outside the BMP is not cut in two.
QStringList characters(const QString &line)
{
    QStringList chars;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i).isHighSurrogate() && i + 1 < line.size()
            && line.at(i + 1).isLowSurrogate()) {
            chars << line.mid(i, 2);
            ++i;
        } else {
            chars << QString(line.at(i));
        }
    }
    return chars;
}

// Halves go to the even neighbour.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

CharByCharLyricsDisplay::CharByCharLyricsDisplay(QWidget *parent)
    : QGraphicsView(parent)
    , m_sung(DataBaseCorrelation::getSetting(Setting::LyricsSong))
    , m_will(DataBaseCorrelation::getSetting(Setting::LyricsWill))
    , m_static(DataBaseCorrelation::getSetting(Setting::LyricsStatic))
    , m_timer(new QTimer(this))
    , m_font(STR_FONT_NAME, INT_FONT_SIZE, QFont::Bold)
{
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                   | QPainter::SmoothPixmapTransform);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackground(DataBaseCorrelation::getSetting(Setting::LyricsBg));
    connect(m_timer, &QTimer::timeout, this, &CharByCharLyricsDisplay::highlight_next_char);
}

double CharByCharLyricsDisplay::changeLyrics(const QList<LyricsRow> &rows, double position,
                                             double length)
{
    const qsizetype n = rows.size();
    if (n == 0)
        return 0;
    const double e = INT_ALLOWABLE_ERROR;
    const double p = position;
    qsizetype found = -1;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double t0 = rows.at(i).time();
        if ((t0 - e <= p && p <= rows.at(i + 1).time() + e) || (i == 0 && t0 >= p - e)) {
            found = i;
            break;
        }
    }
    QStringList lines;
    double duration = 0;
    double start = 0;
    if (found < 0) {
        const LyricsRow &last = rows.at(n - 1);
        lines << (n >= 2 ? rows.at(n - 2).text : QString()) << last.text << QString();
        duration = length - last.time();
        start = p - last.time();
    } else {
        const LyricsRow &row = rows.at(found);
        lines << (found > 0 ? rows.at(found - 1).text : QString()) << row.text
              << rows.at(found + 1).text;
        duration = rows.at(found + 1).time() - row.time();
        start = p - row.time();
    }
    displayLyrics(lines, duration * 1000, start * 1000);
    return duration - start;
}

void CharByCharLyricsDisplay::displayLyrics(const QStringList &lines, double duration, double start)
{
    m_timer->stop();
    lyrics = lines;
    if (duration > 0) {
        while (lyrics.size() < 2)
            lyrics << QString();
        current_line = 1;
        if (lyrics.at(1).isEmpty())
            lyrics[1] = QStringLiteral("......");
        // Below half a millisecond per character the interval would be 0 ms,
        // a timer firing on every pass of the event loop; 1 ms is the least.
        flickerTime = std::max(1, roundHalfEven(duration / characters(lyrics.at(1)).size()));
        current_char_index = roundHalfEven(start / flickerTime);
    } else {
        current_line = -1;
    }
    draw();
    if (duration > 0)
        m_timer->start(flickerTime);
}

void CharByCharLyricsDisplay::draw()
{
    scene()->clear();
    char_items.clear();
    if (is_paused && paused_state) {
        current_line = paused_state->first;
        current_char_index = paused_state->second;
    }
    for (int k = 0; k < lyrics.size(); ++k) {
        double x = 20;
        const QStringList chars = characters(lyrics.at(k));
        for (int i = 0; i < chars.size(); ++i) {
            auto *item = scene()->addText(chars.at(i), m_font);
            item->setPos(x, 50.0 * k);
            if (k == current_line)
                item->setDefaultTextColor(i <= current_char_index ? m_sung : m_will);
            else
                item->setDefaultTextColor(m_static);
            char_items.append({ k, i, item });
            // Neighbouring characters overlap by 5 units.
            x += item->boundingRect().width() - 5;
        }
    }
    scene()->setSceneRect(0, 0, 1000, 50.0 * lyrics.size());
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

int CharByCharLyricsDisplay::currentLineLength() const
{
    if (current_line < 0 || current_line >= lyrics.size())
        return 0;
    return int(characters(lyrics.at(current_line)).size());
}

void CharByCharLyricsDisplay::highlight_next_char()
{
    if (is_paused)
        return;
    if (current_char_index < currentLineLength() - 1) {
        ++current_char_index;
        update_char_colors();
    } else {
        m_timer->stop();
    }
}

void CharByCharLyricsDisplay::update_char_colors()
{
    for (const CharItem &c : std::as_const(char_items)) {
        if (c.line != current_line) {
            c.item->setDefaultTextColor(m_static);
        } else if (c.index <= current_char_index) {
            c.item->setDefaultTextColor(m_sung);
            // The animation belongs to its item, so clearing the scene ends it.
            auto *anim = new QPropertyAnimation(c.item, "opacity", c.item);
            anim->setDuration(300);
            anim->setStartValue(0.8);
            anim->setEndValue(1.0);
            anim->setEasingCurve(QEasingCurve::OutBack);
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            c.item->setDefaultTextColor(m_will);
        }
    }
}

void CharByCharLyricsDisplay::pause()
{
    if (is_paused)
        return;
    is_paused = true;
    paused_state = std::make_pair(current_line, current_char_index);
    m_timer->stop();
}

void CharByCharLyricsDisplay::resume()
{
    if (!is_paused)
        return;
    is_paused = false;
    draw();
    if (current_line >= 0 && flickerTime > 0)
        m_timer->start(flickerTime);
}

void CharByCharLyricsDisplay::set_isPaused(bool paused)
{
    is_paused = paused;
}

bool CharByCharLyricsDisplay::isTimerActive() const
{
    return m_timer->isActive();
}

void CharByCharLyricsDisplay::setBackground(const QString &color)
{
    setStyleSheet(QStringLiteral("background-color: %1;").arg(color));
}

void CharByCharLyricsDisplay::setForegColor(const std::optional<QString> &sung,
                                            const std::optional<QString> &willing,
                                            const std::optional<QString> &still)
{
    if (sung)
        m_sung = QColor(*sung);
    if (willing)
        m_will = QColor(*willing);
    if (still)
        m_static = QColor(*still);
    for (const CharItem &c : std::as_const(char_items)) {
        if (c.line != current_line)
            c.item->setDefaultTextColor(m_static);
        else
            c.item->setDefaultTextColor(c.index <= current_char_index ? m_sung : m_will);
    }
}

void CharByCharLyricsDisplay::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}
