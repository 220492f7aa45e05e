// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrentreewidget.h"

#include "owndrag.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

const QString ownDragFormat = QStringLiteral("application/x-cantorel-tree-items");

// Expanded states of an item and everything below it; taking an item out of
// the tree and putting it back collapses the whole subtree otherwise.
void collectExpanded(QTreeWidgetItem *item, QList<std::pair<QTreeWidgetItem *, bool>> &out)
{
    out.append({ item, item->isExpanded() });
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (child->childCount() > 0)
            collectExpanded(child, out);
    }
}

} // namespace

WrenTreeWidget::WrenTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);

    // lastItem is a plain pointer to an item the owner may delete at any
    // time; drop it the moment its item (or an ancestor) leaves the tree.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &WrenTreeWidget::forgetLastItemIn);
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { lastItem = nullptr; });
}

WrenTreeWidget::~WrenTreeWidget()
{
    // The base destructors delete the model, which announces a reset and the
    // removal of its rows; by then this part of the object is gone, so it
    // must not hear them.
    disconnect(model(), nullptr, this, nullptr);
}

void WrenTreeWidget::setDragFunc(DragFunc func)
{
    funcDrag = std::move(func);
}

void WrenTreeWidget::setDragModel(int model)
{
    dragModel = model;
}

void WrenTreeWidget::setRemovable(bool on)
{
    removable = on;
}

void WrenTreeWidget::setMoveLowerFunc(MoveFunc func)
{
    moveLowerFunc = std::move(func);
}

void WrenTreeWidget::setMoveHigherFunc(MoveFunc func)
{
    moveHigherFunc = std::move(func);
}

void WrenTreeWidget::forgetLastItemIn(const QModelIndex &parent, int first, int last)
{
    if (!lastItem || m_moving)
        return;
    QTreeWidgetItem *parentItem = parent.isValid() ? itemFromIndex(parent) : nullptr;
    for (QTreeWidgetItem *up = lastItem; up; up = up->parent()) {
        if (up->parent() != parentItem)
            continue;
        const int pos = parentItem ? parentItem->indexOfChild(up) : indexOfTopLevelItem(up);
        if (pos >= first && pos <= last) {
            lastItem = nullptr;
            return;
        }
    }
}

int WrenTreeWidget::positionOf(QTreeWidgetItem *item) const
{
    QTreeWidgetItem *parentItem = item->parent();
    return parentItem ? parentItem->indexOfChild(item) : indexOfTopLevelItem(item);
}

int WrenTreeWidget::getBrotherCount(QTreeWidgetItem *item) const
{
    if (!item)
        return 0;
    return item->parent() ? item->parent()->childCount() : topLevelItemCount();
}

bool WrenTreeWidget::moveItem(QTreeWidgetItem *item, int position)
{
    if (!removable || !item || item->treeWidget() != this)
        return false;
    if (position < 0 || position >= getBrotherCount(item))
        return false;

    const QSignalBlocker blocker(this);
    QList<std::pair<QTreeWidgetItem *, bool>> expanded;
    collectExpanded(item, expanded);

    QTreeWidgetItem *parentItem = item->parent();
    m_moving = true;
    if (parentItem) {
        parentItem->takeChild(parentItem->indexOfChild(item));
        parentItem->insertChild(position, item);
    } else {
        takeTopLevelItem(indexOfTopLevelItem(item));
        insertTopLevelItem(position, item);
    }
    m_moving = false;

    for (const auto &[it, wasOpen] : std::as_const(expanded))
        it->setExpanded(wasOpen);
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
    return true;
}

QList<QTreeWidgetItem *> WrenTreeWidget::selectedSiblings() const
{
    QList<QTreeWidgetItem *> items = selectedItems();
    std::sort(items.begin(), items.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return positionOf(a) < positionOf(b);
    });
    return items;
}

// The four moves work on the selected items, which share one parent. Each
// item that reached its final place in the block at the edge stays.
int WrenTreeWidget::moveSelected(const std::function<int(int, int, int)> &target, bool fromEnd)
{
    if (!removable)
        return 0;
    const QSignalBlocker blocker(this);
    const QList<QTreeWidgetItem *> items = selectedSiblings();
    int moved = 0;
    for (int k = 0; k < items.size(); ++k) {
        QTreeWidgetItem *item = items.at(fromEnd ? items.size() - 1 - k : k);
        const int p = positionOf(item);
        const int to = target(k, p, getBrotherCount(item));
        if (to != p && moveItem(item, to))
            ++moved;
    }
    for (QTreeWidgetItem *item : items)
        item->setSelected(true);
    return moved;
}

