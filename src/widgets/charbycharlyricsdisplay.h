// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lyricsmanager.h"

#include <QColor>
#include <QGraphicsView>
#include <QStringList>

#include <optional>

class QGraphicsTextItem;
class QTimer;

// The player's lyrics bar: three lines (previous, current, next), the
// current one coloured character by character at the pace of the music.
// Every character is a text item of its own in the bar's scene.
class CharByCharLyricsDisplay : public QGraphicsView
{
    Q_OBJECT

public:
    inline static const QString STR_FONT_NAME = QStringLiteral("Microsoft YaHei");
    static constexpr int INT_FONT_SIZE = 20;
    static constexpr double INT_ALLOWABLE_ERROR = 0.0;

    struct CharItem
    {
        int line;
        int index;
        QGraphicsTextItem *item;
    };

    explicit CharByCharLyricsDisplay(QWidget *parent = nullptr);

    // Shows the lines around `position` (seconds) of rows sorted by time;
    // returns the seconds until the shown current line ends (0 for no rows).
    double changeLyrics(const QList<LyricsRow> &rows, double position, double length);
    // `duration` and `start` in milliseconds; a duration of 0 or less shows
    // the lines still, without a current line.
    void displayLyrics(const QStringList &lines, double duration = 10000, double start = 0);

    void pause();
    void resume();
    void set_isPaused(bool paused);
    void setBackground(const QString &color);
    void setForegColor(const std::optional<QString> &sung = std::nullopt,
                       const std::optional<QString> &willing = std::nullopt,
                       const std::optional<QString> &still = std::nullopt);

    // State, as the player and the tests see it.
    QStringList shownLines() const { return lyrics; }
    int currentLine() const { return current_line; }
    int currentCharIndex() const { return current_char_index; }
    int interval() const { return flickerTime; }
    bool isPaused() const { return is_paused; }
    bool isTimerActive() const;
    const QList<CharItem> &charItems() const { return char_items; }
    QColor sungColor() const { return m_sung; }
    QColor willColor() const { return m_will; }
    QColor staticColor() const { return m_static; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void highlight_next_char();

private:
    void update_char_colors();
    void draw();
    int currentLineLength() const;

    QColor m_sung;
    QColor m_will;
    QColor m_static;
    QStringList lyrics;
    int current_line = 1;
    int current_char_index = 0;
    int flickerTime = 0;
    QList<CharItem> char_items;
    bool is_paused = false;
    std::optional<std::pair<int, int>> paused_state;
    QTimer *m_timer = nullptr;
    QFont m_font;
};
