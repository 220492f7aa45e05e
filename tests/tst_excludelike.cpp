// SPDX-License-Identifier: GPL-3.0-or-later
// The exclude and favourite dialog: its form and texts, adding to the three
// lists, refusing a value that is there already, and cancelling.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "excludelike.h"
#include "testenv.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

class TestExcludeLike : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("noteText");
        QTest::newRow("excluded path") << 0 << "排除路径"
                                       << "分析目录时若将跳过排除路径";
        QTest::newRow("favourite path") << 1 << "收藏路径"
                                        << "刷新系统目录树信息时，会自动分析收藏路径的音乐情况。";
        QTest::newRow("favourite label") << 2 << "收藏卷标"
                                         << "根目录有效";
    }
    void form()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, noteText);
        TestEnv env;
        QPointer<ExcludeLike> d
            = new ExcludeLike(nullptr, type, QStringLiteral("D:/Music"), nullptr);
        QVERIFY(d->formLoaded());
        QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(
            !(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("label_name"))->text(), title);
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("label_text"))->text(),
                 QStringLiteral("D:/Music"));
        QVERIFY(!d->findChild<QLabel *>(QStringLiteral("label_icon"))->pixmap().isNull());
        QVERIFY(d->findChild<QTextBrowser *>(QStringLiteral("textBrowser_note"))
                    ->toPlainText()
                    .contains(noteText));
        delete d;
    }

    // Confirming appends to what is stored (the default list when nothing is).
    void add_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("favourite path, empty list") << 1 << "LikesPath" << QVariant() << "D:/Music"
                                                    << "D:/Music";
        QTest::newRow("favourite path, second one")
            << 1 << "LikesPath" << QVariant(QStringLiteral("D:/Music")) << "E:/Songs"
            << "D:/Music|E:/Songs";
        QTest::newRow("excluded path, defaults kept")
            << 0 << "ExcludePath" << QVariant() << "/media/u/STICK/System"
            << "C:/Windows|C:/Users|C:/Program Files|C:/Program Files "
               "(x86)|C:/programdata|/media/u/STICK/System";
        QTest::newRow("excluded path, stored empty")
            << 0 << "ExcludePath" << QVariant(QString()) << "E:/Tmp"
            << "E:/Tmp";
        QTest::newRow("favourite label")
            << 2 << "LikesName" << QVariant(QStringLiteral("CAR")) << "音乐盘"
            << "CAR|音乐盘";
    }
    void add()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QFETCH(QString, result);
        TestEnv env;
        DataBaseCorrelation::createTables();
        if (stored.isValid())
            DataBaseCorrelation::updateDbSetup(key, stored.toString());
        QStringList messages;
        QPointer<ExcludeLike> d
            = new ExcludeLike(nullptr, type, text, [&](const QString &m) { messages << m; });
        QVERIFY(!d->isDuplicate());
        d->show();
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pushButton_ok")),
                          Qt::LeftButton);
        QCOMPARE(DataBaseCorrelation::getDatabSetup(key, QStringLiteral("<none>")).toString(),
                 result);
        QCOMPARE(messages,
                 QStringList { QStringLiteral("已成功添加【%1】：%2。软件设置中可修改或删除！")
                                   .arg(ExcludeLike::STRS_TITLES.at(type), text) });
        QTRY_VERIFY(d.isNull());
    }

    // A value in the list already, an empty one or one holding "|" is
    // refused with a warning; the dialog closes itself; nothing changes.
    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        QTest::newRow("already excluded") << "C:/Users"
                                          << "排除路径“C:/Users”已存在！";
        QTest::newRow("empty label") << ""
                                     << "排除路径“”为空或含有“|”，无法添加！";
        QTest::newRow("separator in the name") << "/media/a|b"
                                               << "排除路径“/media/a|b”为空或含有“|”，无法添加！";
    }
    void refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, warning);
        TestEnv env;
        DataBaseCorrelation::createTables();
        QStringList messages;
        QPointer<ExcludeLike> d
            = new ExcludeLike(nullptr, 0, text, [&](const QString &m) { messages << m; });
        QVERIFY(d->isDuplicate());
        QCOMPARE(Dialogs::asked().size(), 1);
        QCOMPARE(Dialogs::asked().first().title, QStringLiteral("添加排除路径"));
        QCOMPARE(Dialogs::asked().first().text, warning);
        d->show();
        QTRY_VERIFY(d.isNull()); // closed as soon as it was shown
        QCOMPARE(DataBaseCorrelation::getDatabSetup(QStringLiteral("ExcludePath"),
                                                    QStringLiteral("<none>"))
                     .toString(),
                 QStringLiteral("<none>"));
        QVERIFY(messages.isEmpty());
    }

    void cancelChangesNothing()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        bool called = false;
        QPointer<ExcludeLike> d = new ExcludeLike(nullptr, 1, QStringLiteral("D:/Music"),
                                                  [&](const QString &) { called = true; });
        d->show();
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("pushButton_cancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(d.isNull());
        QVERIFY(!called);
        QCOMPARE(DataBaseCorrelation::getDatabSetup(QStringLiteral("LikesPath"),
                                                    QStringLiteral("<none>"))
                     .toString(),
                 QStringLiteral("<none>"));
    }
};

QTEST_MAIN(TestExcludeLike)
#include "tst_excludelike.moc"