// Each move gives, for the k-th item (from the start, or from the end for the
// downward moves) at position p among n siblings, where it goes; an item
// already within its block stays.
int WrenTreeWidget::moveUp()
{
    return moveSelected([](int k, int p, int) { return p == k ? p : p - 1; }, false);
}

int WrenTreeWidget::moveDown()
{
    return moveSelected([](int k, int p, int n) { return p == n - 1 - k ? p : p + 1; }, true);
}

int WrenTreeWidget::moveTop()
{
    return moveSelected([](int k, int, int) { return k; }, false);
}

int WrenTreeWidget::moveBottom()
{
    return moveSelected([](int k, int, int n) { return n - 1 - k; }, true);
}

QList<int> WrenTreeWidget::getSelectedIndexs() const
{
    QList<int> indexs;
    for (QTreeWidgetItem *item : selectedItems())
        indexs.append(positionOf(item));
    std::sort(indexs.begin(), indexs.end());
    indexs.erase(std::unique(indexs.begin(), indexs.end()), indexs.end());
    return indexs;
}

QList<QTreeWidgetItem *> WrenTreeWidget::getItemsFromIndexs(const QList<int> &indexs) const
{
    QList<QTreeWidgetItem *> items;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return items;
    QTreeWidgetItem *parentItem = selected.first()->parent();
    for (int index : indexs) {
        QTreeWidgetItem *item = parentItem ? parentItem->child(index) : topLevelItem(index);
        if (item)
            items.append(item);
    }
    return items;
}

// Only the move keys are handled; every other key is swallowed so that the
// arrows never walk the current item and typing never searches.
void WrenTreeWidget::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        ctrl ? moveTop() : moveUp();
        break;
    case Qt::Key_Down:
        ctrl ? moveBottom() : moveDown();
        break;
    case Qt::Key_Left:
        if (ctrl && moveLowerFunc)
            moveLowerFunc();
        break;
    case Qt::Key_Right:
        if (ctrl && moveHigherFunc)
            moveHigherFunc();
        break;
    case Qt::Key_Escape:
        clearSelection();
        break;
    default:
        break;
    }
    event->accept();
}

void WrenTreeWidget::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    if (QTreeWidgetItem *current = currentItem()) {
        // A selection never spans two parents.
        if (!lastItem || lastItem->parent() == current->parent() || selectedItems().size() == 1)
            lastItem = current;
        else
            current->setSelected(false);
    }
    setDragEnabled(selectedItems().size() == 1);
}

QMimeData *WrenTreeWidget::createDragMimeData() const
{
    return OwnDrag::mimeData(this, selectedIndexes(), ownDragFormat);
}

bool WrenTreeWidget::isOwnDrag(const QMimeData *mime) const
{
    return OwnDrag::isFrom(mime, ownDragFormat, this);
}

void WrenTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    if (selectedItems().isEmpty())
        return;
    // This tree never changes items on a drop.
    OwnDrag::start(this, createDragMimeData(), supportedActions);
}

void WrenTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    event->acceptProposedAction();
}

void WrenTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The base class draws the drop indicator and scrolls near the edges;
    // whether the drop is allowed is decided here.
    QTreeWidget::dragMoveEvent(event);
    if (canDropOn(currentItem(), itemAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void WrenTreeWidget::dropEvent(QDropEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    QTreeWidgetItem *dragged = currentItem();
    finishDrag();
    event->acceptProposedAction();
    // Checked again: a drop where the move was refused does nothing.
    if (canDropOn(dragged, target) && funcDrag)
        funcDrag(dragged, target);
}

bool WrenTreeWidget::canDropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const
{
    return dragged && target && (dragModel != 0 || target->parent() == dragged->parent());
}

void WrenTreeWidget::finishDrag()
{
    // What the base drop handling would clean up; it is not called because
    // it would move the items itself.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void WrenTreeWidget::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    Q_EMIT getFocusIn();
}

void WrenTreeWidget::focusOutEvent(QFocusEvent *event)
{
    QTreeWidget::focusOutEvent(event);
    Q_EMIT lostFocusOut();
}
