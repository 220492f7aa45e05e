// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog helper without its script: the real Qt boxes and file dialogs
// that the user sees, whose buttons and labels must read in Chinese.
#include "dialogs.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {

// Waits for the modal dialog, notes the texts of its visible buttons and
// labels, then closes it with the button whose text is `press` (or rejects).
class Closer : public QObject
{
public:
    QStringList buttons;
    QStringList labels;
    QString press;

    void arm()
    {
        QTimer::singleShot(20, this, [this] { poll(); });
    }

private:
    int m_seen = 0;

    void poll()
    {
        QDialog *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || ++m_seen < 3) {
            arm();
            return;
        }
        QAbstractButton *hit = nullptr;
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            buttons << b->text();
            if (b->text() == press)
                hit = b;
        }
        for (QLabel *l : d->findChildren<QLabel *>()) {
            if (l->isVisible() && !l->text().isEmpty())
                labels << l->text();
        }
        if (hit)
            hit->click();
        else
            QTest::keyClick(d, Qt::Key_Escape);
    }
};

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Dialogs::setScripted(false); }
    void cleanup() { Dialogs::setScripted(true); }

    void questionButtonsAreChinese_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::newRow("yes no") << int(QMessageBox::Yes | QMessageBox::No)
                                << QStringList{"是", "否"} << "否" << int(QMessageBox::No);
        QTest::newRow("yes no cancel") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                       << QStringList{"是", "否", "取消"} << "是" << int(QMessageBox::Yes);
        QTest::newRow("closed without a choice") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                                 << QStringList{"是", "否", "取消"} << QString()
                                                 << int(QMessageBox::Cancel);
    }
    void questionButtonsAreChinese()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QFETCH(QString, press);
        QFETCH(int, result);
        Closer closer;
        closer.press = press;
        closer.arm();
        const QMessageBox::StandardButton answer = Dialogs::question(
            nullptr, QStringLiteral("标题"), QStringLiteral("问题"),
            QMessageBox::StandardButtons(buttons), QMessageBox::Yes);
        QCOMPARE(int(answer), result);
        QStringList seen = closer.buttons;
        seen.sort();
        texts.sort();
        QCOMPARE(seen, texts);
    }

    void messageBoxOkIsChinese()
    {
        Closer closer;
        closer.press = QStringLiteral("确定");
        closer.arm();
        Dialogs::information(nullptr, QStringLiteral("标题"), QStringLiteral("消息"));
        QCOMPARE(closer.buttons, QStringList{QStringLiteral("确定")});
    }

    void fileDialogsAreChinese_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << 0 << "打开";
        QTest::newRow("open many") << 1 << "打开";
        QTest::newRow("save") << 2 << "保存";
        QTest::newRow("folder") << 3 << "选择";
    }
    void fileDialogsAreChinese()
    {
        QFETCH(int, kind);
        QFETCH(QString, accept);
        TestEnv env;
        Dialogs::setScripted(false); // the test folder switches the script on
        Closer closer;
        closer.arm();
        const QString dir = env.file(QString());
        QString one;
        QStringList many;
        switch (kind) {
        case 0: one = Dialogs::getOpenFileName(nullptr, QStringLiteral("选择"), dir); break;
        case 1: many = Dialogs::getOpenFileNames(nullptr, QStringLiteral("选择"), dir); break;
        case 2: one = Dialogs::getSaveFileName(nullptr, QStringLiteral("保存"), dir); break;
        default: one = Dialogs::getExistingDirectory(nullptr, QStringLiteral("目录"), dir); break;
        }
        // Cancelled: nothing chosen.
        QVERIFY(one.isEmpty());
        QVERIFY(many.isEmpty());
        QVERIFY2(closer.buttons.contains(accept), qPrintable(closer.buttons.join(u',')));
        QVERIFY2(closer.buttons.contains(QStringLiteral("取消")), qPrintable(closer.buttons.join(u',')));
        for (const QString &english : {QStringLiteral("&Open"), QStringLiteral("Open"), QStringLiteral("&Save"),
                                       QStringLiteral("Cancel"), QStringLiteral("&Choose")})
            QVERIFY2(!closer.buttons.contains(english), qPrintable(closer.buttons.join(u',')));
        QVERIFY2(closer.labels.contains(QStringLiteral("文件名：")) || kind == 3,
                 qPrintable(closer.labels.join(u',')));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
