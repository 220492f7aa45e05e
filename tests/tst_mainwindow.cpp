// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up settings, crash counter, geometry, switch menu,
// enabling rules, the tree's popup menu and closing with sub-windows.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "fixturedrives.h"
#include "formwidgets.h"
#include "mainwindow.h"
#include "playlistwindow.h"
#include "systemconstant.h"
#include "testenv.h"
#include "wrentablewidget.h"
#include "wrentreewidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

namespace {

// A sub-window content that may refuse to close, as an unsaved editor does.
class FakeSubWindow : public QWidget
{
public:
    FakeSubWindow(MainWindow *main, bool refuse)
        : m_main(main)
        , m_refuse(refuse)
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_refuse) {
            event->ignore();
            return;
        }
        event->accept();
        m_main->deleteSubWindow(this);
    }

private:
    MainWindow *m_main;
    bool m_refuse;
};

QString setting(const char *name)
{
    return DataBaseCorrelation::getDatabSetup(QString::fromLatin1(name), QStringLiteral("<none>"))
        .toString();
}

QStringList menuTexts(QMenu *menu, bool enabledOnly)
{
    QStringList texts;
    for (QAction *a : menu->actions()) {
        if (!enabledOnly || a->isEnabled())
            texts << a->text();
    }
    return texts;
}

QTreeWidgetItem *addItem(QTreeWidget *tree, int type, const QString &count, const QString &path)
{
    auto *item = new QTreeWidgetItem(tree);
    item->setText(0, path);
    item->setData(0, Qt::UserRole, path);
    item->setText(1, count);
    item->setData(2, Qt::UserRole, type);
    return item;
}

// The default geometry (364, 154, 1300, 720) as it opens on the test's
// screen: within the screen's free area, with room for the frame.
QRect defaultGeometry()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect r = MainWindow::fittedGeometry(QRect(364, 154, 1300, 720), available);
    if (!available.contains(r))
        qFatal("the default geometry does not fit the screen");
    return r;
}

