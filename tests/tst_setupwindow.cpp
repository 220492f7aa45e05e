// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window: filling from the store, the paths table, confirming.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "playlistwindow.h"
#include "setupwindow.h"
#include "testenv.h"
#include "volumeroots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

QString stored(const char *key)
{
    return DataBaseCorrelation::getDatabSetup(QString::fromLatin1(key), QStringLiteral("<none>"))
        .toString();
}

QStringList column0(QTableWidget *t)
{
    QStringList texts;
    for (int r = 0; r < t->rowCount(); ++r)
        texts << t->item(r, 0)->text();
    return texts;
}

struct Fixture
{
    Fixture()
    {
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        main = std::make_unique<MainWindow>();
        DataBaseCorrelation::updateDbSetup(QStringLiteral("Welcome"), 1);
    }
    SetupWindow *open()
    {
        window = new SetupWindow(main.get(), [this](bool on) { autoList << on; });
        return window;
    }
    template<typename T> T *find(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    std::unique_ptr<MainWindow> main;
    QPointer<SetupWindow> window;
    QList<bool> autoList;
};

const QString kDefaultExcludes
    = QStringLiteral("C:/Windows|C:/Users|C:/Program Files|C:/Program Files (x86)|C:/programdata");

} // namespace

class TestSetupWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsRoundTrip()
    {
        TestEnv env;
        Fixture f;
        SetupWindow *w = f.open();
        QVERIFY(w->formLoaded());
        QCOMPARE(f.find<QComboBox>("comboBox_type")->currentText(), QStringLiteral("m3u"));
        QCOMPARE(f.find<QComboBox>("comboBox_code")->count(), 6);
        QCOMPARE(f.find<QSpinBox>("spinBox_removable")->value(), 5);
        QCOMPARE(f.find<QComboBox>("comboBox_action")->itemText(1),
                 QStringLiteral(" 内嵌图片管理"));
        QVERIFY(f.find<QRadioButton>("radioButton_select1")->isChecked());
        auto *table = w->pathsTable();
        QCOMPARE(column0(table),
                 kDefaultExcludes.split(QLatin1Char('|'))
                     + QStringList { QStringLiteral("添加新项") });
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("排除路径"));
        w->onOK();
        QTRY_VERIFY(!f.window); // deleted when closed
        QCOMPARE(f.autoList, QList<bool> { true });
        QCOMPARE(stored("ExcludePath"), kDefaultExcludes);
        QCOMPARE(stored("AnalyLevel"), QStringLiteral("5|0|0|0"));
        QCOMPARE(stored("LikesPath"), QString());
        QCOMPARE(stored("MusicSeparator"), QStringLiteral("-_."));
        QCOMPARE(stored("SelectMode"), QStringLiteral("1"));
        QCOMPARE(stored("DbAction"), QStringLiteral("0"));
        QCOMPARE(stored("PathSeparator"), QStringLiteral("\\"));
        QCOMPARE(stored("Welcome"), QStringLiteral("1"));
    }

    void storedValuesComeBackUnchanged_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("back");
        QTest::newRow("analyse levels") << "AnalyLevel"
                                        << "5|1|2|3"
                                        << "5|1|2|3";
        QTest::newRow("bad analyse levels") << "AnalyLevel"
                                            << "abc"
                                            << "5|0|0|0";
        QTest::newRow("separator") << "MusicSeparator"
                                   << "-"
                                   << "-";
        QTest::newRow("select mode 0") << "SelectMode"
                                       << "0"
                                       << "0";
        QTest::newRow("encoding") << "TextCode"
                                  << "GBK"
                                  << "GBK";
        QTest::newRow("action") << "DbAction"
                                << "3"
                                << "3";
        QTest::newRow("slash") << "PathSeparator"
                               << "/"
                               << "/";
        QTest::newRow("index length") << "IndexLength"
                                      << "4"
                                      << "4";
    }
    void storedValuesComeBackUnchanged()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, back);
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::updateDbSetup(key, value);
        f.open()->onOK();
        QCOMPARE(stored(key.toLatin1().constData()), back);
    }

    void fillSwitchesTheWidth()
    {
        TestEnv env;
        Fixture f;
        f.open();
        auto *fill = f.find<QCheckBox>("checkBox_fill");
        auto *width = f.find<QSpinBox>("spinBox_IndexLength");
        QVERIFY(fill->isChecked());
        QVERIFY(width->isEnabled());
        fill->setChecked(false);
        QVERIFY(!width->isEnabled());
        f.window->close(); // closing without confirming stores nothing
        QCOMPARE(stored("IndexFill"), QStringLiteral("<none>"));
        QVERIFY(f.autoList.isEmpty());
    }

    void deletingEveryExcludedPath()
    {
        TestEnv env;
        Fixture f;
        SetupWindow *w = f.open();
        for (int i = 0; i < 5; ++i) {
            Dialogs::answer(QMessageBox::Yes);
            w->deleteRow(0);
        }
        QCOMPARE(column0(w->pathsTable()), QStringList { QStringLiteral("添加新项") });
        w->deleteRow(0); // the new-item row is never deleted
        QCOMPARE(w->pathsTable()->rowCount(), 1);
        w->onOK();
        QCOMPARE(stored("ExcludePath"), QString());
        w = f.open();
        QCOMPARE(w->pathsTable()->rowCount(), 1);
        delete w;
    }

    void addingAFavouritePath()
    {
        TestEnv env;
        Fixture f;
        SetupWindow *w = f.open();
        const int newRow = w->pathsTable()->rowCount() - 1;
        Dialogs::answer(QStringLiteral("/data/Music"));
        Dialogs::handleNextDialog([](QDialog *d) {
            auto *chooser = qobject_cast<selectType *>(d);
            // Not a drive root: the label choice is off.
            if (chooser->findChild<QRadioButton *>(QStringLiteral("radioButton_LikeDisk"))
                    ->isEnabled())
                return 0;
            chooser->findChild<QRadioButton *>(QStringLiteral("radioButton_likePath"))
                ->setChecked(true);
            chooser->onOK();
            return 1;
        });
        w->browseRow(newRow);
        QTableWidget *t = w->pathsTable();
        QCOMPARE(t->item(newRow, 0)->text(), QStringLiteral("/data/Music"));
        QCOMPARE(t->item(newRow, 1)->text(), QStringLiteral("收藏路径"));
        QCOMPARE(t->item(newRow + 1, 0)->text(), QStringLiteral("添加新项"));
        w->onOK();
        QCOMPARE(stored("LikesPath"), QStringLiteral("/data/Music"));

        // The same path again is refused against the stored list.
        w = f.open();
        Dialogs::answer(QStringLiteral("/data/Music"));
        Dialogs::handleNextDialog([](QDialog *d) {
            auto *chooser = qobject_cast<selectType *>(d);
            chooser->findChild<QRadioButton *>(QStringLiteral("radioButton_likePath"))
                ->setChecked(true);
            chooser->onOK();
            return 1;
        });
        const int rows = w->pathsTable()->rowCount();
        w->browseRow(rows - 1);
        QCOMPARE(w->pathsTable()->rowCount(), rows);
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("收藏路径"));
        QCOMPARE(Dialogs::asked().last().text, QStringLiteral("收藏路径“/data/Music”已存在！"));
        delete w;
    }

    // The type dialog runs its real exec(), is answered by clicks on the
    // shown form, and deletes itself on closing; the row must still come.
    void addingARowThroughTheRealDialog_data()
    {
        QTest::addColumn<QString>("radio"); // empty: the cancel button
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("key");
        QTest::newRow("excluded path") << "radioButton_exclude"
                                       << "排除路径"
                                       << "ExcludePath";
        QTest::newRow("favourite path") << "radioButton_likePath"
                                        << "收藏路径"
                                        << "LikesPath";
        QTest::newRow("cancelled") << QString() << QString() << QString();
    }
    void addingARowThroughTheRealDialog()
    {
        QFETCH(QString, radio);
        QFETCH(QString, typeText);
        QFETCH(QString, key);
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::updateDbSetup(QStringLiteral("ExcludePath"), QString());
        SetupWindow *w = f.open();
        const int newRow = w->pathsTable()->rowCount() - 1;
        Dialogs::answer(QStringLiteral("/data/Music"));
        bool ranExec = false;
        QPointer<QDialog> shown;
        Dialogs::handleNextDialog([&](QDialog *d) {
            shown = d;
            std::function<void()> press;
            int polls = 0;
            press = [&] {
                auto *modal = qobject_cast<selectType *>(QApplication::activeModalWidget());
                if (!modal || !modal->isVisible()) {
                    if (++polls < 500)
                        QTimer::singleShot(10, press);
                    return;
                }
                if (!radio.isEmpty()) {
                    modal->findChild<QRadioButton *>(radio)->click();
                    modal->findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
                } else {
                    modal->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
                }
            };
            QTimer::singleShot(10, press);
            ranExec = true;
            return d->exec();
        });
        w->browseRow(newRow);
        QVERIFY(ranExec);
        QTRY_VERIFY(shown.isNull()); // it deleted itself on closing
        QTableWidget *t = w->pathsTable();
        if (radio.isEmpty()) {
            QCOMPARE(t->rowCount(), newRow + 1);
            QCOMPARE(t->item(newRow, 0)->text(), QStringLiteral("添加新项"));
            delete w;
            return;
        }
        QCOMPARE(t->item(newRow, 0)->text(), QStringLiteral("/data/Music"));
        QCOMPARE(t->item(newRow, 1)->text(), typeText);
        QCOMPARE(t->item(newRow + 1, 0)->text(), QStringLiteral("添加新项"));
        w->onOK();
        QCOMPARE(stored(key.toLatin1().constData()), QStringLiteral("/data/Music"));
    }

    void driveRootsOfferTheLabelType()
    {
        TestEnv env;
        VolumeRoots::setProvider([] {
            return QStringList { QStringLiteral("/"), QStringLiteral("/media/usb") };
        });
        QVERIFY(selectType::isDriveRoot(QStringLiteral("E:/")));
        QVERIFY(selectType::isDriveRoot(QStringLiteral("e:")));
        QVERIFY(selectType::isDriveRoot(QStringLiteral("/media/usb/")));
        QVERIFY(!selectType::isDriveRoot(QStringLiteral("/media/usb/Music")));
        QVERIFY(!selectType::isDriveRoot(QStringLiteral("E:/Music")));
        VolumeRoots::setProvider(nullptr);
    }

    void shortEntriesAreNotStored()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::updateDbSetup(QStringLiteral("LikesName"), QStringLiteral("AB|MUSIC"));
        SetupWindow *w = f.open();
        QCOMPARE(w->pathsTable()->rowCount(), 8);
        w->onOK();
        QCOMPARE(stored("LikesName"), QStringLiteral("MUSIC"));
    }

    void autoListReachesOpenEditors()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::updateDbSetup(QStringLiteral("AutoList"), 0);
        auto *w = f.open();
        QVERIFY(!f.find<QCheckBox>("checkBox_autoUpdate")->isChecked());
        f.find<QCheckBox>("checkBox_autoUpdate")->setChecked(true);
        w->onOK();
        QCOMPARE(f.autoList, QList<bool> { true });
        QCOMPARE(stored("AutoList"), QStringLiteral("1"));
    }

    // The command's own callback, as the window calls it on confirming.
    void autoListSwitchesTheOpenEditor_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("autoList");
        QTest::newRow("off to on") << 0 << true;
        QTest::newRow("on to off") << 1 << false;
    }
    void autoListSwitchesTheOpenEditor()
    {
        QFETCH(int, before);
        QFETCH(bool, autoList);
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::updateDbSetup(QStringLiteral("AutoList"), before);
        const QString list = env.writeFile(QStringLiteral("l.m3u"), "a.mp3\r\n");
        PlaylistWindow *editor = PlaylistWindow::createNewPlaylist(f.main.get(), list, 4, 1, 0);
        QVERIFY(editor);
        QCOMPARE(editor->isAutoUpdate, before);
        SetupWindow::tellEditors(f.main.get(), autoList);
        QCOMPARE(editor->isAutoUpdate, autoList ? 1 : 0);
    }

    // The settings are taller than a laptop's screen: they scroll, the
    // confirm and cancel buttons stay below the scroll area, and the window
    // can be as small as a 1366x768 screen at scale 2 (683x384, less the
    // frame and title bar).
    void fitsASmallScreen()
    {
        TestEnv env;
        Fixture f;
        SetupWindow *w = f.open();
        QVERIFY(w->formLoaded());
        auto *scroll = w->findChild<QScrollArea *>();
        QVERIFY(scroll);
        for (const char *name : { "groupBox_files", "groupBox_analyse", "groupBox_index",
                                  "groupBox_editor", "groupBox_paths" }) {
            auto *box = f.find<QWidget>(name);
            QVERIFY2(box && scroll->widget()->isAncestorOf(box), name);
        }
        for (const char *name : { "pushButton_ok", "pushButton_cancel" }) {
            auto *button = f.find<QPushButton>(name);
            QVERIFY2(button && !scroll->isAncestorOf(button), name);
        }
        const QSize smallest = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(smallest.width() <= 683 - 8 && smallest.height() <= 384 - 40,
                 qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));
        // Shown small, the buttons are still inside the window.
        w->resize(675, 344);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *ok = f.find<QPushButton>("pushButton_ok");
        QVERIFY(
            QRect(QPoint(0, 0), w->size()).contains(QRect(ok->mapTo(w, QPoint(0, 0)), ok->size())));
        w->close();
    }
};

QTEST_MAIN(TestSetupWindow)
#include "tst_setupwindow.moc"
