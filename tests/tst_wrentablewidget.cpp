// SPDX-License-Identifier: GPL-3.0-or-later
// The row-moving table: the four moves by call and by key, selection modes,
// Shift clicks, pushing with the mouse and its edge pause, drops in drag
// mode, and row contents that keep every role through every kind of move.
#include "wrentablewidget.h"

#include "databasecorrelation.h"
#include "testenv.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A table of one row per letter: column 0 shows the letter, column 1 holds
// data of several roles so that a row's contents can be followed.
struct Fixture
{
    QWidget window;
    WrenTableWidget *table = nullptr;
    int callbacks = 0;

    explicit Fixture(const QString &letters = QStringLiteral("ABCDE"))
    {
        auto *layout = new QVBoxLayout(&window);
        table = new WrenTableWidget(&window);
        layout->addWidget(table);
        table->setColumnCount(2);
        table->setRowCount(int(letters.size()));
        for (int r = 0; r < letters.size(); ++r) {
            const QString l = letters.at(r);
            table->setItem(r, 0, new QTableWidgetItem(l));
            auto *cell = new QTableWidgetItem(l.toLower());
            cell->setData(Qt::UserRole, QStringLiteral("E:\\music\\%1.mp3").arg(l));
            cell->setData(Qt::UserRole + 1, r * 10);
            cell->setForeground(QColor(200, 0, r));
            cell->setBackground(QColor(250, 250, r));
            cell->setToolTip(l + QStringLiteral(" tip"));
            cell->setIcon(QIcon(colourPixmap(r)));
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, 1, cell);
        }
        table->setModifiedFunc([this] { ++callbacks; });
        window.resize(300, 400);
        window.show();
    }

    static QPixmap colourPixmap(int r)
    {
        QPixmap p(8, 8);
        p.fill(QColor(r * 40, 100, 100));
        return p;
    }

    QString order() const
    {
        QString s;
        for (int r = 0; r < table->rowCount(); ++r)
            s += table->item(r, 0) ? table->item(r, 0)->text() : QStringLiteral("?");
        return s;
    }

    // Checks that row `row` holds the complete contents made for `letter`.
    bool rowIsIntact(int row, QChar letter, int original) const
    {
        const QTableWidgetItem *a = table->item(row, 0);
        const QTableWidgetItem *b = table->item(row, 1);
        if (!a || !b || a->text() != letter)
            return false;
        const QString l = letter;
        return b->text() == l.toLower()
            && b->data(Qt::UserRole).toString() == QStringLiteral("E:\\music\\%1.mp3").arg(l)
            && b->data(Qt::UserRole + 1).toInt() == original * 10
            && b->foreground().color() == QColor(200, 0, original)
            && b->background().color() == QColor(250, 250, original)
            && b->toolTip() == l + QStringLiteral(" tip") && !b->icon().isNull()
            && b->icon().pixmap(8, 8).toImage().pixelColor(2, 2) == QColor(original * 40, 100, 100)
            && !(b->flags() & Qt::ItemIsEditable);
    }

    QPoint rowCentre(int row) const
    {
        return QPoint(table->columnViewportPosition(0) + 5,
                      table->rowViewportPosition(row) + table->rowHeight(row) / 2);
    }

    // A press or release of `button`, or a move with `button` held.
    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QWidget *vp = table->viewport();
        const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, pos, vp->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        QApplication::sendEvent(vp, &e);
    }

    void click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        mouse(QEvent::MouseButtonPress, rowCentre(row), Qt::LeftButton, mods);
        mouse(QEvent::MouseButtonRelease, rowCentre(row), Qt::LeftButton, mods);
    }
};

int runMove(WrenTableWidget *table, const QString &op)
{
    if (op == QLatin1String("up"))
        return table->rowMoveUp();
    if (op == QLatin1String("down"))
        return table->rowMoveDown();
    if (op == QLatin1String("top"))
        return table->rowMoveTop();
    return table->rowMoveBottom();
}

struct DragResult
{
    bool entered = false;
    bool moved = false;
};

// Counts the key presses that reach the object it watches.
class KeyCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

DragResult dragAndDrop(QWidget *viewport, const QMimeData *mime, const QPoint &pos)
{
    DragResult r;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    r.entered = enter.isAccepted();
    if (!r.entered)
        return r;
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    r.moved = move.isAccepted();
    QDropEvent drop(QPointF(pos), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return r;
}

} // namespace

