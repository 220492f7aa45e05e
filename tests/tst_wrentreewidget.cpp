// SPDX-License-Identifier: GPL-3.0-or-later
// The drive tree's widget: moves among siblings by call and by key, moves
// refused, drags and drops by mode, the last pressed item, focus signals,
// and both moving widgets built from forms.
#include "wrentreewidget.h"

#include "formloader.h"
#include "movingwidgets.h"
#include "testenv.h"
#include "wrentablewidget.h"

#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A drive "E:" with two folders; "lists" holds the playlists a, b, c, d and
// the folder "sub", "other" holds x and y.
struct Fixture
{
    QWidget window;
    WrenTreeWidget *tree = nullptr;
    QLineEdit *other = nullptr;
    QTreeWidgetItem *drive = nullptr;
    QTreeWidgetItem *lists = nullptr;
    QTreeWidgetItem *otherFolder = nullptr;

    Fixture()
    {
        auto *layout = new QVBoxLayout(&window);
        tree = new WrenTreeWidget(&window);
        other = new QLineEdit(&window);
        layout->addWidget(tree);
        layout->addWidget(other);
        drive = new QTreeWidgetItem(tree, { QStringLiteral("E:") });
        lists = new QTreeWidgetItem(drive, { QStringLiteral("lists") });
        for (const char *name : { "a", "b", "c", "d", "sub" })
            new QTreeWidgetItem(lists, { QString::fromLatin1(name) });
        new QTreeWidgetItem(lists->child(4), { QStringLiteral("deep") });
        otherFolder = new QTreeWidgetItem(drive, { QStringLiteral("other") });
        for (const char *name : { "x", "y" })
            new QTreeWidgetItem(otherFolder, { QString::fromLatin1(name) });
        tree->expandAll();
        window.resize(300, 500);
        window.show();
    }

    QString order(QTreeWidgetItem *parent) const
    {
        QStringList names;
        for (int i = 0; i < parent->childCount(); ++i)
            names << parent->child(i)->text(0);
        return names.join(QLatin1Char(' '));
    }

