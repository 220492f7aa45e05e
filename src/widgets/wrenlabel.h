// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

class QTimer;

// A label that scrolls its text like a marquee while the text is wider than
// the label: every tick moves the first character to the end. A scrolling
// text gets a separator once, so its end and its start stay apart.
class WrenLabel : public QLabel
{
    Q_OBJECT
    // Texts set by a form go through the marquee check as well.
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    static constexpr int INT_REFRESH_TIME_MS = 500;
    inline static const QString STR_SEPARATOR = QStringLiteral("     ");

    explicit WrenLabel(QWidget *parent = nullptr);

    bool isScrolling() const;

public Q_SLOTS:
    void setText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkMarquee(bool newText);
    void step();
    void setShownText(const QString &text);

    QTimer *m_timer = nullptr;
    bool m_internal = false; // the label is changing its own text
};
