// SPDX-License-Identifier: GPL-3.0-or-later
#include "flowlayout.h"

#include <QBoxLayout>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on a line; the height is the one a line of
    // that width needs.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    width += std::max(0, shown - 1) * spacing();
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    int y = area.y();
    int lineStart = 0; // first item of the current line
    int x = area.x();
    int lineHeight = 0;
    const auto placeLine = [&](int end) {
        if (!apply)
            return;
        int at = area.x();
        for (int i = lineStart; i < end; ++i) {
            QLayoutItem *item = m_items.at(i);
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            item->setGeometry(QRect(QPoint(at, y + (lineHeight - hint.height()) / 2), hint));
            at += hint.width() + gap;
        }
    };
    for (int i = 0; i < m_items.size(); ++i) {
        const QLayoutItem *item = m_items.at(i);
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.x() + area.width()) {
            placeLine(i);
            y += lineHeight + gap;
            x = area.x();
            lineHeight = 0;
            lineStart = i;
        }
        x += hint.width() + gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    placeLine(int(m_items.size()));
    const QMargins m = contentsMargins();
    return y + lineHeight - rect.y() + m.bottom();
}

FlowLayout *FlowLayout::replaceRow(QBoxLayout *row, QBoxLayout *parentLayout)
{
    if (!row || !parentLayout)
        return nullptr;
    const int at = parentLayout->indexOf(row);
    if (at < 0)
        return nullptr;
    auto *holder = new QWidget(parentLayout->parentWidget());
    holder->setObjectName(row->objectName() + QStringLiteral("_flow"));
    auto *flow = new FlowLayout(holder, row->spacing());
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            flow->addWidget(w);
            delete item; // the flow holds the widget in an item of its own
        } else {
            delete item; // a spacer: lines wrap instead
        }
    }
    // Its height follows its width; a box caps an item at its size hint
    // (one line) unless the item may grow, so it may.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    holder->setSizePolicy(policy);
    delete parentLayout->takeAt(at);
    parentLayout->insertWidget(at, holder);
    return flow;
}
