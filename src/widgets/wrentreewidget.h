// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTreeWidget>

#include <functional>

class QMimeData;

// The drive tree's widget: a tree that moves its items among their siblings
// with the keyboard and the toolbar commands, hands a drop to its owner's
// callback instead of moving anything itself, and reports focus changes.
//
// It knows nothing of item types; the owner decides what may move by setting
// `removable` and `dragModel` whenever the current item or the mode changes.
class WrenTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    using DragFunc = std::function<void(QTreeWidgetItem *dragged, QTreeWidgetItem *target)>;
    using MoveFunc = std::function<void()>;

    explicit WrenTreeWidget(QWidget *parent = nullptr);
    ~WrenTreeWidget() override;

    void setDragFunc(DragFunc func);
    void setDragModel(int model);
    void setRemovable(bool on);
    void setMoveLowerFunc(MoveFunc func);
    void setMoveHigherFunc(MoveFunc func);

    // Each gives the number of items it moved.
    int moveUp();
    int moveDown();
    int moveTop();
    int moveBottom();
    // Moves `item` to `position` among its siblings. False when moves are not
    // allowed, when there is no item, or when the position is outside
    // 0 .. sibling count - 1.
    bool moveItem(QTreeWidgetItem *item, int position);

    // Sorted, distinct positions of the selected items among their siblings.
    QList<int> getSelectedIndexs() const;
    // Items at the given positions under the parent of the selected items;
    // positions that hold no item are left out.
    QList<QTreeWidgetItem *> getItemsFromIndexs(const QList<int> &indexs) const;
    // Children of the item's parent, or top-level items for a top-level item.
    int getBrotherCount(QTreeWidgetItem *item) const;

    // The payload of a drag started here. Drags and drops are accepted only
    // when they carry this tree's own mark, so rows dragged out of another
    // widget or files from outside never reach the drop callback.
    QMimeData *createDragMimeData() const;

    // The item of the last mouse press; forgotten as soon as it leaves the
    // tree (deleted, taken out, or the tree cleared).
    QTreeWidgetItem *lastItem = nullptr;
    bool removable = true;
    // 0: a drag may end only on a sibling of the dragged item; 1: on any item.
    int dragModel = 0;
    DragFunc funcDrag;
    MoveFunc moveLowerFunc;
    MoveFunc moveHigherFunc;

Q_SIGNALS:
    void getFocusIn();
    void lostFocusOut();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool isOwnDrag(const QMimeData *mime) const;
    QList<QTreeWidgetItem *> selectedSiblings() const;
    int positionOf(QTreeWidgetItem *item) const;
    int moveSelected(const std::function<int(int, int, int)> &target, bool fromEnd);
    void forgetLastItemIn(const QModelIndex &parent, int first, int last);
    // Sort mode keeps a drag among the dragged item's siblings.
    bool canDropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const;
    void finishDrag();

    // Set while moveItem takes an item out and puts it back, so lastItem
    // survives the item's own move.
    bool m_moving = false;
};
