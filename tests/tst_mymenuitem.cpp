// SPDX-License-Identifier: GPL-3.0-or-later
// The popup menu row: check column, separator, picture, hover colour and
// clicks that trigger the row's action.
#include "mymenuitem.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

namespace {

QLabel *part(MyMenuItem *row, const char *name)
{
    return row->findChild<QLabel *>(QString::fromLatin1(name));
}

QColor background(const MyMenuItem &row)
{
    return row.palette().color(row.backgroundRole());
}

void click(QWidget *w)
{
    const QPoint pos = w->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void hover(QWidget *w, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))));
        QApplication::sendEvent(w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
}

} // namespace

class TestMyMenuItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkColumn_data()
    {
        QTest::addColumn<bool>("checkColumn");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("mark");
        QTest::newRow("with column, checked") << true << true << QStringLiteral("√");
        QTest::newRow("with column, cleared") << true << false << QString();
        QTest::newRow("without column") << false << true << QStringLiteral("√");
    }
    void checkColumn()
    {
        QFETCH(bool, checkColumn);
        QFETCH(bool, checked);
        QFETCH(QString, mark);
        QMenu menu;
        MyMenuItem row(&menu, QStringLiteral("插入最前面"), QIcon(), checkColumn);
        row.show();
        row.setCheckState(true);
        row.setCheckState(checked);
        QLabel *check = part(&row, "label_check");
        QVERIFY(check);
        QCOMPARE(!check->isHidden(), checkColumn);
        if (checkColumn)
            QCOMPARE(check->text(), mark);
        QCOMPARE(part(&row, "label_title")->text(), QStringLiteral("插入最前面"));
        QCOMPARE(row.minimumHeight(), MyMenuItem::height);
        QCOMPARE(row.maximumHeight(), MyMenuItem::height);
    }

    void separatorRow()
    {
        QMenu menu;
        MyMenuItem row(&menu, QStringLiteral("-"));
        QVERIFY(row.isSeparator());
        QVERIFY(!row.isEnabled());
        QVERIFY(!part(&row, "label_title"));
        auto *line = row.findChild<QFrame *>(QStringLiteral("line_separator"));
        QVERIFY(line);
        QCOMPARE(line->frameShape(), QFrame::HLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
        row.setCheckState(true); // no check column: nothing to do, no crash
        const QColor before = background(row);
        hover(&row, true);
        QCOMPARE(background(row), before);
    }

    void picture_data()
    {
        QTest::addColumn<int>("kind"); // 0 icon, 1 file path, 2 missing file, 3 none
        QTest::addColumn<bool>("shown");
        QTest::newRow("icon") << 0 << true;
        QTest::newRow("file path") << 1 << true;
        QTest::newRow("missing file") << 2 << false;
        QTest::newRow("none") << 3 << false;
    }
    void picture()
    {
        QFETCH(int, kind);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        QPixmap pixmap(64, 40);
        pixmap.fill(Qt::red);
        const QString file = dir.filePath(QStringLiteral("local1.png"));
        QVERIFY(pixmap.save(file));
        QMenu menu;
        std::unique_ptr<MyMenuItem> row;
        if (kind == 0)
            row = std::make_unique<MyMenuItem>(&menu, QStringLiteral("a"), QIcon(pixmap));
        else if (kind == 1)
            row = std::make_unique<MyMenuItem>(&menu, QStringLiteral("a"), file);
        else if (kind == 2)
            row = std::make_unique<MyMenuItem>(&menu, QStringLiteral("a"),
                                               dir.filePath(QStringLiteral("no.png")));
        else
            row = std::make_unique<MyMenuItem>(&menu, QStringLiteral("a"));
        QLabel *icon = part(row.get(), "label_icon");
        QCOMPARE(icon->size(), QSize(20, 20));
        QCOMPARE(!icon->pixmap().isNull(), shown);
        if (shown)
            QVERIFY(icon->pixmap().width() <= 20 && icon->pixmap().height() <= 20);
    }

    void hoverColour_data()
    {
        QTest::addColumn<int>("disable"); // 0 enabled, 1 setEnabled(false), 2 action disabled
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("enabled") << 0 << true;
        QTest::newRow("disabled row") << 1 << false;
        QTest::newRow("disabled action") << 2 << false;
    }
    void hoverColour()
    {
        QFETCH(int, disable);
        QFETCH(bool, highlighted);
        QMenu menu;
        auto *row = new MyMenuItem(&menu, QStringLiteral("播放音乐"));
        auto *action = new QWidgetAction(&menu);
        action->setDefaultWidget(row);
        menu.addAction(action);
        const QColor before = background(*row);
        if (disable == 1)
            row->setEnabled(false);
        else if (disable == 2)
            action->setEnabled(false);
        QCOMPARE(row->isEnabled(), disable == 0);
        hover(row, true);
        QCOMPARE(background(*row), highlighted ? QColor(170, 200, 230) : before);
        hover(row, false);
        QCOMPARE(background(*row), before);
    }

    void clickTriggersAction_data()
    {
        QTest::addColumn<int>("disable"); // as in hoverColour
        QTest::addColumn<int>("triggered");
        QTest::newRow("enabled") << 0 << 1;
        QTest::newRow("disabled row") << 1 << 0;
        QTest::newRow("disabled action") << 2 << 0;
    }
    void clickTriggersAction()
    {
        QFETCH(int, disable);
        QFETCH(int, triggered);
        QMenu menu;
        auto *row = new MyMenuItem(&menu, QStringLiteral("删除音乐"));
        auto *action = new QWidgetAction(&menu);
        action->setDefaultWidget(row);
        menu.addAction(action);
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTRY_VERIFY(row->isVisible());
        if (disable == 1)
            row->setEnabled(false);
        else if (disable == 2)
            action->setEnabled(false);
        QSignalSpy spy(action, &QAction::triggered);
        click(row);
        QCOMPARE(spy.count(), triggered);
        // A chosen row closes its menu; a refused one leaves it open.
        QCOMPARE(menu.isVisible(), triggered == 0);
    }
};

QTEST_MAIN(TestMyMenuItem)
#include "tst_mymenuitem.moc"
