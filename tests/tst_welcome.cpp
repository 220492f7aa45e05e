// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome page's placeholders and its setting; the about window.
#include "aboutwindow.h"
#include "applicationicon.h"
#include "databasecorrelation.h"
#include "testenv.h"
#include "welcomepage.h"
#include "welcomewindow.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QtTest>

class TestWelcome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholders_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name and version")
            << QStringLiteral("[!NAME] [!VERSION]") << QStringLiteral("Cantorel V5.5.0");
        QTest::newRow("repeated, with date") << QStringLiteral("[!NAME]/[!DATE]/[!NAME]")
                                             << QStringLiteral("Cantorel/2026年02月26日/Cantorel");
        QTest::newRow("unknown stays")
            << QStringLiteral("[!NAMES] [!version]") << QStringLiteral("[!NAMES] [!version]");
    }
    void placeholders()
    {
        QFETCH(QString, page);
        QFETCH(QString, shown);
        QCOMPARE(WelcomePage::fill(page), shown);
    }

    void logoIsAPngDataAddress()
    {
        TestEnv env;
        const QString filled = WelcomePage::fill(QStringLiteral("<img src=\"[!LOGO]\">"));
        const QString prefix = QStringLiteral("<img src=\"data:image/png;base64,");
        QVERIFY(filled.startsWith(prefix));
        const QByteArray b64 = filled.mid(prefix.size()).chopped(2).toLatin1();
        const QByteArray png = QByteArray::fromBase64(b64);
        QVERIFY(png.startsWith("\x89PNG"));
        QImage logo;
        QVERIFY(logo.loadFromData(png, "PNG"));
        QCOMPARE(logo.size(), QSize(128, 128));
        QVERIFY(ApplicationIcon::getIcon_fromPath(QStringLiteral(":/no/such.png")).isEmpty());
    }

    void checkBoxFollowsAndStoresTheSetting()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        {
            auto *w = new WelcomeWindow;
            QVERIFY(w->formLoaded());
            QCOMPARE(w->windowTitle(), QStringLiteral("软件欢迎窗口"));
            auto *box = w->findChild<QCheckBox *>(QStringLiteral("checkBox_NotShowAgain"));
            QVERIFY(!box->isChecked());
            QVERIFY(w->findChild<QTextBrowser *>(QStringLiteral("webShowHtml"))
                        ->toPlainText()
                        .contains(QStringLiteral("Cantorel")));
            box->setChecked(true);
            QPointer<WelcomeWindow> guard(w);
            w->close();
            QTRY_VERIFY(!guard); // deleted when closed
        }
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Welcome), 0);
        {
            auto *w = new WelcomeWindow;
            auto *box = w->findChild<QCheckBox *>(QStringLiteral("checkBox_NotShowAgain"));
            QVERIFY(box->isChecked());
            box->setChecked(false);
            w->reject(); // Esc
        }
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Welcome), 1);
    }

    void pageInAnotherEncoding()
    {
        // A page saved in GBK is detected and shown correctly.
        TestEnv env;
        DataBaseCorrelation::createTables();
        env.writeFile(
            QStringLiteral("resour/readme.html"),
            QByteArray::fromHex(
                "3c703ebbb6d3adcab9d3c3205b214e414d455da3acd5e2cac7d2bbb8f6d5fbc0edd2f4c0d6b2"
                "a5b7c5c1d0b1edb5c4c8edbcfea1a33c2f703e"));
        QCOMPARE(WelcomePage::html(),
                 QStringLiteral("<p>欢迎使用 Cantorel，这是一个整理音乐播放列表的软件。</p>"));
    }

    void missingPageLeavesItEmpty()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        QVERIFY(QFile::remove(env.file(QStringLiteral("resour/readme.html"))));
        auto *w = new WelcomeWindow;
        QVERIFY(w->formLoaded());
        QVERIFY(
            w->findChild<QTextBrowser *>(QStringLiteral("webShowHtml"))->toPlainText().isEmpty());
        w->findChild<QCheckBox *>(QStringLiteral("checkBox_NotShowAgain"))->setChecked(true);
        w->close();
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Welcome), 0);
    }

    void aboutLabels()
    {
        TestEnv env;
        auto *w = new AboutWindow;
        QVERIFY(w->formLoaded());
        QCOMPARE(w->windowTitle(), QStringLiteral("关于..."));
        const QString version = w->findChild<QLabel *>(QStringLiteral("Version"))->text();
        QVERIFY(version.contains(QStringLiteral("V5.5.0")));
        QVERIFY(!version.contains(QStringLiteral("[UPDATE]")));
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("App_name"))
                    ->text()
                    .contains(QStringLiteral("Cantorel")));
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("update_date"))
                    ->text()
                    .contains(QStringLiteral("2026年02月26日")));
        delete w;
    }
};

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