void installAllCommands(MainWindow &w)
{
    for (int c = 0; c <= int(MainWindow::Command::LikeLabel); ++c) {
        const auto cmd = MainWindow::Command(c);
        if (!w.hasCommand(cmd))
            w.setCommand(cmd, [] {});
    }
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // The window fills its tree from the drive inventory: an empty fixture
    // mount table keeps the real drives out.
    std::unique_ptr<FixtureDrives> drives;

private Q_SLOTS:
    void initTestCase()
    {
        registerWidgets();
        drives = std::make_unique<FixtureDrives>();
    }
    void cleanupTestCase() { drives.reset(); }

    void firstStart()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        MainWindow w;
        QVERIFY(w.formLoaded());
        // The welcome window was shown before the main window was built.
        const auto asked = Dialogs::asked();
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().kind, QStringLiteral("dialog"));
        QCOMPARE(asked.first().title, QStringLiteral("软件欢迎窗口"));
        QCOMPARE(w.geometry(), defaultGeometry());
        QVERIFY(!w.isDragMode());
        QCOMPARE(w.treeWidget()->dragModel, 0);
        QCOMPARE(setting("ErrCount"), QStringLiteral("1"));
    }

    void crashCounterAcrossStarts()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        auto start = [] { return std::make_unique<MainWindow>(); };
        // Three starts that end without a normal close.
        for (int i = 1; i <= 3; ++i) {
            start();
            QCOMPARE(setting("ErrCount"), QString::number(i));
        }
        QCOMPARE(Dialogs::asked().size(), 0);
        // The fourth start asks; No leaves the counter and the reading as they were.
        Dialogs::answer(QMessageBox::No);
        start();
        QCOMPARE(Dialogs::asked().size(), 1);
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("频繁退出"));
        QCOMPARE(setting("ErrCount"), QStringLiteral("3"));
        QCOMPARE(setting("ReadInfo"), QStringLiteral("<none>"));
        // It comes back; Yes switches the automatic reading off.
        Dialogs::answer(QMessageBox::Yes);
        auto w = start();
        QCOMPARE(Dialogs::asked().size(), 2);
        QCOMPARE(setting("ReadInfo"), QStringLiteral("0"));
        QCOMPARE(setting("ErrCount"), QStringLiteral("3"));
        // A normal close resets the counter.
        QVERIFY(w->close());
        QCOMPARE(setting("ErrCount"), QStringLiteral("0"));
        // With the reading off, the next start only counts.
        start();
        QCOMPARE(Dialogs::asked().size(), 2);
        QCOMPARE(setting("ErrCount"), QStringLiteral("1"));
    }

    void badNumericSettingsDoNotStopTheStart()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        for (const char *key : { "ErrCount", "X", "Width", "Maximum", "Welcome", "DragModel" })
            DataBaseCorrelation::updateDbSetup(QString::fromLatin1(key), QStringLiteral("abc"));
        MainWindow w;
        QVERIFY(w.formLoaded());
        QCOMPARE(w.geometry(), defaultGeometry());
        QCOMPARE(setting("ErrCount"), QStringLiteral("1"));
    }

    void unusableDatabaseStillStarts()
    {
        TestEnv env;
        env.writeFile(QStringLiteral("system.db"), QByteArray(2048, '\x7f'));
        MainWindow w;
        QVERIFY(w.formLoaded());
        QCOMPARE(w.geometry(), defaultGeometry());
        QVERIFY(w.close());
    }

    void geometryStoredAtClose()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        {
            MainWindow w;
            // A geometry that fits the test's screen comes back as it was.
            w.setGeometry(100, 120, 600, 500);
            QVERIFY(w.close());
        }
        QCOMPARE(setting("X"), QStringLiteral("100"));
        QCOMPARE(setting("Width"), QStringLiteral("600"));
        QCOMPARE(setting("Maximum"), QStringLiteral("0"));
        {
            MainWindow w;
            QCOMPARE(w.geometry(), QRect(100, 120, 600, 500));
            w.showMaximized();
            QTRY_VERIFY(w.isMaximized());
            QVERIFY(w.close());
        }
        // Closing maximized keeps the stored geometry as it was.
        QCOMPARE(setting("Maximum"), QStringLiteral("1"));
        QCOMPARE(setting("X"), QStringLiteral("100"));
        QCOMPARE(setting("Height"), QStringLiteral("500"));
    }

    // The stored geometry is kept where it fits; otherwise it is moved onto
    // the screen first and shrunk only as far as it must be, keeping room
    // for the window manager's frame (8 around, 32 above).
    void geometryFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        const QRect fullHd(0, 0, 1920, 1080);
        const QRect laptop(0, 0, 1366, 768);
        QTest::newRow("default on a large screen")
            << QRect(364, 154, 1300, 720) << fullHd << QRect(364, 154, 1300, 720);
        QTest::newRow("default on 1366x768")
            << QRect(364, 154, 1300, 720) << laptop << QRect(58, 40, 1300, 720);
        QTest::newRow("default with a panel at the top")
            << QRect(364, 154, 1300, 720) << QRect(0, 28, 1366, 740) << QRect(58, 60, 1300, 700);
        QTest::newRow("default on 1366x768 at scale 2 (683x384)")
            << QRect(364, 154, 1300, 720) << QRect(0, 0, 683, 384) << QRect(8, 32, 667, 344);
        QTest::newRow("left of the screen")
            << QRect(-500, 100, 800, 500) << fullHd << QRect(8, 100, 800, 500);
        QTest::newRow("place on a screen that is gone")
            << QRect(2500, 1300, 800, 500) << fullHd << QRect(1112, 572, 800, 500);
        QTest::newRow("on the second screen")
            << QRect(2100, 200, 800, 500) << QRect(1920, 0, 1280, 1024)
            << QRect(2100, 200, 800, 500);
        QTest::newRow("title bar above the screen")
            << QRect(100, 0, 800, 500) << fullHd << QRect(100, 32, 800, 500);
    }
    void geometryFitsTheScreen()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        const QRect r = MainWindow::fittedGeometry(wanted, available);
        QCOMPARE(r, fitted);
        QVERIFY(available.contains(r.marginsAdded(QMargins(8, 32, 8, 8))));
    }

    // A maximised playlist editor on a small screen: its tool buttons wrap
    // onto more lines, so every one of them lies inside the editor and the
    // main window, and the editor's frame inside the document area.
    void editorToolsStayInside_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void editorToolsStayInside()
    {
        QFETCH(QSize, screen);
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        MainWindow w;
        // The room a maximised window gets below the title bar.
        w.resize(screen.width(), screen.height() - 32);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PlaylistWindow *editor = PlaylistWindow::createNewPlaylist(
            &w, env.path(), SystemConstant::INT_ITEM_TYPE_FOLDER, 0, 0);
        QVERIFY(editor);
        QMdiSubWindow *frame = w.subWindows.last().mdiSubWindow;
        QVERIFY(frame->isMaximized());
        QApplication::processEvents();
        const QRect area(w.mdi()->viewport()->mapTo(&w, QPoint()), w.mdi()->viewport()->size());
        QVERIFY2(area.contains(QRect(frame->mapTo(&w, QPoint()), frame->size())),
                 qPrintable(QStringLiteral("frame %1 wide in an area %2 wide")
                                .arg(frame->width())
                                .arg(area.width())));
        const QRect inEditor(editor->mapTo(&w, QPoint()), editor->size());
        QStringList checked;
        const QList<QAbstractButton *> buttons = editor->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons) {
            if (!b->objectName().startsWith(QLatin1String("toolButton_"))
                && !b->objectName().startsWith(QLatin1String("radioButton_")))
                continue;
            if (b->objectName().endsWith(QLatin1String("Index")))
                continue; // the sort tool's buttons, hidden in an editor
            QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
            const QRect r(b->mapTo(&w, QPoint()), b->size());
            QVERIFY2(area.contains(r) && inEditor.contains(r),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                    .arg(b->objectName())
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())));
            checked << b->objectName();
        }
        QCOMPARE(checked.size(), 23); // 21 tool buttons, 2 move modes
        // The list keeps most of the height.
        QVERIFY(editor->table_musicList->height() > editor->height() / 2);
        QVERIFY(editor->close());
    }

    // Control+Q, pressed in a sub-window, closes the main window with the
    // questions of its close button: an editor that refuses keeps it open.
    void controlQClosesTheMainWindow()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        MainWindow w;
        auto *refuses = new FakeSubWindow(&w, true);
        auto *edit = new QLineEdit(refuses);
        w.openSubWindow(MainWindow::INT_SUB_EDITOR, refuses, QStringLiteral("b"),
                        QStringLiteral("/x/b.m3u"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        DataBaseCorrelation::setSetting(Setting::ErrCount, 5);
        QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
        // The close ran (it stores its settings) and was refused.
        QCOMPARE(setting("ErrCount"), QStringLiteral("0"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.subWindows.size(), 1);

        MainWindow w2;
        auto *agrees = new FakeSubWindow(&w2, false);
        auto *edit2 = new QLineEdit(agrees);
        w2.openSubWindow(MainWindow::INT_SUB_EDITOR, agrees, QStringLiteral("a"),
                         QStringLiteral("/x/a.m3u"));
        w.hide();
        w2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w2));
        w2.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w2));
        edit2->setFocus();
        QTRY_VERIFY(edit2->hasFocus());
        QTest::keyClick(edit2, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w2.isVisible());
        QVERIFY(w2.subWindows.isEmpty());
    }

    // Files given on the command line: each playlist opens in an editor,
    // the others are named in one warning.
    void playlistFilesFromTheCommandLine()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::insertDefaultTemplates();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        DataBaseCorrelation::setSetting(Setting::ReadInfo, 0);
        env.writeFile(QStringLiteral("music/a.mp3"), "x");
        const QString m3u = env.writeFile(QStringLiteral("music/歌单.m3u"), "a.mp3\ngone.mp3\n");
        const QString pls = env.writeFile(QStringLiteral("music/b.PLS"),
                                          "[playlist]\nFile1=a.mp3\nNumberOfEntries=1\n");
        const QString notPlaylist = env.writeFile(QStringLiteral("music/notes.txt"), "a.mp3\n");
        MainWindow w;
        QDir::setCurrent(env.file(QStringLiteral("music")));
        w.openPlaylistFiles(
            { QStringLiteral("歌单.m3u"), pls, notPlaylist, env.file(QStringLiteral("none.m3u")) });
        QDir::setCurrent(QDir::rootPath());
        QCOMPARE(w.subWindows.size(), 2);
        QCOMPARE(w.subWindows.at(0).type, MainWindow::INT_SUB_EDITOR);
        QCOMPARE(QFileInfo(w.subWindows.at(0).argument).canonicalFilePath(),
                 QFileInfo(m3u).canonicalFilePath());
        QCOMPARE(QFileInfo(w.subWindows.at(1).argument).canonicalFilePath(),
                 QFileInfo(pls).canonicalFilePath());
        const auto editor = w.subWindows.at(0).window;
        QVERIFY(editor);
        auto *table = editor->findChild<QTableWidget *>(QStringLiteral("table_musicList"));
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        const QList<Dialogs::Asked> asked = Dialogs::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, QStringLiteral("warning"));
        QVERIFY(asked.first().text.contains(notPlaylist));
        QVERIFY(asked.first().text.contains(env.file(QStringLiteral("none.m3u"))));
        QVERIFY(!asked.first().text.contains(pls));
    }

    void dragModeRestoredAndStored()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        DataBaseCorrelation::setSetting(Setting::DragModel, 1);
        MainWindow w;
        QVERIFY(w.isDragMode());
        QCOMPARE(w.treeWidget()->dragModel, 1);
        w.setDragMode(false);
        QCOMPARE(w.treeWidget()->dragModel, 0);
        QVERIFY(w.close());
        QCOMPARE(setting("DragModel"), QStringLiteral("0"));
    }

    void switchMenuRows()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        MainWindow w;
        QCOMPARE(menuTexts(w.switchMenu(), false), QStringList { QStringLiteral("无子窗口") });
        QVERIFY(!w.switchMenu()->actions().first()->isEnabled());

        const QString playlist = env.writeFile(QStringLiteral("lists/a.m3u"), "a.mp3\r\n");
        auto *editor = new FakeSubWindow(&w, false);
        QMdiSubWindow *frame = w.openSubWindow(MainWindow::INT_SUB_EDITOR, editor,
                                               QStringLiteral("a.m3u"), playlist);
        QCOMPARE(frame->windowTitle(), QStringLiteral("【播放列表编辑】 a.m3u"));
        auto *fresh = new FakeSubWindow(&w, false);
        w.openSubWindow(MainWindow::INT_SUB_EDITOR, fresh, QStringLiteral("新建播放列表"),
                        env.path());
        auto *sorter = new FakeSubWindow(&w, false);
        w.openSubWindow(MainWindow::INT_SUB_SORT, sorter, QStringLiteral("音乐排序工具"),
                        env.path());
        auto *manager = new FakeSubWindow(&w, false);
        QMdiSubWindow *mframe
            = w.openSubWindow(MainWindow::INT_SUB_TEMPLATE, manager, QString(), QString());
        QCOMPARE(mframe->windowTitle(), QStringLiteral("【代码管理器】"));
        QCOMPARE(menuTexts(w.switchMenu(), false),
                 (QStringList { QStringLiteral("编辑 [a.m3u]"), QStringLiteral("编辑 [新建歌单]"),
                                QStringLiteral("排序 [") + env.path() + QStringLiteral("]"),
                                QStringLiteral("代码管理窗口") }));
        // The newest registration is marked.
        QVERIFY(w.switchMenu()->actions().last()->isChecked());
        QVERIFY(!w.switchMenu()->actions().first()->isChecked());

        QCOMPARE(w.getSubWindow(playlist).size(), 1);
        QCOMPARE(w.getSubWindow(playlist, MainWindow::INT_SUB_REPAIR).size(), 0);
        QCOMPARE(w.getSubWindow(env.path()).size(), 2);

        // Saving under another name retitles with the full path.
        const QString renamed = env.writeFile(QStringLiteral("lists/b.m3u"), "");
        w.modifySubWindow(editor, renamed);
        QCOMPARE(frame->windowTitle(), QStringLiteral("【播放列表编辑】 ") + renamed);
        QCOMPARE(w.subWindows.first().argument, renamed);
        QCOMPARE(menuTexts(w.switchMenu(), false).first(), QStringLiteral("编辑 [b.m3u]"));

        // Activating a row's frame.
        w.switchMenu()->actions().first()->trigger();
        QCOMPARE(w.mdi()->activeSubWindow(), frame);

        QVERIFY(editor->close());
        QCOMPARE(w.subWindows.size(), 3);
        QVERIFY(w.getSubWindow(renamed).isEmpty());
    }

    void closingWithSubWindowsThatRefuse()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        MainWindow w;
        auto *agrees = new FakeSubWindow(&w, false);
        auto *refuses = new FakeSubWindow(&w, true);
        auto *manager = new FakeSubWindow(&w, false);
        w.openSubWindow(MainWindow::INT_SUB_EDITOR, agrees, QStringLiteral("a"),
                        QStringLiteral("/x/a.m3u"));
        w.openSubWindow(MainWindow::INT_SUB_EDITOR, refuses, QStringLiteral("b"),
                        QStringLiteral("/x/b.m3u"));
        w.openSubWindow(MainWindow::INT_SUB_TEMPLATE, manager, QString(), QString());
        w.setGeometry(10, 20, 800, 500);
        QVERIFY(!w.close());
        QCOMPARE(w.subWindows.size(), 1);
        QCOMPARE(w.subWindows.first().argument, QStringLiteral("/x/b.m3u"));
        // The settings were stored although the close was refused.
        QCOMPARE(setting("ErrCount"), QStringLiteral("0"));
        QCOMPARE(setting("X"), QStringLiteral("10"));

        // A remaining sort window does not hold the close back.
        MainWindow w2;
        auto *sorter = new FakeSubWindow(&w2, true);
        w2.openSubWindow(MainWindow::INT_SUB_SORT, sorter, QStringLiteral("音乐排序工具"),
                         env.path());
        QVERIFY(w2.close());
    }

    void enablingRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("enabled");
        const QStringList always {
            QStringLiteral("action_hidden"),      QStringLiteral("action_show"),
            QStringLiteral("action_codeManager"), QStringLiteral("action_refresh"),
            QStringLiteral("action_setup"),       QStringLiteral("action_welcome"),
            QStringLiteral("action_about"),       QStringLiteral("action_addIndex"),
            QStringLiteral("action_deleteIndex")
        };
        const QStringList playlist { QStringLiteral("action_openPlaylist"),
                                     QStringLiteral("action_renamePlaylist"),
                                     QStringLiteral("action_DeletePlaylist"),
                                     QStringLiteral("action_repairMusic"),
                                     QStringLiteral("action_convertPlaylist"),
                                     QStringLiteral("action_play"),
                                     QStringLiteral("action_copyPlaylist"),
                                     QStringLiteral("action_NewPlaylist"),
                                     QStringLiteral("action_top"),
                                     QStringLiteral("action_up"),
                                     QStringLiteral("action_down"),
                                     QStringLiteral("action_bottom"),
                                     QStringLiteral("action_lower"),
                                     QStringLiteral("action_higher") };
        QTest::newRow("playlist") << SystemConstant::INT_ITEM_TYPE_PLAYLIST << QStringLiteral("12")
                                  << always + playlist;
        QTest::newRow("removable") << SystemConstant::INT_ITEM_TYPE_REMOVABLE << QStringLiteral("-")
                                   << always
                + QStringList { QStringLiteral("action_analysisPath"),
                                QStringLiteral("action_NewPlaylist"),
                                QStringLiteral("action_label"),
                                QStringLiteral("action_checkDevice") };
        QTest::newRow("fixed, analysed")
            << SystemConstant::INT_ITEM_TYPE_FIXED << QStringLiteral("7")
            << always
                + QStringList { QStringLiteral("action_analysisPath"),
                                QStringLiteral("action_NewPlaylist"),
                                QStringLiteral("action_label"),
                                QStringLiteral("action_checkDevice"),
                                QStringLiteral("action_sort") };
        QTest::newRow("cd-rom") << SystemConstant::INT_ITEM_TYPE_CDROM << QStringLiteral("3")
                                << always
                + QStringList { QStringLiteral("action_analysisPath"),
                                QStringLiteral("action_sort") };
        QTest::newRow("folder without music")
            << SystemConstant::INT_ITEM_TYPE_FOLDER << QStringLiteral("0")
            << always
                + QStringList { QStringLiteral("action_analysisPath"),
                                QStringLiteral("action_NewPlaylist"),
                                QStringLiteral("action_checkDevice") };
        QTest::newRow("network") << SystemConstant::INT_ITEM_TYPE_NETWORK << QStringLiteral("-")
                                 << always
                + QStringList { QStringLiteral("action_analysisPath"),
                                QStringLiteral("action_NewPlaylist"),
                                QStringLiteral("action_checkDevice") };
        QTest::newRow("none") << -1 << QString() << always;
    }
    void enablingRules()
    {
        QFETCH(int, type);
        QFETCH(QString, count);
        QFETCH(QStringList, enabled);
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        MainWindow w;
        installAllCommands(w);
        QTreeWidget *tree = w.treeWidget();
        if (type >= 0) {
            // Select another item first: the rules follow every change.
            QTreeWidgetItem *other = addItem(tree, SystemConstant::INT_ITEM_TYPE_PLAYLIST,
                                             QStringLiteral("1"), QStringLiteral("/other.m3u"));
            tree->setCurrentItem(other);
            tree->setCurrentItem(addItem(tree, type, count, QStringLiteral("/item")));
        }
        QStringList on;
        for (QAction *a : w.findChildren<QAction *>()) {
            if (a->objectName().startsWith(QLatin1String("action_")) && a->isEnabled())
                on << a->objectName();
        }
        on.sort();
        enabled.sort();
        QCOMPARE(on, enabled);
        QCOMPARE(w.treeWidget()->removable, type == SystemConstant::INT_ITEM_TYPE_PLAYLIST);
    }

    void commandsWithoutHandlerStayDisabled()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        MainWindow w;
        QTreeWidget *tree = w.treeWidget();
        tree->setCurrentItem(addItem(tree, SystemConstant::INT_ITEM_TYPE_PLAYLIST,
                                     QStringLiteral("3"), QStringLiteral("/a.m3u")));
        // A command whose handler is taken away is disabled.
        w.setCommand(MainWindow::Command::OpenPlaylist, nullptr);
        QVERIFY(!w.commandAction(MainWindow::Command::OpenPlaylist)->isEnabled());
        QVERIFY(w.commandAction(MainWindow::Command::About)->isEnabled());
        bool ran = false;
        w.setCommand(MainWindow::Command::OpenPlaylist, [&ran] { ran = true; });
        QVERIFY(w.commandAction(MainWindow::Command::OpenPlaylist)->isEnabled());
        w.commandAction(MainWindow::Command::OpenPlaylist)->trigger();
        QVERIFY(ran);
    }

    void treePopupMenu_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("playlist") << SystemConstant::INT_ITEM_TYPE_PLAYLIST << QStringLiteral("5")
                                  << QList<int> { 1, 2, 3, 4, 6, 7, 8, 9, 11, 16, 18, 19 };
        QTest::newRow("removable, analysed")
            << SystemConstant::INT_ITEM_TYPE_REMOVABLE << QStringLiteral("5")
            << QList<int> { 2, 11, 12, 13, 14, 15, 18, 19, 20 };
        QTest::newRow("cd-rom, not analysed")
            << SystemConstant::INT_ITEM_TYPE_CDROM << QStringLiteral("-")
            << QList<int> { 11, 12, 18, 19, 20 };
        QTest::newRow("folder") << SystemConstant::INT_ITEM_TYPE_FOLDER << QStringLiteral("0")
                                << QList<int> { 2, 11, 12, 15, 18, 19 };
        QTest::newRow("network") << SystemConstant::INT_ITEM_TYPE_NETWORK << QStringLiteral("2")
                                 << QList<int> { 2, 11, 12, 13, 15, 18, 19 };
    }
    void treePopupMenu()
    {
        QFETCH(int, type);
        QFETCH(QString, count);
        QFETCH(QList<int>, rows);
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        MainWindow w;
        QVERIFY(!w.buildTreeMenu()); // no current item: no menu
        installAllCommands(w);
        QTreeWidget *tree = w.treeWidget();
        tree->setCurrentItem(addItem(tree, type, count, QStringLiteral("/item")));
        std::unique_ptr<QMenu> menu(w.buildTreeMenu());
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 20);
        QList<int> on;
        for (int i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->isEnabled())
                on << i + 1;
        }
        QCOMPARE(on, rows);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("打开播放列表"));
        QCOMPARE(actions.at(14)->text(), QStringLiteral("设备检查"));
        QCOMPARE(actions.at(19)->text(), QStringLiteral("添加为“收藏卷标”"));
    }

    void treePanelHideAndShow()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *splitter = w.findChild<QSplitter *>(QStringLiteral("splitter"));
        splitter->setSizes({ 420, 800 });
        const int before = splitter->sizes().first();
        w.commandAction(MainWindow::Command::HideTree)->trigger();
        QCOMPARE(splitter->sizes().first(), 0);
        QCOMPARE(w.leftPanelWidth, before);
        w.commandAction(MainWindow::Command::ShowTree)->trigger();
        QCOMPARE(splitter->sizes().first(), before);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
