// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>

#include <functional>

// A slider that jumps to the point of its groove that is clicked (or
// dragged over) and hands the new value to its owner's function.
class WrenSlider : public QSlider
{
    Q_OBJECT

public:
    using ProgressFunc = std::function<void(int)>;

    explicit WrenSlider(QWidget *parent = nullptr);
    explicit WrenSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setProgressFunc(ProgressFunc func);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void jumpTo(const QPointF &pos);

    ProgressFunc m_progressFunc;
};
