// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrentablewidget.h"

#include "databasecorrelation.h"
#include "owndrag.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const QString ownDragFormat = QStringLiteral("application/x-cantorel-table-rows");

bool fillsTop(const QList<int> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) != i)
            return false;
    }
    return true;
}

bool fillsBottom(const QList<int> &rows, int rowCount)
{
    const int first = rowCount - int(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) != first + i)
            return false;
    }
    return true;
}

} // namespace

WrenTableWidget::WrenTableWidget(QWidget *parent)
    : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectMode(Setting::SelectMode.def);

    QPalette pal = palette();
    for (QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);

    m_edgeTimer.setSingleShot(true);
    m_edgeTimer.setInterval(100);
    connect(&m_edgeTimer, &QTimer::timeout, this, [this] { isCanMove = true; });

    setDragEnable(false);
}

void WrenTableWidget::setSelectMode(int mode)
{
    setSelectionMode(mode == 0 ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::MultiSelection);
}

void WrenTableWidget::setSelectModeFromSetting()
{
    setSelectMode(DataBaseCorrelation::getSetting(Setting::SelectMode));
}

QList<int> WrenTableWidget::getSelectedRows() const
{
    QList<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.append(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool WrenTableWidget::isRowSelected(int row) const
{
    return row >= 0 && row < rowCount() && columnCount() > 0
        && selectionModel()->isRowSelected(row, QModelIndex());
}

WrenTableWidget::RowItems WrenTableWidget::getItemsFromRow(int row) const
{
    RowItems items;
    if (row < 0 || row >= rowCount())
        return items;
    for (int c = 0; c < columnCount(); ++c) {
        const QTableWidgetItem *cell = item(row, c);
        items.append(cell ? cell->clone() : nullptr);
    }
    return items;
}

void WrenTableWidget::setItemsFromRow(int row, const RowItems &items)
{
    const QSignalBlocker blocker(this);
    const bool rowExists = row >= 0 && row < rowCount();
    for (int c = 0; c < items.size(); ++c) {
        QTableWidgetItem *cell = items.at(c);
        if (!rowExists || c >= columnCount()) {
            delete cell;
        } else if (cell) {
            setItem(row, c, cell);
        } else {
            delete takeItem(row, c);
        }
    }
}

WrenTableWidget::RowItems WrenTableWidget::takeRow(int row)
{
    RowItems items;
    for (int c = 0; c < columnCount(); ++c)
        items.append(takeItem(row, c));
    removeRow(row);
    return items;
}

void WrenTableWidget::putRow(int row, const RowItems &items)
{
    for (int c = 0; c < items.size(); ++c) {
        if (items.at(c))
            setItem(row, c, items.at(c));
    }
}

void WrenTableWidget::setModifiedFunc(ModifiedFunc f)
{
    func = std::move(f);
}

void WrenTableWidget::modified()
{
    if (func)
        func();
}

void WrenTableWidget::setDragEnable(bool a0)
{
    isDragEnable = a0;
    setDragEnabled(a0);
    setDragDropMode(a0 ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(a0);
    // In push mode the table takes no drops at all, so files dragged from
    // outside go straight to the window below.
    setAcceptDrops(a0);
    viewport()->setAcceptDrops(a0);
}

void WrenTableWidget::selectRow(int row, bool clearExisting)
{
    const bool only = clearExisting || selectionMode() == QAbstractItemView::SingleSelection;
    if (row < 0 || row >= rowCount() || columnCount() == 0) {
        if (only)
            clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    if (only) {
        // Qt's selectRow() toggles in multi-selection mode; this one always
        // leaves exactly the row selected, and current like Qt's.
        selectionModel()->setCurrentIndex(model()->index(row, std::max(currentColumn(), 0)),
                                          QItemSelectionModel::NoUpdate);
        selectionModel()->select(index,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void WrenTableWidget::selectRows(const QList<int> &rows)
{
    clearSelection();
    if (selectionMode() == QAbstractItemView::SingleSelection) {
        if (!rows.isEmpty())
            selectRow(rows.last());
        return;
    }
    if (columnCount() == 0)
        return;
    QItemSelection selection;
    for (int row : rows) {
        if (row >= 0 && row < rowCount())
            selection.select(model()->index(row, 0), model()->index(row, columnCount() - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

void WrenTableWidget::swapRowItems(int row1, int row2)
{
    if (row1 == row2 || row1 < 0 || row2 < 0 || row1 >= rowCount() || row2 >= rowCount())
        return;
    const QSignalBlocker blocker(this);
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem *a = takeItem(row1, c);
        QTableWidgetItem *b = takeItem(row2, c);
        if (b)
            setItem(row1, c, b);
        if (a)
            setItem(row2, c, a);
    }
}

void WrenTableWidget::moveItem_row(int row, int newRow)
{
    if (row == newRow || row < 0 || row >= rowCount())
        return;
    const QSignalBlocker blocker(this);
    const RowItems items = takeRow(row);
    const int target = std::clamp(newRow, 0, rowCount());
    insertRow(target);
    putRow(target, items);
}

int WrenTableWidget::rowMoveUp()
{
    const QList<int> rows = getSelectedRows();
    if (rows.isEmpty() || fillsTop(rows))
        return 0;
    clearSelection();
    int k = 0;
    int moved = 0;
    for (int row : rows) {
        if (row == k) {
            selectRow(row);
            ++k;
        } else {
            swapRowItems(row, row - 1);
            selectRow(row - 1);
            ++moved;
        }
    }
    modified();
    return moved;
}

int WrenTableWidget::rowMoveDown()
{
    const QList<int> rows = getSelectedRows();
    if (rows.isEmpty() || fillsBottom(rows, rowCount()))
        return 0;
    clearSelection();
    int moved = 0;
    for (int k = 0; k < rows.size(); ++k) {
        const int row = rows.at(rows.size() - 1 - k);
        if (row == rowCount() - 1 - k) {
            selectRow(row);
        } else {
            swapRowItems(row, row + 1);
            selectRow(row + 1);
            ++moved;
        }
    }
    modified();
    return moved;
}

// Rows already in the block at the edge stay there and are not selected
// again; only the rows that travelled end up selected.
int WrenTableWidget::rowMoveTop()
{
    const QList<int> rows = getSelectedRows();
    if (rows.isEmpty() || fillsTop(rows))
        return 0;
    clearSelection();
    int k = 0;
    int moved = 0;
    for (int row : rows) {
        if (row != k) {
            moveItem_row(row, k);
            selectRow(k);
            ++moved;
        }
        ++k;
    }
    modified();
    return moved;
}

int WrenTableWidget::rowMoveBottom()
{
    const QList<int> rows = getSelectedRows();
    if (rows.isEmpty() || fillsBottom(rows, rowCount()))
        return 0;
    clearSelection();
    int moved = 0;
    for (int k = 0; k < rows.size(); ++k) {
        const int row = rows.at(rows.size() - 1 - k);
        const int target = rowCount() - 1 - k;
        if (row != target) {
            moveItem_row(row, target);
            selectRow(target);
            ++moved;
        }
    }
    if (moved > 0)
        modified();
    return moved;
}

// Every key press is consumed: the arrows move rows instead of the current
// cell, and nothing reaches Qt's own handling or the parent.
void WrenTableWidget::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    if (mods & Qt::ShiftModifier)
        isShift = true;
    switch (event->key()) {
    case Qt::Key_A:
        if (ctrl && rowCount() > 0 && columnCount() > 0) {
            selectionModel()->select(
                QItemSelection(model()->index(0, 0),
                               model()->index(rowCount() - 1, columnCount() - 1)),
                QItemSelectionModel::Select);
        }
        break;
    case Qt::Key_Up:
        ctrl ? rowMoveTop() : rowMoveUp();
        break;
    case Qt::Key_Down:
        ctrl ? rowMoveBottom() : rowMoveDown();
        break;
    case Qt::Key_Escape:
        if (!ctrl) {
            clearSelection();
            lastRow = 0;
        }
        break;
    default:
        break;
    }
    event->accept();
}

void WrenTableWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift)
        isShift = false;
    event->accept();
}

void WrenTableWidget::mousePressEvent(QMouseEvent *event)
{
    if (isDragEnable) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    isPressed = true;
    QTableWidget::mousePressEvent(event);
    const int pressedRow = indexAt(event->position().toPoint()).row();

    if (event->button() == Qt::RightButton) {
        // The popup menu works on the selection; the row it opens on is in it.
        moveItemRow = -1;
        const int current = currentRow();
        if (current >= 0 && !isRowSelected(current))
            selectRow(current);
        return;
    }
    // A push starts only on a row; a press on the empty area moves nothing.
    moveItemRow = event->button() == Qt::LeftButton ? pressedRow : -1;
    if (pressedRow < 0)
        return;

    // The Shift state of the press itself: a Shift released while the focus
    // was elsewhere must not leave later clicks extending.
    isShift = event->modifiers() & Qt::ShiftModifier;
    if (isShift) {
        // The clicked row itself was already handled by the base class.
        const int from = std::min(pressedRow, lastRow);
        const int to = std::max(pressedRow, lastRow);
        for (int r = from; r < to; ++r)
            selectRow(r);
    }
    lastRow = pressedRow;
}

void WrenTableWidget::pauseEdgeMoves()
{
    isCanMove = false;
    m_edgeTimer.start();
}

void WrenTableWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (isDragEnable || !isPressed) {
        QTableWidget::mouseMoveEvent(event);
        return;
    }
    // No call to the base class here: it would select the rows passed over.
    if (!(event->buttons() & Qt::LeftButton) || moveItemRow < 0 || moveItemRow >= rowCount())
        return;
    if (!isRowSelected(moveItemRow))
        selectRow(moveItemRow);

    const int y = qRound(event->position().y());
    const int last = rowCount() - 1;
    const int rowsBottom = rowViewportPosition(last) + rowHeight(last);
    if (y < 0) {
        if (isCanMove) {
            pushSelectedRows(true);
            pauseEdgeMoves();
        }
        return;
    }
    if (y > viewport()->height() || y > rowsBottom) {
        if (isCanMove) {
            pushSelectedRows(false);
            pauseEdgeMoves();
        }
        return;
    }
    // One step towards the row under the pointer per movement event; after
    // a fast jump the pushed rows catch up over the following events.
    const int row = rowAt(y);
    if (row >= 0 && row != moveItemRow)
        pushSelectedRows(row < moveItemRow);
}

void WrenTableWidget::pushSelectedRows(bool up)
{
    // moveItemRow follows the pushed row itself. Were it left on the row
    // number, the next event would select whatever row now stands there and
    // drag it along.
    QTableWidgetItem *marker = nullptr;
    for (int c = 0; c < columnCount() && !marker; ++c)
        marker = item(moveItemRow, c);
    if (up)
        rowMoveUp();
    else
        rowMoveDown();
    if (marker)
        moveItemRow = marker->row();
}

void WrenTableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    isPressed = false;
    moveItemRow = -1;
    QTableWidget::mouseReleaseEvent(event);
}

QMimeData *WrenTableWidget::createDragMimeData() const
{
    return OwnDrag::mimeData(this, selectedIndexes(), ownDragFormat);
}

bool WrenTableWidget::isOwnDrag(const QMimeData *mime) const
{
    return isDragEnable && OwnDrag::isFrom(mime, ownDragFormat, this);
}

void WrenTableWidget::startDrag(Qt::DropActions supportedActions)
{
    if (getSelectedRows().isEmpty())
        return;
    // The drop below has moved the rows already.
    OwnDrag::start(this, createDragMimeData(), supportedActions);
}

void WrenTableWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTableWidget::dragEnterEvent(event);
    event->acceptProposedAction();
}

void WrenTableWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTableWidget::dragMoveEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        event->acceptProposedAction();
    else
        event->ignore();
}

void WrenTableWidget::dropEvent(QDropEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The cleanup of the base drop handling, which is not used: it would
    // put the rows in by itself.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    event->acceptProposedAction();

    const QModelIndex index = indexAt(event->position().toPoint());
    const QList<int> rows = getSelectedRows();
    if (!index.isValid() || rows.isEmpty())
        return;

    int target = index.row();
    if (target > rows.last())
        ++target;
    QList<RowItems> taken;
    {
        const QSignalBlocker blocker(this);
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            taken.prepend(takeRow(rows.at(i)));
            if (rows.at(i) < target)
                --target;
        }
        for (int i = 0; i < taken.size(); ++i) {
            insertRow(target + i);
            putRow(target + i, taken.at(i));
        }
    }
    modified();
    QList<int> moved;
    for (int i = 0; i < taken.size(); ++i)
        moved.append(target + i);
    selectRows(moved);
}
