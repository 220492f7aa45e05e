// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window's cancel protocol.
#include "dialogs.h"
#include "progresswindow.h"
#include "testenv.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

class TestProgressWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutCancel()
    {
        TestEnv env;
        ProgressWindow w(QStringLiteral("复制音乐"), 0, 10);
        QVERIFY(w.formLoaded());
        QCOMPARE(w.windowTitle(), QStringLiteral("复制音乐"));
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->isEnabled());
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(w.isModal());
        ProgressWindow c(QStringLiteral("x"), 1, 10);
        QVERIFY(c.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->isEnabled());
        QVERIFY(c.windowFlags() & Qt::WindowCloseButtonHint);
    }

    void valuesAndRange()
    {
        TestEnv env;
        ProgressWindow w(QStringLiteral("t"), 1, 8);
        w.setValue(3);
        QCOMPARE(w.value(), 3);
        w.setValue(9); // above the count: ignored
        QCOMPARE(w.value(), 3);
        w.setProgress(0.5);
        QCOMPARE(w.value(), 4);
        w.setMessage(QStringLiteral("a.mp3"));
        QCOMPARE(w.message(), QStringLiteral("a.mp3"));
        w.setTitle(QStringLiteral("新标题"));
        QCOMPARE(w.windowTitle(), QStringLiteral("新标题"));
    }

    void cancelAsksAndNoKeepsRunning()
    {
        TestEnv env;
        ProgressWindow w(QStringLiteral("t"), 1, 10);
        w.show();
        w.setValue(4);
        w.setMessage(QStringLiteral("b.mp3"));
        Dialogs::answer(QMessageBox::No);
        w.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
        QCOMPARE(Dialogs::asked().size(), 1);
        QCOMPARE(Dialogs::asked().first().title, QStringLiteral("中断操作"));
        QCOMPARE(Dialogs::asked().first().text, QStringLiteral("确定要中断操作吗？"));
        QVERIFY(w.isRunning);
        QVERIFY(w.isVisible());
        QCOMPARE(w.value(), 4);
        QCOMPARE(w.message(), QStringLiteral("b.mp3"));
    }

    void cancelDuringLoopStopsBeforeNextItem()
    {
        TestEnv env;
        ProgressWindow w(QStringLiteral("t"), 1, 100);
        w.show();
        Dialogs::answer(QMessageBox::Yes);
        int done = 0;
        // The click arrives while the loop lets pending events run.
        QTimer::singleShot(0, &w, [&w] {
            w.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
        });
        for (int i = 0; i < 100; ++i) {
            if (!w.isRunning)
                break;
            w.setValue(i);
            w.setMessage(QString::number(i), 1);
            ++done;
        }
        QVERIFY(!w.isRunning);
        QVERIFY(done < 100);
        QVERIFY(!w.isVisible());
        QCOMPARE(Dialogs::asked().size(), 1);
    }

    void closeWindowNeverAsks()
    {
        TestEnv env;
        ProgressWindow w(QStringLiteral("t"), 1, 3);
        w.show();
        w.closeWindow();
        QVERIFY(!w.isRunning);
        QVERIFY(!w.isVisible());
        QCOMPARE(Dialogs::asked().size(), 0);
    }

    // The form's position is (0, 0); the window opens centred over the
    // window it belongs to (over the screen without one), every time.
    void opensOverItsParent_data()
    {
        QTest::addColumn<bool>("withParent");
        QTest::newRow("over its parent") << true;
        QTest::newRow("over the screen") << false;
    }
    void opensOverItsParent()
    {
        QFETCH(bool, withParent);
        TestEnv env;
        QWidget main;
        main.setGeometry(120, 90, 520, 420);
        auto *inner = new QWidget(&main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint centre = withParent ? main.frameGeometry().center() : screen.center();
        for (int round = 0; round < 2; ++round) {
            ProgressWindow w(QStringLiteral("t"), 1, 3, withParent ? inner : nullptr);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const QPoint offset = w.frameGeometry().center() - centre;
            QVERIFY2(offset.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
            QVERIFY(screen.contains(w.frameGeometry()));
            w.closeWindow();
        }
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