using Rows = QList<int>;

class TestWrenTableWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void moves_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<QString>("order");
        QTest::addColumn<Rows>("selectedAfter");
        QTest::addColumn<int>("count");
        QTest::newRow("up, block at the top stays")
            << "up"
            << "ABCDE" << Rows { 0, 2, 3 } << "ACDBE" << Rows { 0, 1, 2 } << 2;
        QTest::newRow("up, already at the top")
            << "up"
            << "ABCDE" << Rows { 0, 1 } << "ABCDE" << Rows { 0, 1 } << 0;
        QTest::newRow("up, two gaps") << "up"
                                      << "ABCDE" << Rows { 1, 3 } << "BADCE" << Rows { 0, 2 } << 2;
        QTest::newRow("up, nothing selected") << "up"
                                              << "ABCDE" << Rows {} << "ABCDE" << Rows {} << 0;
        QTest::newRow("down, block") << "down"
                                     << "ABCDE" << Rows { 1, 2 } << "ADBCE" << Rows { 2, 3 } << 2;
        QTest::newRow("down, block at the bottom stays")
            << "down"
            << "ABCDE" << Rows { 0, 4 } << "BACDE" << Rows { 1, 4 } << 1;
        QTest::newRow("down, already at the bottom")
            << "down"
            << "ABCDE" << Rows { 3, 4 } << "ABCDE" << Rows { 3, 4 } << 0;
        QTest::newRow("top, block") << "top"
                                    << "ABCDE" << Rows { 1, 2 } << "BCADE" << Rows { 0, 1 } << 2;
        QTest::newRow("top, row in place is deselected")
            << "top"
            << "ABCDEF" << Rows { 0, 5 } << "AFBCDE" << Rows { 1 } << 1;
        QTest::newRow("top, already at the top")
            << "top"
            << "ABCDE" << Rows { 0, 1 } << "ABCDE" << Rows { 0, 1 } << 0;
        QTest::newRow("bottom, block") << "bottom"
                                       << "ABCDE" << Rows { 1, 2 } << "ADEBC" << Rows { 3, 4 } << 2;
        QTest::newRow("bottom, row in place is deselected")
            << "bottom"
            << "ABCDE" << Rows { 0, 4 } << "BCDAE" << Rows { 3 } << 1;
        QTest::newRow("bottom, already at the bottom")
            << "bottom"
            << "ABCDE" << Rows { 3, 4 } << "ABCDE" << Rows { 3, 4 } << 0;
        QTest::newRow("bottom, scattered keep order")
            << "bottom"
            << "ABCDEF" << Rows { 0, 2, 4 } << "BDFACE" << Rows { 3, 4, 5 } << 3;
    }
    void moves()
    {
        QFETCH(QString, op);
        QFETCH(QString, letters);
        QFETCH(Rows, selected);
        QFETCH(QString, order);
        QFETCH(Rows, selectedAfter);
        QFETCH(int, count);
        Fixture f(letters);
        f.table->selectRows(selected);
        QSignalSpy changed(f.table, &QTableWidget::cellChanged);
        QCOMPARE(runMove(f.table, op), count);
        QCOMPARE(f.order(), order);
        QCOMPARE(f.table->getSelectedRows(), selectedAfter);
        QCOMPARE(f.callbacks, count > 0 ? 1 : 0);
        QCOMPARE(changed.count(), 0);
    }

    void keysMoveRows_data() { moves_data(); }
    void keysMoveRows()
    {
        QFETCH(QString, op);
        QFETCH(QString, letters);
        QFETCH(Rows, selected);
        QFETCH(QString, order);
        QFETCH(Rows, selectedAfter);
        QFETCH(int, count);
        Fixture f(letters);
        f.table->selectRows(selected);
        const bool up = op == QLatin1String("up") || op == QLatin1String("top");
        const bool ctrl = op == QLatin1String("top") || op == QLatin1String("bottom");
        QTest::keyClick(f.table, up ? Qt::Key_Up : Qt::Key_Down,
                        ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(f.order(), order);
        QCOMPARE(f.table->getSelectedRows(), selectedAfter);
        QCOMPARE(f.callbacks, count > 0 ? 1 : 0);
    }

    // The template manager's table selects one row at a time.
    void singleSelectionMoves()
    {
        Fixture f;
        f.table->setSelectionMode(QAbstractItemView::SingleSelection);
        f.table->selectRow(3);
        QCOMPARE(f.table->rowMoveTop(), 1);
        QCOMPARE(f.order(), QStringLiteral("DABCE"));
        QCOMPARE(f.table->getSelectedRows(), Rows { 0 });
        QCOMPARE(f.table->rowMoveDown(), 1);
        QCOMPARE(f.order(), QStringLiteral("ADBCE"));
        QCOMPARE(f.table->getSelectedRows(), Rows { 1 });
    }

    void rowContentsKeepEveryRole_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("up (exchange)") << "up";
        QTest::newRow("top (take out and insert)") << "top";
        QTest::newRow("drop") << "drop";
        QTest::newRow("copy and put back") << "copy";
    }
    void rowContentsKeepEveryRole()
    {
        QFETCH(QString, op);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.table->selectRows({ 3 });
        if (op == QLatin1String("copy")) {
            // Row D's copies put over row A; the table still owns D's cells.
            const WrenTableWidget::RowItems copies = f.table->getItemsFromRow(3);
            QCOMPARE(copies.size(), 2);
            QVERIFY(copies.at(0) != f.table->item(3, 0));
            f.table->setItemsFromRow(0, copies);
            QVERIFY(f.rowIsIntact(0, QLatin1Char('D'), 3));
            QVERIFY(f.rowIsIntact(3, QLatin1Char('D'), 3));
            return;
        }
        if (op == QLatin1String("drop")) {
            f.table->setDragEnable(true);
            std::unique_ptr<QMimeData> mime(f.table->createDragMimeData());
            dragAndDrop(f.table->viewport(), mime.get(), f.rowCentre(0));
        } else {
            runMove(f.table, op);
        }
        const int at = op == QLatin1String("up") ? 2 : 0;
        QVERIFY(f.rowIsIntact(at, QLatin1Char('D'), 3));
        QCOMPARE(f.callbacks, 1);
    }

    void setItemsFromRowKeepsSignalState_data()
    {
        QTest::addColumn<bool>("blockedBefore");
        QTest::newRow("signals on") << false;
        QTest::newRow("signals already blocked") << true;
    }
    void setItemsFromRowKeepsSignalState()
    {
        QFETCH(bool, blockedBefore);
        Fixture f;
        QSignalSpy changed(f.table, &QTableWidget::cellChanged);
        f.table->blockSignals(blockedBefore);
        WrenTableWidget::RowItems items = f.table->getItemsFromRow(4);
        delete items[1];
        items[1] = nullptr; // an empty cell empties the target cell
        items.append(new QTableWidgetItem(QStringLiteral("beyond the last column")));
        f.table->setItemsFromRow(1, items);
        QCOMPARE(f.table->signalsBlocked(), blockedBefore);
        QCOMPARE(f.order(), QStringLiteral("AECDE"));
        QCOMPARE(f.table->item(1, 1), nullptr);
        QCOMPARE(changed.count(), 0);
        f.table->blockSignals(false);
        f.table->item(1, 0)->setText(QStringLiteral("X"));
        QCOMPARE(changed.count(), 1);
    }

    void moveItemRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("newRow");
        QTest::addColumn<QString>("order");
        QTest::newRow("down") << 1 << 3 << "ACDBE";
        QTest::newRow("up") << 3 << 0 << "DABCE";
        QTest::newRow("past the end") << 1 << 99 << "ACDEB";
        QTest::newRow("same row") << 2 << 2 << "ABCDE";
        QTest::newRow("no such row") << 7 << 0 << "ABCDE";
    }
    void moveItemRow()
    {
        QFETCH(int, row);
        QFETCH(int, newRow);
        QFETCH(QString, order);
        Fixture f;
        QSignalSpy changed(f.table, &QTableWidget::cellChanged);
        f.table->moveItem_row(row, newRow);
        QCOMPARE(f.order(), order);
        QCOMPARE(f.table->rowCount(), 5);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.callbacks, 0);
    }

    void selectingRows()
    {
        Fixture f;
        f.table->selectRow(1);
        f.table->selectRow(3);
        f.table->selectRow(9);
        QCOMPARE(f.table->getSelectedRows(), (Rows { 1, 3 }));
        f.table->selectRow(2, true);
        QCOMPARE(f.table->getSelectedRows(), Rows { 2 });
        f.table->selectRows({ 4, 0, -1, 12, 0 });
        QCOMPARE(f.table->getSelectedRows(), (Rows { 0, 4 }));
    }

    void selectModeFromSetting_data()
    {
        QTest::addColumn<QString>("stored"); // empty: not stored
        QTest::addColumn<int>("mode");
        QTest::newRow("default") << QString() << int(QAbstractItemView::MultiSelection);
        QTest::newRow("multi") << "1" << int(QAbstractItemView::MultiSelection);
        QTest::newRow("extended") << "0" << int(QAbstractItemView::ExtendedSelection);
    }
    void selectModeFromSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        if (!stored.isEmpty())
            DataBaseCorrelation::updateDbSetup(QStringLiteral("SelectMode"), stored);
        WrenTableWidget table;
        table.setSelectionMode(QAbstractItemView::SingleSelection);
        table.setSelectModeFromSetting();
        QCOMPARE(int(table.selectionMode()), mode);
    }

    void clicksBySelectMode_data()
    {
        QTest::addColumn<int>("selectMode");
        QTest::addColumn<Rows>("afterTwoClicks");
        QTest::newRow("multi: clicks toggle rows in") << 1 << Rows { 1, 3 };
        QTest::newRow("extended: a click selects one row") << 0 << Rows { 3 };
    }
    void clicksBySelectMode()
    {
        QFETCH(int, selectMode);
        QFETCH(Rows, afterTwoClicks);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.table->setSelectMode(selectMode);
        f.click(1);
        f.click(3);
        QCOMPARE(f.table->getSelectedRows(), afterTwoClicks);
        QCOMPARE(f.table->lastRow, 3);
        QCOMPARE(f.order(), QStringLiteral("ABCDE"));
    }

    void keys()
    {
        Fixture f;
        KeyCounter parentKeys;
        f.window.installEventFilter(&parentKeys);
        f.table->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
        QTest::keyClick(f.table, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.table->getSelectedRows(), (Rows { 0, 1, 2, 3, 4 }));
        f.table->lastRow = 3;
        QTest::keyClick(f.table, Qt::Key_Escape);
        QVERIFY(f.table->getSelectedRows().isEmpty());
        QCOMPARE(f.table->lastRow, 0);
        // Keys of Qt's own handling do nothing: the current cell stays.
        for (Qt::Key key : { Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown, Qt::Key_C })
            QTest::keyClick(f.table, key);
        QCOMPARE(f.table->currentRow(), 1);
        QCOMPARE(f.table->currentColumn(), 0);
        QVERIFY(f.table->getSelectedRows().isEmpty());
        QCOMPARE(f.order(), QStringLiteral("ABCDE"));
        QCOMPARE(parentKeys.count, 0);
    }

    void shiftClickAfterEscape()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.click(1);
        f.click(2);
        QTest::keyClick(f.table, Qt::Key_Escape);
        QVERIFY(f.table->getSelectedRows().isEmpty());
        f.click(3, Qt::ShiftModifier);
        QCOMPARE(f.table->getSelectedRows(), (Rows { 0, 1, 2, 3 }));
        QCOMPARE(f.table->lastRow, 3);
        // Shift held from row 3 to row 1 adds the rows in between.
        QTest::keyClick(f.table, Qt::Key_Escape);
        f.click(3);
        f.click(1, Qt::ShiftModifier);
        QCOMPARE(f.table->getSelectedRows(), (Rows { 1, 2, 3 }));
    }

    // A Shift pressed on the table and released elsewhere leaves no range
    // behind: a later plain click toggles only its own row.
    void shiftReleasedElsewhere()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::keyPress(f.table, Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(f.table->isShift);
        f.click(4);
        QCOMPARE(f.table->getSelectedRows(), Rows { 4 });
    }

    void pushMovesRows()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.mouse(QEvent::MouseButtonPress, f.rowCentre(1));
        QCOMPARE(f.table->moveItemRow, 1);
        QCOMPARE(f.table->getSelectedRows(), Rows { 1 });
        f.mouse(QEvent::MouseMove, f.rowCentre(2));
        QCOMPARE(f.order(), QStringLiteral("ACBDE"));
        QCOMPARE(f.table->moveItemRow, 2);
        QCOMPARE(f.table->getSelectedRows(), Rows { 2 });
        // However far the pointer jumps, one step per movement event; the
        // pushed row catches up over the next events and drags no other row
        // along.
        f.mouse(QEvent::MouseMove, f.rowCentre(4));
        QCOMPARE(f.order(), QStringLiteral("ACDBE"));
        QCOMPARE(f.table->moveItemRow, 3);
        f.mouse(QEvent::MouseMove, f.rowCentre(4));
        QCOMPARE(f.order(), QStringLiteral("ACDEB"));
        f.mouse(QEvent::MouseMove, f.rowCentre(4));
        QCOMPARE(f.order(), QStringLiteral("ACDEB"));
        f.mouse(QEvent::MouseMove, f.rowCentre(0));
        QCOMPARE(f.order(), QStringLiteral("ACDBE"));
        f.mouse(QEvent::MouseMove, f.rowCentre(0));
        QCOMPARE(f.order(), QStringLiteral("ACBDE"));
        QCOMPARE(f.table->getSelectedRows(), Rows { 2 });
        QCOMPARE(f.callbacks, 5);
        f.mouse(QEvent::MouseButtonRelease, f.rowCentre(0));
        QVERIFY(!f.table->isPressed);
        QWidget *vp = f.table->viewport();
        const QPoint p = f.rowCentre(4);
        QMouseEvent hover(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(vp, &hover);
        QCOMPARE(f.order(), QStringLiteral("ACBDE"));
    }

    // A press that toggled the row off selects it again once it is pushed.
    void pushReselectsToggledRow()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.table->selectRows({ 1 });
        f.mouse(QEvent::MouseButtonPress, f.rowCentre(1));
        QVERIFY(f.table->getSelectedRows().isEmpty());
        f.mouse(QEvent::MouseMove, f.rowCentre(2));
        QCOMPARE(f.order(), QStringLiteral("ACBDE"));
        QCOMPARE(f.table->getSelectedRows(), Rows { 2 });
        f.mouse(QEvent::MouseButtonRelease, f.rowCentre(2));
    }

    void pushBeyondEdgesPauses_data()
    {
        QTest::addColumn<bool>("above");
        QTest::addColumn<int>("pressRow");
        QTest::addColumn<QString>("oneStep");
        QTest::addColumn<QString>("twoSteps");
        QTest::newRow("above the rows") << true << 3 << "ABDCE"
                                        << "ADBCE";
        QTest::newRow("below the last row") << false << 1 << "ACBDE"
                                            << "ACDBE";
    }
    void pushBeyondEdgesPauses()
    {
        QFETCH(bool, above);
        QFETCH(int, pressRow);
        QFETCH(QString, oneStep);
        QFETCH(QString, twoSteps);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const int last = f.table->rowCount() - 1;
        const int belowRows = f.table->rowViewportPosition(last) + f.table->rowHeight(last) + 10;
        QVERIFY(belowRows < f.table->viewport()->height());
        const QPoint edge(5, above ? -6 : belowRows);

        f.mouse(QEvent::MouseButtonPress, f.rowCentre(pressRow));
        f.mouse(QEvent::MouseMove, edge);
        QCOMPARE(f.order(), oneStep);
        QVERIFY(!f.table->isCanMove);
        f.mouse(QEvent::MouseMove, edge);
        QCOMPARE(f.order(), oneStep);
        QTRY_VERIFY(f.table->isCanMove);
        f.mouse(QEvent::MouseMove, edge);
        QCOMPARE(f.order(), twoSteps);
        // Only the pushed row travelled.
        QCOMPARE(f.table->getSelectedRows().size(), 1);
        f.mouse(QEvent::MouseButtonRelease, edge);
    }

    // Pushing needs a left press on a row: a press on the empty area below
    // the rows or a right press never reorders the list.
    void noPushWithoutRow_data()
    {
        QTest::addColumn<bool>("rightButton");
        QTest::newRow("left press below the rows") << false;
        QTest::newRow("right press on a row") << true;
    }
    void noPushWithoutRow()
    {
        QFETCH(bool, rightButton);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.table->selectRows({ 1 });
        f.table->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
        const int last = f.table->rowCount() - 1;
        const QPoint empty(5, f.table->rowViewportPosition(last) + f.table->rowHeight(last) + 20);
        const QPoint pressAt = rightButton ? f.rowCentre(3) : empty;
        const Qt::MouseButton button = rightButton ? Qt::RightButton : Qt::LeftButton;
        f.mouse(QEvent::MouseButtonPress, pressAt, button);
        QWidget *vp = f.table->viewport();
        for (const QPoint &p : { empty, f.rowCentre(0), QPoint(5, -6) }) {
            QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, button,
                             Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        f.mouse(QEvent::MouseButtonRelease, pressAt, button);
        QCOMPARE(f.order(), QStringLiteral("ABCDE"));
        QCOMPARE(f.callbacks, 0);
        // A right press adds its row to the selection for the popup menu.
        QCOMPARE(f.table->getSelectedRows(), rightButton ? (Rows { 1, 3 }) : Rows { 1 });
    }

    void drops_data()
    {
        QTest::addColumn<int>("target"); // -1: below the rows
        QTest::addColumn<QString>("order");
        QTest::addColumn<Rows>("selectedAfter");
        QTest::newRow("onto a later row") << 4 << "ADEBCF" << Rows { 3, 4 };
        QTest::newRow("onto the first row") << 0 << "BCADEF" << Rows { 0, 1 };
        QTest::newRow("onto the last row") << 5 << "ADEFBC" << Rows { 4, 5 };
        QTest::newRow("onto a dragged row") << 2 << "ABCDEF" << Rows { 1, 2 };
        QTest::newRow("below the rows") << -1 << "ABCDEF" << Rows { 1, 2 };
    }
    void drops()
    {
        QFETCH(int, target);
        QFETCH(QString, order);
        QFETCH(Rows, selectedAfter);
        Fixture f(QStringLiteral("ABCDEF"));
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.table->setDragEnable(true);
        f.table->selectRows({ 1, 2 });
        QSignalSpy changed(f.table, &QTableWidget::cellChanged);
        std::unique_ptr<QMimeData> mime(f.table->createDragMimeData());
        const int last = f.table->rowCount() - 1;
        const QPoint pos = target >= 0
            ? f.rowCentre(target)
            : QPoint(5, f.table->rowViewportPosition(last) + f.table->rowHeight(last) + 20);
        const DragResult r = dragAndDrop(f.table->viewport(), mime.get(), pos);
        QVERIFY(r.entered);
        QCOMPARE(r.moved, target >= 0);
        QCOMPARE(f.order(), order);
        QCOMPARE(f.table->getSelectedRows(), selectedAfter);
        QCOMPARE(f.callbacks, target >= 0 ? 1 : 0);
        QCOMPARE(changed.count(), 0);
        // Cell edits after the drop reach the owner as before.
        f.table->item(0, 1)->setText(QStringLiteral("edited"));
        QCOMPARE(changed.count(), 1);
    }

    // Files from outside, rows of another table, and anything in push mode
    // are not this table's drops: they are left to the window below.
    void foreignDropsLeftAlone_data()
    {
        QTest::addColumn<int>("kind"); // 0 files, 1 another table's rows, 2 own rows in push mode
        QTest::newRow("files") << 0;
        QTest::newRow("another table's rows") << 1;
        QTest::newRow("push mode") << 2;
    }
    void foreignDropsLeftAlone()
    {
        QFETCH(int, kind);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.table->setDragEnable(kind != 2);
        f.table->selectRows({ 1 });
        WrenTableWidget other;
        other.setDragEnable(true);
        std::unique_ptr<QMimeData> mime;
        if (kind == 0) {
            mime = std::make_unique<QMimeData>();
            mime->setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3")) });
        } else {
            mime.reset(kind == 1 ? other.createDragMimeData() : f.table->createDragMimeData());
        }
        const DragResult r = dragAndDrop(f.table->viewport(), mime.get(), f.rowCentre(4));
        QVERIFY(!r.entered);
        QCOMPARE(f.order(), QStringLiteral("ABCDE"));
        QCOMPARE(f.callbacks, 0);
    }
};

QTEST_MAIN(TestWrenTableWidget)
#include "tst_wrentablewidget.moc"
