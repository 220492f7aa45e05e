// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTableWidget>
#include <QTimer>

#include <functional>

class QMimeData;

// A table that works on whole rows: the selected rows move up, down, to the
// top and to the bottom by keys, by pushing them with the mouse (push mode)
// or by dragging and dropping them (drag mode). Moves never raise the
// table's change signals; the owner's callback runs after each move so the
// owner can mark its document changed.
//
// Several rows stay selected, and the selection looks the same whether or
// not the table has the focus.
class WrenTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    using ModifiedFunc = std::function<void()>;
    // Cells of one row in column order; an empty cell is a null entry.
    using RowItems = QList<QTableWidgetItem *>;

    explicit WrenTableWidget(QWidget *parent = nullptr);

    // 1: a click toggles one row in or out of the selection; 0: a click
    // selects one row and Control and Shift extend it.
    void setSelectMode(int mode);
    // The same from the "SelectMode" setting.
    void setSelectModeFromSetting();

    QList<int> getSelectedRows() const;
    // Copies of the row's cells; the caller owns them (setItemsFromRow takes
    // them over).
    RowItems getItemsFromRow(int row) const;
    // Puts the cells into the row without change signals and takes them
    // over; a null entry empties its cell, entries past the last column are
    // deleted.
    void setItemsFromRow(int row, const RowItems &items);

    void setModifiedFunc(ModifiedFunc f);
    void setDragEnable(bool a0);

    // With `clearExisting` only that row stays selected (Qt's own
    // behaviour); otherwise the row is added to the selection.
    void selectRow(int row, bool clearExisting = false);
    void selectRows(const QList<int> &rows);
    void swapRowItems(int row1, int row2);
    // Takes the row out and inserts it at `newRow`, counted after the
    // removal; a target past the end means the end.
    void moveItem_row(int row, int newRow);

    int rowMoveUp();
    int rowMoveDown();
    int rowMoveTop();
    int rowMoveBottom();

    // The payload of a drag started here. Drops are taken only when they
    // carry this table's own mark; anything else (files from outside, rows
    // of another table) is left to the window below.
    QMimeData *createDragMimeData() const;

    // The row under the mouse during a push, or -1.
    int moveItemRow = -1;
    bool isPressed = false;
    // False for 100 ms after a push beyond the edge of the rows.
    bool isCanMove = true;
    bool isShift = false;
    int lastRow = 0;
    ModifiedFunc func;
    bool isDragEnable = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool isOwnDrag(const QMimeData *mime) const;
    bool isRowSelected(int row) const;
    // Takes the row's cells out of the table without copying them.
    RowItems takeRow(int row);
    void putRow(int row, const RowItems &items);
    void modified();
    void pauseEdgeMoves();
    // Moves the selected rows one step while the mouse pushes them.
    void pushSelectedRows(bool up);

    QTimer m_edgeTimer;
};
