// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrenlabel.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTimer>

WrenLabel::WrenLabel(QWidget *parent)
    : QLabel(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(INT_REFRESH_TIME_MS);
    connect(m_timer, &QTimer::timeout, this, &WrenLabel::step);
}

bool WrenLabel::isScrolling() const
{
    return m_timer->isActive();
}

void WrenLabel::setText(const QString &text)
{
    QLabel::setText(text);
    if (!m_internal)
        checkMarquee(true);
}

void WrenLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    checkMarquee(false);
}

void WrenLabel::checkMarquee(bool newText)
{
    if (fontMetrics().horizontalAdvance(text()) > width()) {
        if (newText)
            setShownText(text() + STR_SEPARATOR);
        if (!m_timer->isActive())
            m_timer->start();
    } else {
        // The text stays as it is shown at this moment.
        m_timer->stop();
    }
}

void WrenLabel::step()
{
    const QString shown = text();
    if (shown.isEmpty())
        return;
    // A character outside the BMP is two UTF-16 units; move both.
    const qsizetype first = shown.at(0).isHighSurrogate() && shown.size() > 1 ? 2 : 1;
    setShownText(shown.mid(first) + shown.left(first));
}

void WrenLabel::setShownText(const QString &text)
{
    m_internal = true;
    setText(text);
    m_internal = false;
}
