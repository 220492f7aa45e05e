// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <QList>

class QBoxLayout;

// A layout that places its items left to right and starts a new line when
// the next one does not fit, so a long row of tool buttons stays whole on a
// narrow window instead of running past its edge. Items of one line are
// centred on it vertically; hidden widgets take no room.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 0);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // Moves the widgets of `row`, a horizontal box of a form held by
    // `parentLayout`, into a flow layout on a new widget that takes the
    // row's place; its spacers are dropped. The new widget may grow like a
    // preferred one: give the item that should take the extra room a
    // stretch. The new layout, or null when `row` is not an item of
    // `parentLayout`.
    static FlowLayout *replaceRow(QBoxLayout *row, QBoxLayout *parentLayout);

private:
    // Lays the items out in `rect`; with `apply` false only measures. The
    // height used.
    int doLayout(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};