    QTreeWidgetItem *child(const QString &name) const
    {
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    void select(QTreeWidgetItem *item) const { tree->setCurrentItem(item); }

    QPoint centre(QTreeWidgetItem *item) const { return tree->visualItemRect(item).center(); }
};

void sendPress(QWidget *viewport, const QPoint &pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// A drag as Qt delivers it: entering, moving to `pos`, then dropping there.
// Gives whether the entry and the move were accepted and the drop taken.
struct DragResult
{
    bool entered = false;
    bool moved = false;
    bool dropped = false;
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
    r.dropped = drop.isAccepted();
    return r;
}

} // namespace

class TestWrenTreeWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void movesAmongSiblings_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("count");
        QTest::newRow("up first stays") << "up"
                                        << "a"
                                        << "a b c d sub" << 0;
        QTest::newRow("down first swaps") << "down"
                                          << "a"
                                          << "b a c d sub" << 1;
        QTest::newRow("up middle") << "up"
                                   << "c"
                                   << "a c b d sub" << 1;
        QTest::newRow("down before folder") << "down"
                                            << "d"
                                            << "a b c sub d" << 1;
        QTest::newRow("down last stays") << "down"
                                         << "sub"
                                         << "a b c d sub" << 0;
        QTest::newRow("top") << "top"
                             << "c"
                             << "c a b d sub" << 1;
        QTest::newRow("top first stays") << "top"
                                         << "a"
                                         << "a b c d sub" << 0;
        QTest::newRow("bottom") << "bottom"
                                << "b"
                                << "a c d sub b" << 1;
        QTest::newRow("bottom last stays") << "bottom"
                                           << "sub"
                                           << "a b c d sub" << 0;
    }
    void movesAmongSiblings()
    {
        QFETCH(QString, op);
        QFETCH(QString, start);
        QFETCH(QString, order);
        QFETCH(int, count);
        Fixture f;
        QTreeWidgetItem *item = f.child(start);
        f.select(item);
        QSignalSpy selection(f.tree, &QTreeWidget::itemSelectionChanged);
        int moved = -1;
        if (op == QLatin1String("up"))
            moved = f.tree->moveUp();
        else if (op == QLatin1String("down"))
            moved = f.tree->moveDown();
        else if (op == QLatin1String("top"))
            moved = f.tree->moveTop();
        else
            moved = f.tree->moveBottom();
        QCOMPARE(moved, count);
        QCOMPARE(f.order(f.lists), order);
        QCOMPARE(f.tree->currentItem(), item);
        QCOMPARE(f.tree->selectedItems(), QList<QTreeWidgetItem *> { item });
        QCOMPARE(selection.count(), 0);
        // The folder keeps its child and its open state after moving.
        QTreeWidgetItem *sub = f.child(QStringLiteral("sub"));
        QCOMPARE(sub->childCount(), 1);
        QVERIFY(sub->isExpanded());
    }

    // The keys move the item itself, never the current item marker.
    void keysMoveTheItem_data() { movesAmongSiblings_data(); }
    void keysMoveTheItem()
    {
        QFETCH(QString, op);
        QFETCH(QString, start);
        QFETCH(QString, order);
        Fixture f;
        QTreeWidgetItem *item = f.child(start);
        f.select(item);
        const Qt::Key key
            = (op == QLatin1String("up") || op == QLatin1String("top")) ? Qt::Key_Up : Qt::Key_Down;
        const Qt::KeyboardModifiers mods
            = (op == QLatin1String("top") || op == QLatin1String("bottom")) ? Qt::ControlModifier
                                                                            : Qt::NoModifier;
        QTest::keyClick(f.tree, key, mods);
        QCOMPARE(f.order(f.lists), order);
        QCOMPARE(f.tree->currentItem(), item);
    }

    void refusedWhenNotRemovable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier);
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier);
        QTest::newRow("top") << int(Qt::Key_Up) << int(Qt::ControlModifier);
        QTest::newRow("bottom") << int(Qt::Key_Down) << int(Qt::ControlModifier);
    }
    void refusedWhenNotRemovable()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        Fixture f;
        QTreeWidgetItem *item = f.child(QStringLiteral("b"));
        f.select(item);
        f.tree->setRemovable(false);
        QTest::keyClick(f.tree, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(f.tree->moveUp() + f.tree->moveDown() + f.tree->moveTop() + f.tree->moveBottom(),
                 0);
        QVERIFY(!f.tree->moveItem(item, 0));
        QCOMPARE(f.order(f.lists), QStringLiteral("a b c d sub"));
        QCOMPARE(f.tree->currentItem(), item);
    }

    void moveItemPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("order");
        QTest::newRow("first") << 0 << true << "c a b d sub";
        QTest::newRow("last") << 4 << true << "a b d sub c";
        QTest::newRow("same place") << 2 << true << "a b c d sub";
        QTest::newRow("negative") << -1 << false << "a b c d sub";
        QTest::newRow("past the end") << 5 << false << "a b c d sub";
    }
    void moveItemPositions()
    {
        QFETCH(int, position);
        QFETCH(bool, ok);
        QFETCH(QString, order);
        Fixture f;
        QTreeWidgetItem *c = f.child(QStringLiteral("c"));
        f.select(f.child(QStringLiteral("a")));
        QCOMPARE(f.tree->moveItem(c, position), ok);
        QCOMPARE(f.order(f.lists), order);
        if (ok)
            QCOMPARE(f.tree->selectedItems(), QList<QTreeWidgetItem *> { c });
    }

    void topLevelItemsMove()
    {
        Fixture f;
        auto *second = new QTreeWidgetItem(f.tree, { QStringLiteral("F:") });
        f.select(second);
        QCOMPARE(f.tree->getBrotherCount(second), 2);
        QCOMPARE(f.tree->getSelectedIndexs(), QList<int> { 1 });
        QCOMPARE(f.tree->moveUp(), 1);
        QCOMPARE(f.tree->topLevelItem(0), second);
        // The moved drive keeps its open subtree.
        QVERIFY(f.drive->isExpanded());
        QVERIFY(f.lists->isExpanded());
    }

    void selectedPositionsAndItems()
    {
        Fixture f;
        QVERIFY(f.tree->getSelectedIndexs().isEmpty());
        QVERIFY(f.tree->getItemsFromIndexs({ 0, 1 }).isEmpty());
        QCOMPARE(f.tree->getBrotherCount(nullptr), 0);
        f.select(f.child(QStringLiteral("c")));
        QCOMPARE(f.tree->getSelectedIndexs(), QList<int> { 2 });
        const QList<QTreeWidgetItem *> items = f.tree->getItemsFromIndexs({ 3, 0, 9 });
        QCOMPARE(items,
                 (QList<QTreeWidgetItem *> { f.child(QStringLiteral("d")),
                                             f.child(QStringLiteral("a")) }));
        QCOMPARE(f.tree->getBrotherCount(f.child(QStringLiteral("x"))), 2);
    }

    void otherKeysDoNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier);
        QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier);
        QTest::newRow("home") << int(Qt::Key_Home) << int(Qt::NoModifier);
        QTest::newRow("letter") << int(Qt::Key_D) << int(Qt::NoModifier);
        QTest::newRow("ctrl left without callback")
            << int(Qt::Key_Left) << int(Qt::ControlModifier);
        QTest::newRow("ctrl right without callback")
            << int(Qt::Key_Right) << int(Qt::ControlModifier);
    }
    void otherKeysDoNothing()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        Fixture f;
        QTreeWidgetItem *sub = f.child(QStringLiteral("sub"));
        f.select(sub);
        QTest::keyClick(f.tree, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(f.tree->currentItem(), sub);
        QVERIFY(sub->isExpanded());
        QCOMPARE(f.order(f.lists), QStringLiteral("a b c d sub"));
    }

    void ctrlArrowsCallOwner()
    {
        Fixture f;
        int lower = 0;
        int higher = 0;
        f.tree->setMoveLowerFunc([&] { ++lower; });
        f.tree->setMoveHigherFunc([&] { ++higher; });
        f.select(f.child(QStringLiteral("b")));
        QTest::keyClick(f.tree, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(lower, 1);
        QCOMPARE(higher, 0);
        QTest::keyClick(f.tree, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(higher, 1);
        QTest::keyClick(f.tree, Qt::Key_Left);
        QCOMPARE(lower, 1);
        QTest::keyClick(f.tree, Qt::Key_Escape);
        QVERIFY(f.tree->selectedItems().isEmpty());
    }

    void dragsByMode_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("target"); // empty: the empty space below the items
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sort mode, sibling") << 0 << "d" << true;
        QTest::newRow("sort mode, sibling folder") << 0 << "sub" << true;
        QTest::newRow("sort mode, other folder's playlist") << 0 << "x" << false;
        QTest::newRow("sort mode, parent folder") << 0 << "lists" << false;
        QTest::newRow("sort mode, empty space") << 0 << "" << false;
        QTest::newRow("drag mode, other folder's playlist") << 1 << "x" << true;
        QTest::newRow("drag mode, folder") << 1 << "other" << true;
        QTest::newRow("drag mode, empty space") << 1 << "" << false;
    }
    void dragsByMode()
    {
        QFETCH(int, model);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.tree->setDragModel(model);
        QList<std::pair<QTreeWidgetItem *, QTreeWidgetItem *>> calls;
        f.tree->setDragFunc([&](QTreeWidgetItem *dragged, QTreeWidgetItem *onto) {
            calls.append(std::make_pair(dragged, onto));
        });
        QTreeWidgetItem *dragged = f.child(QStringLiteral("b"));
        f.select(dragged);
        QTreeWidgetItem *onto = target.isEmpty() ? nullptr : f.child(target);
        const QPoint pos = onto ? f.centre(onto) : QPoint(10, f.tree->viewport()->height() - 5);
        QCOMPARE(f.tree->itemAt(pos), onto);

        std::unique_ptr<QMimeData> mime(f.tree->createDragMimeData());
        const DragResult r = dragAndDrop(f.tree->viewport(), mime.get(), pos);
        QVERIFY(r.entered);
        QCOMPARE(r.moved, accepted);
        QVERIFY(r.dropped);
        // The tree itself never moves anything; the owner decides.
        QCOMPARE(f.order(f.lists), QStringLiteral("a b c d sub"));
        if (accepted) {
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls.first().first, dragged);
            QCOMPARE(calls.first().second, onto);
        } else {
            QVERIFY(calls.isEmpty());
        }
    }

    // Files from a file manager, or rows dragged out of another widget, are
    // not this tree's own drag and never reach the drop callback.
    void foreignDragsRefused_data()
    {
        QTest::addColumn<bool>("otherTree");
        QTest::newRow("files") << false;
        QTest::newRow("another tree's items") << true;
    }
    void foreignDragsRefused()
    {
        QFETCH(bool, otherTree);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.tree->setDragModel(1);
        int calls = 0;
        f.tree->setDragFunc([&](QTreeWidgetItem *, QTreeWidgetItem *) { ++calls; });
        f.select(f.child(QStringLiteral("b")));
        WrenTreeWidget second;
        std::unique_ptr<QMimeData> mime(otherTree ? second.createDragMimeData() : new QMimeData);
        if (!otherTree)
            mime->setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/x.m3u")) });
        const QPoint pos = f.centre(f.child(QStringLiteral("d")));
        const DragResult r = dragAndDrop(f.tree->viewport(), mime.get(), pos);
        QVERIFY(!r.entered);
        QCOMPARE(calls, 0);
        QCOMPARE(f.order(f.lists), QStringLiteral("a b c d sub"));
    }

    void lastItemFollowsPressesAndForgetsDeletedItems()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTreeWidgetItem *c = f.child(QStringLiteral("c"));
        sendPress(f.tree->viewport(), f.centre(c));
        QCOMPARE(f.tree->lastItem, c);
        QVERIFY(f.tree->dragEnabled());

        // Its own move keeps it.
        QCOMPARE(f.tree->moveUp(), 1);
        QCOMPARE(f.tree->lastItem, c);

        // Deleting the item, or a folder above it, forgets it.
        delete c;
        QCOMPARE(f.tree->lastItem, nullptr);
        QTreeWidgetItem *deep = f.child(QStringLiteral("deep"));
        sendPress(f.tree->viewport(), f.centre(deep));
        QCOMPARE(f.tree->lastItem, deep);
        delete f.lists;
        QCOMPARE(f.tree->lastItem, nullptr);
        QTreeWidgetItem *x = f.child(QStringLiteral("x"));
        sendPress(f.tree->viewport(), f.centre(x));
        QCOMPARE(f.tree->lastItem, x);
        f.tree->clear();
        QCOMPARE(f.tree->lastItem, nullptr);
    }

    void focusSignals()
    {
        Fixture f;
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QSignalSpy in(f.tree, &WrenTreeWidget::getFocusIn);
        QSignalSpy out(f.tree, &WrenTreeWidget::lostFocusOut);
        f.tree->setFocus();
        QTRY_COMPARE(in.count(), 1);
        QCOMPARE(out.count(), 0);
        f.other->setFocus();
        QTRY_COMPARE(out.count(), 1);
        QCOMPARE(in.count(), 1);
    }

    void promotedWidgetsFromForms()
    {
        registerMovingWidgets();
        QTemporaryDir dir;
        const QString ui = dir.filePath(QStringLiteral("moving.ui"));
        QFile file(ui);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Form</class>
 <widget class="QWidget" name="Form"><layout class="QVBoxLayout" name="layout">
  <item><widget class="WrenTreeWidget" name="treeWidget_SystemTree"><column><property name="text"><string>名称</string></property></column></widget></item>
  <item><widget class="WrenTableWidget" name="table_musicList"/></item>
 </layout></widget>
 <customwidgets>
  <customwidget><class>WrenTreeWidget</class><extends>QTreeWidget</extends><header>wrentreewidget.h</header></customwidget>
  <customwidget><class>WrenTableWidget</class><extends>QTableWidget</extends><header>wrentablewidget.h</header></customwidget>
 </customwidgets></ui>
)");
        file.close();
        QString error;
        std::unique_ptr<QWidget> form(FormLoader::loadFile(ui, nullptr, &error));
        QVERIFY2(form, qPrintable(error));
        auto *tree = form->findChild<WrenTreeWidget *>(QStringLiteral("treeWidget_SystemTree"));
        QVERIFY(tree);
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("名称"));
        QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(form->findChild<WrenTableWidget *>(QStringLiteral("table_musicList")));

        // The main window's own form names the tree as this widget.
        std::unique_ptr<QWidget> main(FormLoader::loadFile(
            TestEnv::sourceDir() + QStringLiteral("/resour/main.ui"), nullptr, &error));
        QVERIFY2(main, qPrintable(error));
        QVERIFY(main->findChild<WrenTreeWidget *>(QStringLiteral("treeWidget_SystemTree")));
    }
};

QTEST_MAIN(TestWrenTreeWidget)
#include "tst_wrentreewidget.moc"
