// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrenslider.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

WrenSlider::WrenSlider(QWidget *parent)
    : QSlider(parent)
{
}

WrenSlider::WrenSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

void WrenSlider::setProgressFunc(ProgressFunc func)
{
    m_progressFunc = std::move(func);
}

void WrenSlider::jumpTo(const QPointF &pos)
{
    const double span = double(maximum()) - double(minimum());
    double value = 0;
    if (orientation() == Qt::Horizontal) {
        if (width() <= 0)
            return;
        value = minimum() + pos.x() * span / width();
    } else {
        if (height() <= 0)
            return;
        value = maximum() - pos.y() * span / height();
    }
    const int v = int(std::clamp(std::trunc(value), double(minimum()), double(maximum())));
    setValue(v);
    if (m_progressFunc)
        m_progressFunc(v);
}

void WrenSlider::mousePressEvent(QMouseEvent *event)
{
    jumpTo(event->position());
    // The handle is now under the pointer, so the base slider starts a drag.
    QSlider::mousePressEvent(event);
}

void WrenSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        jumpTo(event->position());
    QSlider::mouseMoveEvent(event);
}
