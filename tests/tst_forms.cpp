// SPDX-License-Identifier: GPL-3.0-or-later
// Every form in resour/ loads with the program's own loader and holds the
// objects its window looks up; a missing or broken form is reported.
#include "dialogs.h"
#include "formloader.h"
#include "formwidgets.h"
#include "progresswindow.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <memory>

using Objects = QList<QPair<QString, QString>>; // object name, class

class TestForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerWidgets(); }

    void formHoldsItsObjects_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<Objects>("objects");
        Objects main { { QStringLiteral("treeWidget_SystemTree"),
                         QStringLiteral("WrenTreeWidget") },
                       { QStringLiteral("mdiArea"), QStringLiteral("QMdiArea") },
                       { QStringLiteral("splitter"), QStringLiteral("QSplitter") },
                       { QStringLiteral("toolBar_Playlist"), QStringLiteral("QToolBar") },
                       { QStringLiteral("toolBar_manager"), QStringLiteral("QToolBar") } };
        for (const char *a : { "action_NewPlaylist",
                               "action_openPlaylist",
                               "action_renamePlaylist",
                               "action_DeletePlaylist",
                               "action_repairMusic",
                               "action_convertPlaylist",
                               "action_play",
                               "action_copyPlaylist",
                               "action_hidden",
                               "action_show",
                               "action_label",
                               "action_checkDevice",
                               "action_sort",
                               "action_codeManager",
                               "action_refresh",
                               "action_analysisPath",
                               "action_setup",
                               "action_welcome",
                               "action_about",
                               "action_addIndex",
                               "action_deleteIndex",
                               "action_bottom",
                               "action_up",
                               "action_down",
                               "action_top",
                               "action_lower",
                               "action_higher" })
            main << qMakePair(QString::fromLatin1(a), QStringLiteral("QAction"));
        QTest::newRow("main.ui") << QStringLiteral("main.ui") << main;
        QTest::newRow("progressWindow.ui")
            << QStringLiteral("progressWindow.ui")
            << Objects { { QStringLiteral("pushButton_cancel"), QStringLiteral("QPushButton") },
                         { QStringLiteral("label_message"), QStringLiteral("QLabel") },
                         { QStringLiteral("progressBar"), QStringLiteral("QProgressBar") } };
        QTest::newRow("welcome.ui")
            << QStringLiteral("welcome.ui")
            << Objects { { QStringLiteral("webShowHtml"), QStringLiteral("QTextBrowser") },
                         { QStringLiteral("plainTextEdit_authorSay"),
                           QStringLiteral("QPlainTextEdit") },
                         { QStringLiteral("checkBox_NotShowAgain"), QStringLiteral("QCheckBox") } };
        QTest::newRow("about.ui") << QStringLiteral("about.ui")
                                  << Objects {
                                         { QStringLiteral("App_name"), QStringLiteral("QLabel") },
                                         { QStringLiteral("Version"), QStringLiteral("QLabel") },
                                         { QStringLiteral("update_date"), QStringLiteral("QLabel") }
                                     };
        Objects code { { QStringLiteral("tableWidget"), QStringLiteral("WrenTableWidget") },
                       { QStringLiteral("textBrowser_preview"), QStringLiteral("WrenTextBrowser") },
                       { QStringLiteral("comboBox_tag"), QStringLiteral("QComboBox") },
                       { QStringLiteral("pushButton_insertTag"), QStringLiteral("QPushButton") },
                       { QStringLiteral("splitter"), QStringLiteral("QSplitter") } };
        for (const char *b : { "toolButton_new", "toolButton_quote", "toolButton_delete",
                               "toolButton_refresh", "toolButton_top", "toolButton_up",
                               "toolButton_down", "toolButton_bottom", "toolButton_left" })
            code << qMakePair(QString::fromLatin1(b), QStringLiteral("QToolButton"));
        QTest::newRow("codeManager.ui") << QStringLiteral("codeManager.ui") << code;
        Objects setup;
        for (const char *c : { "comboBox_type", "comboBox_code", "comboBox_separator",
                               "comboBox_action", "comboBox_pathSeparator" })
            setup << qMakePair(QString::fromLatin1(c), QStringLiteral("QComboBox"));
        for (const char *c : { "spinBox_removable", "spinBox_cdrom", "spinBox_hardDisk",
                               "spinBox_network", "spinBox_folder", "spinBox_LikePath",
                               "spinBox_LikeDisk", "spinBox_index", "spinBox_IndexLength" })
            setup << qMakePair(QString::fromLatin1(c), QStringLiteral("QSpinBox"));
        for (const char *c : { "checkBox_fill", "checkBox_showHidden", "checkBox_showContent",
                               "checkBox_showTemplate", "checkBox_welcome", "checkBox_autoUpdate",
                               "checkBox_autoReadInfo" })
            setup << qMakePair(QString::fromLatin1(c), QStringLiteral("QCheckBox"));
        setup << qMakePair(QStringLiteral("radioButton_select1"), QStringLiteral("QRadioButton"))
              << qMakePair(QStringLiteral("radioButton_select2"), QStringLiteral("QRadioButton"))
              << qMakePair(QStringLiteral("tableWidget_paths"), QStringLiteral("QTableWidget"));
        QTest::newRow("setup.ui") << QStringLiteral("setup.ui") << setup;
        QTest::newRow("itemType.ui")
            << QStringLiteral("itemType.ui")
            << Objects { { QStringLiteral("radioButton_exclude"), QStringLiteral("QRadioButton") },
                         { QStringLiteral("radioButton_likePath"), QStringLiteral("QRadioButton") },
                         { QStringLiteral("radioButton_LikeDisk"), QStringLiteral("QRadioButton") },
                         { QStringLiteral("label_text"), QStringLiteral("QLabel") } };
    }
    void formHoldsItsObjects()
    {
        QFETCH(QString, form);
        QFETCH(Objects, objects);
        TestEnv env;
        QString error;
        std::unique_ptr<QWidget> w(
            FormLoader::loadFile(env.file(QStringLiteral("resour/") + form), nullptr, &error));
        QVERIFY2(w, qPrintable(error));
        for (const auto &[name, cls] : objects) {
            QObject *obj = w->findChild<QObject *>(name);
            QVERIFY2(obj, qPrintable(form + QStringLiteral(": missing ") + name));
            QVERIFY2(obj->inherits(cls.toLatin1().constData()),
                     qPrintable(form + QStringLiteral(": ") + name + QStringLiteral(" is a ")
                                + QString::fromLatin1(obj->metaObject()->className())));
        }
    }

    void everyFormIsWellFormed()
    {
        TestEnv env;
        const QStringList forms
            = QDir(env.file(QStringLiteral("resour"))).entryList({ QStringLiteral("*.ui") });
        QVERIFY(forms.contains(QStringLiteral("main.ui")));
        for (const QString &f : forms) {
            QString error;
            std::unique_ptr<QWidget> w(
                FormLoader::loadFile(env.file(QStringLiteral("resour/") + f), nullptr, &error));
            QVERIFY2(w, qPrintable(f + QStringLiteral(": ") + error));
        }
    }

    void formConnectionsReachTheWindow()
    {
        // progressWindow.ui connects its cancel button to the window's close().
        TestEnv env;
        ProgressWindow w(QStringLiteral("t"), 1, 5);
        w.show();
        w.isRunning = false;
        w.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
        QVERIFY(!w.isVisible());
    }

    void missingOrBrokenFormIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("remove");
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("not xml") << QByteArray("<ui version=\"4.0\"><widget") << false;
        QTest::newRow("without the needed objects")
            << QByteArray("<?xml version=\"1.0\"?><ui version=\"4.0\"><class>P</class>"
                          "<widget class=\"QWidget\" name=\"P\"/></ui>")
            << false;
    }
    void missingOrBrokenFormIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, remove);
        TestEnv env;
        const QString path = env.file(QStringLiteral("resour/progressWindow.ui"));
        if (remove)
            QVERIFY(QFile::remove(path));
        else
            env.writeFile(QStringLiteral("resour/progressWindow.ui"), content);
        ProgressWindow w(QStringLiteral("t"), 1, 5);
        QVERIFY(!w.formLoaded());
        QVERIFY(FormLoader::failed());
        const auto asked = Dialogs::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, QStringLiteral("critical"));
        QVERIFY(asked.first().text.contains(path));
        // Nothing crashes when the empty window is used.
        w.setValue(2, 1);
        w.setMessage(QStringLiteral("x"));
        w.closeWindow();
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
