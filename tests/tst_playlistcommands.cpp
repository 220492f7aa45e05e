// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist commands of the main window on a fixture drive: the popup's
// rows per item type, the move keys and commands, drops in sort and drag
// mode (reorder, move, merge), demote and promote with rewritten entries,
// numbering and removing numbers on disk, the rename and convert dialog,
// delete, playlists changed behind the tree's back, and the tree hooks.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filesystemtree.h"
#include "fixturedrives.h"
#include "mainwindow.h"
#include "playlistcommands.h"
#include "playlistcorrelation.h"
#include "playlistrename.h"
#include "playlistwindow.h"
#include "smallvolume.h"
#include "stickcheckwindow.h"
#include "systemconstant.h"
#include "testenv.h"
#include "wrentreewidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Command = MainWindow::Command;

// A main window over a stick "a-stick" (analysed at start), a CD-ROM and a
// fixed disk, with the files `make` writes onto the stick first.
struct Fixture
{
    TestEnv env;
    FixtureDrives drives;
    QString stick;
    QString disk;
    std::unique_ptr<MainWindow> w;

    explicit Fixture(const std::function<void(const QString &)> &make, bool templates = true)
    {
        DataBaseCorrelation::createTables();
        if (templates)
            DataBaseCorrelation::insertDefaultTemplates();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        stick = drives.addDrive(QStringLiteral("a-stick"), FixtureDrives::Removable,
                                QStringLiteral("MUSIC"));
        drives.addDrive(QStringLiteral("b-cd"), FixtureDrives::CdRom);
        disk = drives.addDrive(QStringLiteral("c-disk"), FixtureDrives::Fixed);
        make(stick);
        w = std::make_unique<MainWindow>();
        Dialogs::clearScript();
    }
    WrenTreeWidget *tree() const { return w->treeWidget(); }
    PlaylistCommands *commands() const { return w->playlistCommands(); }
    QTreeWidgetItem *item(const QString &relative) const
    {
        return w->path_treeItem(relative.isEmpty() ? stick : stick + QLatin1Char('/') + relative);
    }
    QString file(const QString &relative) const { return stick + QLatin1Char('/') + relative; }
    QString message() const { return w->statusBar()->currentMessage(); }
    void select(const QString &relative) const { tree()->setCurrentItem(item(relative)); }
    QStringList names(const QString &relative) const
    {
        QStringList list;
        QTreeWidgetItem *folder = item(relative);
        for (int i = 0; folder && i < folder->childCount(); ++i)
            list << folder->child(i)->text(0);
        return list;
    }
    QStringList filesIn(const QString &relative) const
    {
        return QDir(file(relative)).entryList(QDir::Files, QDir::Name);
    }
};

void writeLists(const QString &stick, const QStringList &names,
                const QString &folder = QStringLiteral("lists"))
{
    for (const QString &n : names)
        FixtureDrives::write(stick + QLatin1Char('/') + folder + QLatin1Char('/') + n,
                             n.toUtf8() + "\r\n");
}

QByteArray content(const QString &path)
{
    return FixtureDrives::read(path);
}

// A drag as Qt delivers it: entering, moving to the target, dropping there.
bool dragAndDrop(WrenTreeWidget *tree, QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    tree->setCurrentItem(dragged);
    tree->scrollToItem(target);
    const QPoint pos = tree->visualItemRect(target).center();
    std::unique_ptr<QMimeData> mime(tree->createDragMimeData());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QWidget *viewport = tree->viewport();
    QDragEnterEvent enter(pos, actions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, actions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    const bool accepted = move.isAccepted();
    QDropEvent drop(QPointF(pos), actions, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return accepted;
}

class FakeSubWindow : public QWidget
{
};

} // namespace

class TestPlaylistCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows of the popup that are enabled on each kind of real tree item
    // (open, new, repair, play, copy and the sort window come with their
    // windows and stay disabled until then).
    // The rows of the popup enabled on each kind of real tree item: those
    // its rule allows, as far as their command is installed (open, new,
    // repair, copy and the sort window come with their own windows).
    void popupRows_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("playlist") << "lists/a.m3u"
                                  << QList<int> { 1, 2, 3, 4, 6, 7, 8, 9, 11, 16, 18, 19 };
        QTest::newRow("removable drive") << "stick" << QList<int> { 2, 11, 12, 14, 15, 18, 19, 20 };
        QTest::newRow("cd-rom") << "cd" << QList<int> { 11, 12, 18, 19, 20 };
        QTest::newRow("fixed disk") << "disk" << QList<int> { 2, 11, 12, 14, 15, 18, 19, 20 };
        QTest::newRow("folder") << "lists" << QList<int> { 2, 11, 12, 15, 18, 19 };
    }
    void popupRows()
    {
        QFETCH(QString, which);
        QFETCH(QList<int>, rows);
        const QList<Command> rowCommands
            = { Command::OpenPlaylist,    Command::NewPlaylist,  Command::RenamePlaylist,
                Command::DeletePlaylist,  Command::Refresh,      Command::RepairPlaylist,
                Command::ConvertPlaylist, Command::PlayPlaylist, Command::NotepadPlaylist,
                Command::Refresh,         Command::Refresh,      Command::Analyse,
                Command::SortWindow,      Command::Label,        Command::CheckDevice,
                Command::CopyPlaylist,    Command::Refresh,      Command::ExcludePath,
                Command::LikePath,        Command::LikeLabel };
        Fixture f([](const QString &s) { writeLists(s, { QStringLiteral("a.m3u") }); });
        // The commands of the tree itself are all there.
        for (Command c :
             { Command::RenamePlaylist, Command::DeletePlaylist, Command::ConvertPlaylist,
               Command::NotepadPlaylist, Command::Refresh, Command::Analyse, Command::Label,
               Command::ExcludePath, Command::LikePath, Command::LikeLabel })
            QVERIFY(f.w->hasCommand(c));
        QTreeWidgetItem *item = which == QLatin1String("stick") ? f.tree()->topLevelItem(0)
            : which == QLatin1String("cd")                      ? f.tree()->topLevelItem(1)
            : which == QLatin1String("disk")                    ? f.tree()->topLevelItem(2)
                                                                : f.item(which);
        QVERIFY(item);
        f.tree()->setCurrentItem(item);
        std::unique_ptr<QMenu> menu(f.w->buildTreeMenu());
        QCOMPARE(menu->actions().size(), 20);
        for (int i = 0; i < 20; ++i) {
            const bool separator = i == 4 || i == 9 || i == 16;
            const bool expected
                = !separator && rows.contains(i + 1) && f.w->hasCommand(rowCommands.at(i));
            QVERIFY2(menu->actions().at(i)->isEnabled() == expected,
                     qPrintable(QString::number(i + 1)));
        }
        const bool playlist = which.endsWith(QLatin1String(".m3u"));
        QCOMPARE(f.w->commandAction(Command::Top)->isEnabled(), playlist);
        QCOMPARE(f.w->commandAction(Command::RenamePlaylist)->isEnabled(), playlist);
        QCOMPARE(f.w->commandAction(Command::Label)->isEnabled(), rows.contains(14));
        QCOMPARE(f.w->commandAction(Command::Analyse)->isEnabled(), !playlist);
    }

    // Keys and order commands move the playlist among its siblings, in the
    // tree only; on a folder nothing moves.
    void moveKeysAndCommands()
    {
        Fixture f([](const QString &s) {
            writeLists(
                s, { QStringLiteral("a.m3u"), QStringLiteral("b.m3u"), QStringLiteral("c.m3u") });
            FixtureDrives::write(s + QStringLiteral("/lists/sub/x.mp3"));
        });
        const QStringList files = f.filesIn(QStringLiteral("lists"));
        f.select(QStringLiteral("lists/a.m3u"));
        QTest::keyClick(f.tree(), Qt::Key_Up);
        QCOMPARE(f.names(QStringLiteral("lists")),
                 (QStringList { "a.m3u", "b.m3u", "c.m3u", "sub" }));
        QTest::keyClick(f.tree(), Qt::Key_Down);
        QCOMPARE(f.names(QStringLiteral("lists")),
                 (QStringList { "b.m3u", "a.m3u", "c.m3u", "sub" }));
        f.w->runCommand(Command::Top);
        QCOMPARE(f.names(QStringLiteral("lists")),
                 (QStringList { "a.m3u", "b.m3u", "c.m3u", "sub" }));
        QCOMPARE(f.message(), QStringLiteral("已成功将当前播放列表置顶！"));
        f.select(QStringLiteral("lists/b.m3u"));
        QTest::keyClick(f.tree(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(f.names(QStringLiteral("lists")),
                 (QStringList { "b.m3u", "a.m3u", "c.m3u", "sub" }));
        QCOMPARE(f.tree()->currentItem()->text(0), QStringLiteral("b.m3u"));
        f.select(QStringLiteral("lists/sub"));
        QTest::keyClick(f.tree(), Qt::Key_Up);
        f.w->runCommand(Command::Up);
        QCOMPARE(f.names(QStringLiteral("lists")),
                 (QStringList { "b.m3u", "a.m3u", "c.m3u", "sub" }));
        QCOMPARE(f.filesIn(QStringLiteral("lists")), files);
    }

    // Sort mode: a drop onto a sibling playlist reorders, nothing else.
    void sortModeDrops_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("message");
        QTest::newRow("first onto second")
            << "a.m3u"
            << "b.m3u" << QStringList { "b.m3u", "a.m3u", "c.m3u", "sub" }
            << "播放列表“a.m3u”排序位置已改变！";
        QTest::newRow("third onto first")
            << "c.m3u"
            << "a.m3u" << QStringList { "a.m3u", "c.m3u", "b.m3u", "sub" }
            << "播放列表“c.m3u”排序位置已改变！";
        QTest::newRow("onto a sibling folder")
            << "a.m3u"
            << "sub" << QStringList { "a.m3u", "b.m3u", "c.m3u", "sub" }
            << "排序模式下，不能移动到目录，可尝试使用键盘移动。";
    }
    void sortModeDrops()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QStringList, order);
        QFETCH(QString, message);
        Fixture f([](const QString &s) {
            writeLists(
                s, { QStringLiteral("a.m3u"), QStringLiteral("b.m3u"), QStringLiteral("c.m3u") });
            FixtureDrives::write(s + QStringLiteral("/lists/sub/x.mp3"));
        });
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        const QStringList files = f.filesIn(QStringLiteral("lists"));
        QVERIFY(dragAndDrop(f.tree(), f.item(QStringLiteral("lists/") + dragged),
                            f.item(QStringLiteral("lists/") + target)));
        QCOMPARE(f.names(QStringLiteral("lists")), order);
        QCOMPARE(f.message(), message);
        QCOMPARE(f.filesIn(QStringLiteral("lists")), files);
        QCOMPARE(content(f.file(QStringLiteral("lists/a.m3u"))), QByteArray("a.m3u\r\n"));
        // A playlist of another folder is no drop target in this mode.
        writeLists(f.stick, { QStringLiteral("z.m3u") }, QStringLiteral("lists/sub"));
        f.w->addNewPlaylist(f.file(QStringLiteral("lists/sub/z.m3u")), 0);
        QVERIFY(!dragAndDrop(f.tree(), f.item(QStringLiteral("lists/a.m3u")),
                             f.item(QStringLiteral("lists/sub/z.m3u"))));
        QCOMPARE(f.names(QStringLiteral("lists")), order);
    }

    // Drag mode: onto a folder the file moves with its relative entries
    // rewritten; an existing file of that name stops it; onto a playlist the
    // music is appended after the question; a CD-ROM and a folder as the
    // dragged item are refused.
    void dragModeDrops()
    {
        Fixture f([](const QString &s) {
            FixtureDrives::write(s + QStringLiteral("/lists/a.m3u"), "pop\\x.mp3\r\n");
            FixtureDrives::write(s + QStringLiteral("/lists/pop/x.mp3"));
            FixtureDrives::write(s + QStringLiteral("/lists/t.m3u"),
                                 "pop\\x.mp3\r\npop\\x.mp3\r\n");
            FixtureDrives::write(s + QStringLiteral("/other/keep.m3u"), "k.mp3\r\n");
            FixtureDrives::write(s + QStringLiteral("/full/a.m3u"), "taken\r\n");
        });
        f.w->setDragMode(true);
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));

        // Onto a folder that holds that name already: nothing changes.
        QVERIFY(dragAndDrop(f.tree(), f.item(QStringLiteral("lists/a.m3u")),
                            f.item(QStringLiteral("full"))));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("移动播放列表"));
        QCOMPARE(Dialogs::asked().last().text, QStringLiteral("目标位置已存在“a.m3u”文件！"));
        QCOMPARE(content(f.file(QStringLiteral("full/a.m3u"))), QByteArray("taken\r\n"));
        QVERIFY(QFileInfo::exists(f.file(QStringLiteral("lists/a.m3u"))));

        // Onto another folder: written there, old file gone, item moved
        // after the playlists at the head of the folder.
        QVERIFY(dragAndDrop(f.tree(), f.item(QStringLiteral("lists/a.m3u")),
                            f.item(QStringLiteral("other"))));
        QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("lists/a.m3u"))));
        QCOMPARE(
            PlaylistCorrelation::getMusicsListFromPlaylist(f.file(QStringLiteral("other/a.m3u")))
                .entries,
            QStringList { QStringLiteral("..\\lists\\pop\\x.mp3") });
        QCOMPARE(f.names(QStringLiteral("other")), (QStringList { "keep.m3u", "a.m3u" }));
        QCOMPARE(f.item(QStringLiteral("other/a.m3u"))->data(0, Qt::UserRole).toString(),
                 f.file(QStringLiteral("other/a.m3u")));
        QCOMPARE(f.tree()->currentItem(), f.item(QStringLiteral("other/a.m3u")));
        QCOMPARE(f.message(),
                 QStringLiteral("播放列表“a.m3u”已成功移动“%1”位置！")
                     .arg(f.file(QStringLiteral("other"))));

        // Onto a playlist: No leaves both alone, Yes appends.
        Dialogs::answer(QMessageBox::No);
        QVERIFY(dragAndDrop(f.tree(), f.item(QStringLiteral("other/keep.m3u")),
                            f.item(QStringLiteral("lists/t.m3u"))));
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("是否要将“keep.m3u”中的音乐追加到“t.m3u”歌单中！"));
        QCOMPARE(f.item(QStringLiteral("lists/t.m3u"))->text(1), QStringLiteral("2"));
        Dialogs::answer(QMessageBox::Yes);
        QVERIFY(dragAndDrop(f.tree(), f.item(QStringLiteral("other/keep.m3u")),
                            f.item(QStringLiteral("lists/t.m3u"))));
        QCOMPARE(f.item(QStringLiteral("lists/t.m3u"))->text(1), QStringLiteral("3"));
        QCOMPARE(
            PlaylistCorrelation::getMusicCountFromPlaylist(f.file(QStringLiteral("lists/t.m3u"))),
            3);
        QCOMPARE(content(f.file(QStringLiteral("other/keep.m3u"))), QByteArray("k.mp3\r\n"));
        QCOMPARE(f.message(), QStringLiteral("已成功将“keep.m3u”中的音乐追加到“t.m3u”歌单中！"));

        // Refused drops.
        f.commands()->dragPlaylist(f.item(QStringLiteral("lists/t.m3u")),
                                   f.tree()->topLevelItem(1));
        QCOMPARE(f.message(), QStringLiteral("不能拖拽到光盘！"));
        f.commands()->dragPlaylist(f.item(QStringLiteral("lists")),
                                   f.item(QStringLiteral("other")));
        QCOMPARE(f.message(), QStringLiteral("只能拖拽播放列表！"));
        QVERIFY(QFileInfo::exists(f.file(QStringLiteral("lists/t.m3u"))));
    }

    // Dropping onto a folder or a playlist on a full drive: the reason is
    // shown, nothing is deleted or emptied, the items stay where they were.
    void dropsOntoAFullDrive()
    {
        std::unique_ptr<SmallVolume> volume;
        Fixture f([&volume](const QString &s) {
            FixtureDrives::write(s + QStringLiteral("/lists/a.m3u"), "pop\\x.mp3\r\n");
            FixtureDrives::write(s + QStringLiteral("/lists/keep.m3u"), "k.mp3\r\n");
            QDir().mkpath(s + QStringLiteral("/full"));
            volume = std::make_unique<SmallVolume>(QStringLiteral("256k"),
                                                   s + QStringLiteral("/full"));
            if (volume->isMounted())
                volume->write(QStringLiteral("t.m3u"), "t.mp3\r\n");
        });
        if (!volume->isMounted())
            QSKIP(qPrintable(volume->why()));
        volume->fill();
        f.w->setDragMode(true);
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));

        QVERIFY(dragAndDrop(f.tree(), f.item(QStringLiteral("lists/a.m3u")),
                            f.item(QStringLiteral("full"))));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("移动播放列表"));
        QVERIFY2(
            Dialogs::asked().last().text.startsWith(QStringLiteral("播放列表“a.m3u”移动失败："))
                && Dialogs::asked().last().text.contains(QStringLiteral("No space left on device")),
            qPrintable(Dialogs::asked().last().text));
        QCOMPARE(content(f.file(QStringLiteral("lists/a.m3u"))), QByteArray("pop\\x.mp3\r\n"));
        QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("full/a.m3u"))));
        QVERIFY(f.item(QStringLiteral("lists/a.m3u")));

        Dialogs::answer(QMessageBox::Yes);
        QVERIFY(dragAndDrop(f.tree(), f.item(QStringLiteral("lists/keep.m3u")),
                            f.item(QStringLiteral("full/t.m3u"))));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("追加音乐"));
        QVERIFY2(Dialogs::asked().last().text.contains(QStringLiteral("No space left on device")),
                 qPrintable(Dialogs::asked().last().text));
        QCOMPARE(content(f.file(QStringLiteral("full/t.m3u"))), QByteArray("t.mp3\r\n"));
        QCOMPARE(content(f.file(QStringLiteral("lists/keep.m3u"))), QByteArray("k.mp3\r\n"));
        f.w.reset();
        volume.reset(); // unmounted before the stick's folder goes
    }

    // Demote writes the playlist one folder up with its entries rewritten and
    // deletes the old file; promote moves it into the first sub-folder; at a
    // drive's root, in sort mode, and while it is open, nothing moves.
    void demoteAndPromote()
    {
        Fixture f([](const QString &s) {
            FixtureDrives::write(s + QStringLiteral("/lists/a.m3u"), "pop\\x.mp3\r\n");
            FixtureDrives::write(s + QStringLiteral("/lists/pop/x.mp3"));
            FixtureDrives::write(s + QStringLiteral("/zzz/y.mp3"));
        });
        f.select(QStringLiteral("lists/a.m3u"));
        f.w->runCommand(Command::Lower); // sort mode: nothing
        QVERIFY(QFileInfo::exists(f.file(QStringLiteral("lists/a.m3u"))));

        f.w->setDragMode(true);
        f.select(QStringLiteral("lists/a.m3u"));
        QTest::keyClick(f.tree(), Qt::Key_Left, Qt::ControlModifier);
        QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("lists/a.m3u"))));
        QCOMPARE(
            PlaylistCorrelation::getMusicsListFromPlaylist(f.file(QStringLiteral("a.m3u"))).entries,
            QStringList { QStringLiteral("lists\\pop\\x.mp3") });
        QCOMPARE(f.names(QString()).first(), QStringLiteral("a.m3u"));
        QCOMPARE(f.tree()->currentItem(), f.item(QStringLiteral("a.m3u")));

        f.w->runCommand(Command::Lower);
        QCOMPARE(f.message(), QStringLiteral("当前播放列表已在驱动器根目录，无法继续降级移动！"));

        // The first sub-folder is "lists".
        f.w->runCommand(Command::Higher);
        QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("a.m3u"))));
        QCOMPARE(
            PlaylistCorrelation::getMusicsListFromPlaylist(f.file(QStringLiteral("lists/a.m3u")))
                .entries,
            QStringList { QStringLiteral("pop\\x.mp3") });
        QCOMPARE(f.names(QStringLiteral("lists")), (QStringList { "a.m3u", "pop" }));

        // Open in a sub-window: refused with the warning.
        auto *content = new FakeSubWindow;
        f.w->openSubWindow(MainWindow::INT_SUB_EDITOR, content, QStringLiteral("a.m3u"),
                           f.file(QStringLiteral("lists/a.m3u")));
        f.select(QStringLiteral("lists/a.m3u"));
        f.w->runCommand(Command::Lower);
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("当前播放列表“%1”已在打开位置，请关闭后再移动！")
                     .arg(f.file(QStringLiteral("lists/a.m3u"))));
        QVERIFY(QFileInfo::exists(f.file(QStringLiteral("lists/a.m3u"))));
        f.w->deleteSubWindow(content);
    }

    // Numbering writes the tree's order to disk; removing numbers undoes it.
    void numbering()
    {
        Fixture f([](const QString &s) {
            writeLists(
                s, { QStringLiteral("a.m3u"), QStringLiteral("b.m3u"), QStringLiteral("c.m3u") });
            writeLists(s, { QStringLiteral("only.m3u") }, QStringLiteral("single"));
        });
        // The tree shows c, a, b.
        f.select(QStringLiteral("lists/c.m3u"));
        f.w->runCommand(Command::Top);
        f.w->runCommand(Command::AddIndex);
        QCOMPARE(f.message(),
                 QStringLiteral("已成功将播放列表按当前顺序添加前缀序号，完成歌单排序！"));
        QCOMPARE(f.filesIn(QStringLiteral("lists")),
                 (QStringList { "1 c.m3u", "2 a.m3u", "3 b.m3u" }));
        QCOMPARE(content(f.file(QStringLiteral("lists/1 c.m3u"))), QByteArray("c.m3u\r\n"));
        QCOMPARE(f.names(QStringLiteral("lists")),
                 (QStringList { "1 c.m3u", "2 a.m3u", "3 b.m3u" }));
        QCOMPARE(f.item(QStringLiteral("lists/2 a.m3u"))->data(0, Qt::UserRole).toString(),
                 f.file(QStringLiteral("lists/2 a.m3u")));
        // b to the top, numbered again: the old prefixes are replaced.
        f.select(QStringLiteral("lists/3 b.m3u"));
        f.w->runCommand(Command::Top);
        f.select(QStringLiteral("lists"));
        f.w->runCommand(Command::AddIndex);
        QCOMPARE(f.filesIn(QStringLiteral("lists")),
                 (QStringList { "1 b.m3u", "2 c.m3u", "3 a.m3u" }));
        QCOMPARE(content(f.file(QStringLiteral("lists/1 b.m3u"))), QByteArray("b.m3u\r\n"));
        f.w->runCommand(Command::DeleteIndex);
        QCOMPARE(f.message(), QStringLiteral("已成功将3个播放列表的前缀序号清除！"));
        QCOMPARE(f.filesIn(QStringLiteral("lists")), (QStringList { "a.m3u", "b.m3u", "c.m3u" }));
        f.w->runCommand(Command::DeleteIndex);
        QCOMPARE(f.message(), QStringLiteral("未发现有需要清除前缀序号的播放列表！"));

        f.select(QStringLiteral("single/only.m3u"));
        f.w->runCommand(Command::AddIndex);
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("播放列表排序"));
        QCOMPARE(Dialogs::asked().last().text, QStringLiteral("当前路径中未发现多个播放列表！"));
        QCOMPARE(f.filesIn(QStringLiteral("single")), QStringList { QStringLiteral("only.m3u") });
        f.tree()->setCurrentItem(nullptr);
        f.w->runCommand(Command::AddIndex);
        QCOMPARE(f.message(),
                 QStringLiteral("请选指定要排序播放列表的位置（或者选择其中的播放列表）！"));
    }

    void numberingTenAndClashes()
    {
        Fixture f([](const QString &s) {
            QStringList ten;
            for (int i = 0; i < 10; ++i)
                ten << QStringLiteral("p%1.m3u").arg(QChar(u'a' + i));
            writeLists(s, ten);
            // The name one of them gets is the other's current name.
            writeLists(s, { QStringLiteral("2 x.m3u"), QStringLiteral("x.m3u") },
                       QStringLiteral("clash"));
            writeLists(
                s,
                { QStringLiteral("1 d.m3u"), QStringLiteral("2 d.m3u"), QStringLiteral("3 e.m3u") },
                QStringLiteral("dupes"));
        });
        f.select(QStringLiteral("lists"));
        f.w->runCommand(Command::AddIndex);
        const QStringList numbered = f.filesIn(QStringLiteral("lists"));
        QCOMPARE(numbered.first(), QStringLiteral("01 pa.m3u"));
        QCOMPARE(numbered.last(), QStringLiteral("10 pj.m3u"));
        f.w->runCommand(Command::DeleteIndex);
        QCOMPARE(f.message(), QStringLiteral("已成功将10个播放列表的前缀序号清除！"));

        f.select(QStringLiteral("clash"));
        f.w->runCommand(Command::AddIndex);
        QCOMPARE(f.filesIn(QStringLiteral("clash")), (QStringList { "1 x.m3u", "2 x.m3u" }));
        QCOMPARE(content(f.file(QStringLiteral("clash/1 x.m3u"))), QByteArray("2 x.m3u\r\n"));
        QCOMPARE(content(f.file(QStringLiteral("clash/2 x.m3u"))), QByteArray("x.m3u\r\n"));

        // Two playlists that lose their prefixes to one name: the second
        // keeps its name, is reported, and the others go on.
        f.select(QStringLiteral("dupes"));
        f.w->runCommand(Command::DeleteIndex);
        QCOMPARE(f.filesIn(QStringLiteral("dupes")), (QStringList { "2 d.m3u", "d.m3u", "e.m3u" }));
        QCOMPARE(content(f.file(QStringLiteral("dupes/d.m3u"))), QByteArray("1 d.m3u\r\n"));
        QCOMPARE(f.message(), QStringLiteral("已成功将2个播放列表的前缀序号清除！"));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("清除前缀序号"));
        QVERIFY(
            Dialogs::asked().last().text.endsWith(QStringLiteral("\n2 d.m3u：目标文件名已存在")));
        QCOMPARE(f.names(QStringLiteral("dupes")), (QStringList { "d.m3u", "2 d.m3u", "e.m3u" }));
        QCOMPARE(QDir(f.file(QStringLiteral("dupes")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 3);
    }

    // The rename dialog keeps itself open for a taken or unusable name and
    // renames the file and the item once the name is free.
    void renameDialog()
    {
        Fixture f([](const QString &s) {
            writeLists(s, { QStringLiteral("a.m3u"), QStringLiteral("b.m3u") });
        });
        f.select(QStringLiteral("lists/a.m3u"));
        QStringList seen;
        Dialogs::handleNextDialog([&](QDialog *d) {
            auto *dialog = qobject_cast<PlaylistRename *>(d);
            if (!dialog)
                return 0;
            seen << dialog->windowTitle()
                 << dialog->findChild<QLabel *>(QStringLiteral("label_oldName"))->text();
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_extension"));
            seen << QString::number(combo->count()) + combo->currentText()
                    + (combo->isEnabled() ? "+" : "-");
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_newName"));
            seen << edit->text();
            for (const char *name : { "b", "../a2", "new name" }) {
                edit->setText(QString::fromUtf8(name));
                dialog->onOK();
                seen << QString::number(dialog->isOk);
            }
            return 1;
        });
        f.w->runCommand(Command::RenamePlaylist);
        QCOMPARE(seen,
                 (QStringList { "播放列表文件名更改", "a.m3u", "1m3u-", "a", "0", "0", "1" }));
        const auto asked = Dialogs::asked();
        QCOMPARE(asked.at(asked.size() - 2).text,
                 QStringLiteral("“%1”文件已存在，请尝试其他文件名！")
                     .arg(f.file(QStringLiteral("lists/b.m3u"))));
        QCOMPARE(asked.at(asked.size() - 2).title, QStringLiteral("播放列表更名"));
        QCOMPARE(asked.last().text, QStringLiteral("“../a2”不是有效的文件名，请尝试其他文件名！"));
        QCOMPARE(f.filesIn(QStringLiteral("lists")), (QStringList { "b.m3u", "new name.m3u" }));
        QTreeWidgetItem *renamed = f.item(QStringLiteral("lists/new name.m3u"));
        QVERIFY(renamed);
        QCOMPARE(renamed->text(0), QStringLiteral("new name.m3u"));
        QCOMPARE(f.message(), QStringLiteral("播放列表更名成功！"));
    }

    // An editor open on a playlist renamed or numbered on the tree goes on
    // with the new file: its save writes there, the old name stays gone.
    void editorFollowsTheRename_data()
    {
        QTest::addColumn<bool>("numbering");
        QTest::addColumn<QString>("newName");
        QTest::newRow("rename") << false << "new name.m3u";
        QTest::newRow("number prefixes") << true << "1 a.m3u";
    }
    void editorFollowsTheRename()
    {
        QFETCH(bool, numbering);
        QFETCH(QString, newName);
        Fixture f([](const QString &s) {
            FixtureDrives::write(s + QStringLiteral("/lists/m.mp3"), "x");
            FixtureDrives::write(s + QStringLiteral("/lists/a.m3u"), "m.mp3\r\n");
            FixtureDrives::write(s + QStringLiteral("/lists/b.m3u"), "m.mp3\r\n");
        });
        f.select(QStringLiteral("lists/a.m3u"));
        f.w->runCommand(Command::OpenPlaylist);
        QCOMPARE(f.w->subWindows.size(), 1);
        auto *editor = qobject_cast<PlaylistWindow *>(f.w->subWindows.first().window.data());
        QVERIFY(editor);
        if (numbering) {
            f.select(QStringLiteral("lists"));
            f.w->runCommand(Command::AddIndex);
        } else {
            Dialogs::handleNextDialog([](QDialog *d) {
                auto *dialog = qobject_cast<PlaylistRename *>(d);
                dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_newName"))
                    ->setText(QStringLiteral("new name"));
                dialog->onOK();
                return 1;
            });
            f.w->runCommand(Command::RenamePlaylist);
        }
        const QString renamed = f.file(QStringLiteral("lists/") + newName);
        QVERIFY(QFileInfo::exists(renamed));
        QCOMPARE(QDir::fromNativeSeparators(editor->playlist), renamed);
        QVERIFY(f.w->isOpen_playlist(renamed));
        QVERIFY(!f.w->isOpen_playlist(f.file(QStringLiteral("lists/a.m3u"))));
        QVERIFY(editor->windowTitle().endsWith(newName));
        const QStringList before = f.filesIn(QStringLiteral("lists"));
        editor->addMusicToTable({ f.file(QStringLiteral("lists/m.mp3")) });
        QCOMPARE(editor->onSavePlaylist(0), std::optional<bool>(true));
        QCOMPARE(f.filesIn(QStringLiteral("lists")), before); // no old file written back
        QVERIFY(content(renamed).contains("m.mp3"));
    }

    // Converting writes the entries in the new format beside the old file,
    // relative entries against its folder, and lists it unselected; without
    // a stored template the format's built-in default is used, as the
    // editor's save-as does.
    void convertDialog()
    {
        Fixture f(
            [](const QString &s) {
                FixtureDrives::write(s + QStringLiteral("/lists/a.m3u"),
                                     "pop\\x.mp3\r\n" + QFile::encodeName(s) + "/other/y.mp3\r\n");
            },
            false);
        f.select(QStringLiteral("lists/a.m3u"));
        QStringList formats;
        bool firstOk = true;
        Dialogs::handleNextDialog([&](QDialog *d) {
            auto *dialog = qobject_cast<PlaylistRename *>(d);
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_extension"));
            for (int i = 0; i < combo->count(); ++i)
                formats << combo->itemText(i);
            combo->setCurrentText(QStringLiteral("wpl"));
            dialog->onOK();
            firstOk = dialog->isOk;
            return 1;
        });
        f.w->runCommand(Command::ConvertPlaylist);
        QCOMPARE(formats, (QStringList { "wpl", "pls", "m3u8" }));
        QVERIFY(firstOk);
        const QString wpl = f.file(QStringLiteral("lists/a.wpl"));
        QCOMPARE(
            PlaylistCorrelation::getMusicsListFromPlaylist(wpl).entries,
            (QStringList { QStringLiteral("pop\\x.mp3"), QStringLiteral("..\\other\\y.mp3") }));
        QVERIFY(content(wpl).contains("<title>a</title>"));
        // The built-in WPL is the default row, Generator meta included.
        QVERIFY(content(wpl).contains("<meta name=\"Generator\""));
        QVERIFY(QFileInfo::exists(f.file(QStringLiteral("lists/a.m3u"))));
        QCOMPARE(f.names(QStringLiteral("lists")), (QStringList { "a.m3u", "a.wpl" }));
        QCOMPARE(f.tree()->currentItem(), f.item(QStringLiteral("lists/a.m3u")));
        QCOMPARE(f.message(), QStringLiteral("播放列表转换成功！"));
    }

    void deletePlaylist_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    }
    void deletePlaylist()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        Fixture f([](const QString &s) { writeLists(s, { QStringLiteral("a.m3u") }); });
        f.select(QStringLiteral("lists/a.m3u"));
        Dialogs::answer(answer);
        f.w->runCommand(Command::DeletePlaylist);
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("删播放列表"));
        QCOMPARE(Dialogs::asked().last().text, QStringLiteral("确定要删除当前播放列表“a.m3u”吗？"));
        QCOMPARE(QFileInfo::exists(f.file(QStringLiteral("lists/a.m3u"))), !deleted);
        QCOMPARE(f.item(QStringLiteral("lists/a.m3u")) == nullptr, deleted);
        if (deleted)
            QCOMPARE(f.message(), QStringLiteral("播放列表删除成功！"));
    }

    // A playlist deleted behind the tree's back never reaches a command: the
    // refresh question comes instead, and nothing is written.
    // A playlist an editor saves under a new name is on the tree, in its
    // folder, and the editor's frame names the file as on opening.
    void savedAsShowsOnTheTree_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("op"); // 1 an opened playlist, 0 a new one
        QTest::newRow("opened, same folder") << "lists/b.m3u" << 1;
        QTest::newRow("opened, other format") << "lists/b.wpl" << 1;
        QTest::newRow("opened, folder below") << "lists/sub/b.m3u" << 1;
        QTest::newRow("new, other folder") << "music/b.m3u" << 0;
        QTest::newRow("new, drive root") << "b.m3u" << 0;
    }
    void savedAsShowsOnTheTree()
    {
        QFETCH(QString, target);
        QFETCH(int, op);
        Fixture f([](const QString &s) {
            writeLists(s, { QStringLiteral("a.m3u") });
            FixtureDrives::write(s + QStringLiteral("/lists/x.mp3"), "x");
            FixtureDrives::write(s + QStringLiteral("/music/y.mp3"), "x");
            QDir().mkpath(s + QStringLiteral("/lists/sub"));
        });
        PlaylistWindow *e = op == 1
            ? PlaylistWindow::createNewPlaylist(f.w.get(), f.file(QStringLiteral("lists/a.m3u")),
                                                SystemConstant::INT_ITEM_TYPE_PLAYLIST, 1, 0)
            : PlaylistWindow::createNewPlaylist(f.w.get(), f.file(QStringLiteral("lists")),
                                                SystemConstant::INT_ITEM_TYPE_FOLDER, 0, 0);
        QVERIFY(e);
        e->addMusicToTable({ f.file(QStringLiteral("lists/x.mp3")) });
        Dialogs::answer(f.file(target));
        QCOMPARE(e->onSavePlaylist(1), std::optional<bool>(true));
        QTreeWidgetItem *saved = f.item(target);
        QVERIFY(saved);
        QCOMPARE(saved->text(1), QStringLiteral("1"));
        QCOMPARE(f.tree()->currentItem(), saved);
        // The frame names the new file by its full path, the window by its name.
        const QString name = QFileInfo(target).fileName();
        QCOMPARE(f.w->subWindows.last().mdiSubWindow->windowTitle(),
                 QStringLiteral("【播放列表编辑】 ") + f.file(target));
        QCOMPARE(e->windowTitle(), QStringLiteral("播放列表编辑窗口 —— ") + name);
        QVERIFY(e->close());
    }

    // The device check converts a playlist the player cannot read: the
    // tree shows the new file in place of the old one, and an editor still
    // open on the old file asks before it writes it back.
    void deviceFixAndAnOpenEditor()
    {
        Fixture f([](const QString &s) {
            FixtureDrives::write(s + QStringLiteral("/lists/x.mp3"), "x");
            FixtureDrives::write(s + QStringLiteral("/lists/a.m3u8"), "x.mp3\r\n");
        });
        PlaylistWindow *e
            = PlaylistWindow::createNewPlaylist(f.w.get(), f.file(QStringLiteral("lists/a.m3u8")),
                                                SystemConstant::INT_ITEM_TYPE_PLAYLIST, 1, 0);
        QVERIFY(e);
        {
            StickCheckWindow check(f.w.get(), f.stick);
            QVERIFY(check.formLoaded());
            check.onCheck();
            QCOMPARE(check.report().count(StickCheck::STR_RULE_PLAYLIST_FORMAT), 1);
            Dialogs::answer(QMessageBox::Yes);
            check.onFix(StickCheck::STR_RULE_PLAYLIST_FORMAT);
        }
        QCOMPARE(f.filesIn(QStringLiteral("lists")), (QStringList { "a.m3u", "x.mp3" }));
        QCOMPARE(f.names(QStringLiteral("lists")), (QStringList { "a.m3u" }));
        QCOMPARE(f.item(QStringLiteral("lists/a.m3u"))->text(1), QStringLiteral("1"));

        // Declining writes nothing and keeps the changes unsaved.
        e->setSaveTip();
        Dialogs::answer(QMessageBox::No);
        QCOMPARE(e->onSavePlaylist(0), std::optional<bool>());
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("保存播放列表"));
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("播放列表“a.m3u8”已不存在，可能已被移动、转换或删除。\n"
                                "是否仍要把当前内容保存为此文件？"));
        QCOMPARE(f.filesIn(QStringLiteral("lists")), (QStringList { "a.m3u", "x.mp3" }));
        QVERIFY(e->isSaveTip);
        QCOMPARE(f.message(), QStringLiteral("播放列表未保存！"));

        // With the real message boxes: agreeing writes the file again, and
        // the tree shows it while the success notice is up.
        Dialogs::setScripted(false);
        QStringList shown;
        bool onTreeDuringNotice = false;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown << box->text();
            if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                yes->click();
                return;
            }
            onTreeDuringNotice = f.item(QStringLiteral("lists/a.m3u8")) != nullptr;
            box->button(QMessageBox::Ok)->click();
        });
        answer.start();
        const std::optional<bool> saved = e->onSavePlaylist(0);
        answer.stop();
        Dialogs::setScripted(true);
        QCOMPARE(saved, std::optional<bool>(true));
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.first().startsWith(QStringLiteral("播放列表“a.m3u8”已不存在")));
        QCOMPARE(shown.last(), QStringLiteral("播放列表“a.m3u8”保存成功！"));
        QVERIFY(onTreeDuringNotice);
        QCOMPARE(f.names(QStringLiteral("lists")), (QStringList { "a.m3u", "a.m3u8" }));
        QCOMPARE(content(f.file(QStringLiteral("lists/a.m3u8"))), QByteArray("x.mp3"));
        QVERIFY(!e->isSaveTip);
        QVERIFY(e->close());
    }

    void goneBehindTheTreesBack_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("dragMode");
        QTest::newRow("rename") << int(Command::RenamePlaylist) << false;
        QTest::newRow("delete") << int(Command::DeletePlaylist) << false;
        QTest::newRow("demote") << int(Command::Lower) << true;
    }
    void goneBehindTheTreesBack()
    {
        QFETCH(int, command);
        QFETCH(bool, dragMode);
        Fixture f([](const QString &s) { writeLists(s, { QStringLiteral("a.m3u") }); });
        f.w->setDragMode(dragMode);
        QVERIFY(QFile::remove(f.file(QStringLiteral("lists/a.m3u"))));
        f.select(QStringLiteral("lists/a.m3u"));
        Dialogs::answer(QMessageBox::No);
        f.w->runCommand(Command(command));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("文件未找到"));
        QVERIFY(f.item(QStringLiteral("lists/a.m3u")));
        QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("a.m3u"))));
        Dialogs::answer(QMessageBox::Yes);
        f.w->runCommand(Command(command));
        QVERIFY(!f.item(QStringLiteral("lists/a.m3u"))); // the tree was rebuilt
        QVERIFY(f.item(QStringLiteral("lists")));
    }

    // Esc clears the tree's selection; the current item stays behind unseen
    // and no command may act on it.
    void escLeavesNoTarget_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("delete") << int(Command::DeletePlaylist);
        QTest::newRow("rename") << int(Command::RenamePlaylist);
        QTest::newRow("convert") << int(Command::ConvertPlaylist);
        QTest::newRow("demote") << int(Command::Lower);
    }
    void escLeavesNoTarget()
    {
        QFETCH(int, command);
        Fixture f([](const QString &s) {
            writeLists(s, { QStringLiteral("a.m3u"), QStringLiteral("b.m3u") });
        });
        f.w->setDragMode(true);
        f.select(QStringLiteral("lists/a.m3u"));
        QAction *action = f.w->commandAction(Command(command));
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QTest::keyClick(f.tree(), Qt::Key_Escape);
        QVERIFY(f.tree()->selectedItems().isEmpty());
        QCOMPARE(f.tree()->currentItem(),
                 f.item(QStringLiteral("lists/a.m3u"))); // still there, unseen
        QVERIFY(!action->isEnabled());
        QVERIFY(!f.w->commandAction(Command::OpenPlaylist)->isEnabled());
        QVERIFY(!f.w->selectedTreeItem());
        // Even when run, it finds nothing to act on.
        f.w->runCommand(Command(command));
        QVERIFY2(Dialogs::asked().isEmpty(), qPrintable(Dialogs::asked().value(0).text));
        QCOMPARE(f.filesIn(QStringLiteral("lists")), (QStringList { "a.m3u", "b.m3u" }));
        QCOMPARE(f.names(QStringLiteral("lists")), (QStringList { "a.m3u", "b.m3u" }));
        // A visible selection brings the commands back.
        f.select(QStringLiteral("lists/b.m3u"));
        QVERIFY(action->isEnabled());
    }

    // A favourite path below a drive is opened at start; the drive itself
    // stays unanalysed and can be analysed, showing its other folders.
    void favouriteBelowADrive_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("double click") << true;
        QTest::newRow("analyse command") << false;
    }
    void favouriteBelowADrive()
    {
        QFETCH(bool, doubleClick);
        QString disk;
        Fixture f([&disk](const QString &s) {
            disk = QFileInfo(s).dir().filePath(QStringLiteral("c-disk"));
            FixtureDrives::write(disk + QStringLiteral("/fav/inner/a.mp3"));
            FixtureDrives::write(disk + QStringLiteral("/fav/inner/b.mp3"));
            FixtureDrives::write(disk + QStringLiteral("/other/c.mp3"));
            FixtureDrives::write(disk + QStringLiteral("/d.mp3"));
            DataBaseCorrelation::setSetting(Setting::LikesPath,
                                            disk + QStringLiteral("/fav/inner"));
            DataBaseCorrelation::setSetting(Setting::LikePathLevel, 1);
        });
        QTreeWidgetItem *drive = f.w->path_treeItem(disk);
        QVERIFY(drive);
        QTreeWidgetItem *inner = f.w->path_treeItem(disk + QStringLiteral("/fav/inner"));
        QVERIFY(inner);
        QCOMPARE(inner->text(1), QStringLiteral("2"));
        QCOMPARE(drive->text(1), QStringLiteral("2")); // the favourite's musics, counted from below
        QVERIFY(!f.w->path_treeItem(disk + QStringLiteral("/other")));
        f.tree()->setCurrentItem(drive);
        if (doubleClick)
            f.commands()->doubleClicked_tree(drive);
        else
            f.w->runCommand(Command::Analyse);
        QVERIFY(f.w->path_treeItem(disk + QStringLiteral("/other")));
        // One level, as for any fixed disk: the musics of the drive's root.
        QCOMPARE(drive->text(1), QStringLiteral("1"));
        QCOMPARE(inner->text(1), QStringLiteral("2")); // kept, not listed twice
        int favs = 0;
        for (int i = 0; i < drive->childCount(); ++i)
            favs += drive->child(i)->text(0) == QStringLiteral("fav");
        QCOMPARE(favs, 1);
    }

    // Double click analyses a folder (or says it is excluded); the hooks of
    // other windows find and update items.
    void doubleClickAndHooks()
    {
        Fixture f([](const QString &s) {
            writeLists(s, { QStringLiteral("a.m3u") });
            for (int i = 0; i < 5; ++i)
                FixtureDrives::write(s + QStringLiteral("/1/2/3/4/5/6/m%1.mp3").arg(i));
        });
        QTreeWidgetItem *deep = f.item(QStringLiteral("1/2/3/4/5"));
        QVERIFY(deep);
        QCOMPARE(deep->text(1), QStringLiteral("-"));
        f.commands()->doubleClicked_tree(deep);
        QCOMPARE(deep->text(1), QStringLiteral("0"));
        QTreeWidgetItem *six = f.item(QStringLiteral("1/2/3/4/5/6"));
        DataBaseCorrelation::setSetting(Setting::ExcludePath,
                                        f.file(QStringLiteral("1/2/3/4/5/6")).toUpper());
        f.commands()->doubleClicked_tree(six);
        QCOMPARE(f.message(),
                 QStringLiteral("当前路径被排除分析，如需要可到软件设置中取消后重试。"));
        QCOMPARE(six->text(1), QStringLiteral("-"));
        DataBaseCorrelation::setSetting(Setting::ExcludePath, QString());
        f.commands()->doubleClicked_tree(six);
        QCOMPARE(six->text(1), QStringLiteral("5"));
        QCOMPARE(f.item(QStringLiteral("1"))->text(1), QStringLiteral("5"));

        // Hooks: letter case and separators do not matter when finding.
        QCOMPARE(f.w->path_treeItem(f.file(QStringLiteral("LISTS/A.M3U"))),
                 f.item(QStringLiteral("lists/a.m3u")));
        QCOMPARE(f.w->path_treeItem(f.file(QStringLiteral("lists\\a.m3u"))),
                 f.item(QStringLiteral("lists/a.m3u")));
        QVERIFY(!f.w->path_treeItem(f.file(QStringLiteral("lists/none.m3u"))));
        QVERIFY(!f.w->path_treeItem(QStringLiteral("/elsewhere/x")));
        FixtureDrives::write(f.file(QStringLiteral("lists/new.m3u")), "a.mp3\r\nb.mp3\r\n");
        f.w->addNewPlaylist(f.file(QStringLiteral("lists/new.m3u")));
        QCOMPARE(f.names(QStringLiteral("lists")), (QStringList { "a.m3u", "new.m3u" }));
        QCOMPARE(f.tree()->currentItem(), f.item(QStringLiteral("lists/new.m3u")));
        QCOMPARE(f.item(QStringLiteral("lists/new.m3u"))->text(1), QStringLiteral("2"));
        f.w->addNewPlaylist(f.file(QStringLiteral("lists/new.m3u")), 0); // not listed twice
        QCOMPARE(f.names(QStringLiteral("lists")).size(), 2);
        f.w->updatePlaylistInfo_path(f.file(QStringLiteral("lists/new.m3u")),
                                     QStringLiteral("newer.m3u"), 7);
        QTreeWidgetItem *newer = f.item(QStringLiteral("lists/newer.m3u"));
        QVERIFY(newer);
        QCOMPARE(newer->text(1), QStringLiteral("7"));
        auto *content = new FakeSubWindow;
        f.w->openSubWindow(MainWindow::INT_SUB_EDITOR, content, QStringLiteral("a"),
                           QString(f.file(QStringLiteral("lists/a.m3u")))
                               .replace(QLatin1Char('/'), QLatin1Char('\\')));
        QVERIFY(f.w->isOpen_playlist(f.file(QStringLiteral("lists/a.m3u"))));
        QVERIFY(!f.w->isOpen_playlist(f.file(QStringLiteral("LISTS/a.m3u"))));
        f.w->deleteSubWindow(content);
    }

    // The command line numbers, un-numbers and converts as the tree does.
    void cli()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::insertDefaultTemplates();
        const QString dir = env.path() + QStringLiteral("/lists");
        for (const char *n : { "c.m3u", "a.m3u", "b.m3u" })
            FixtureDrives::write(dir + QLatin1Char('/') + QString::fromLatin1(n), "x.mp3\r\n");
        auto r = env.cli({ QStringLiteral("playlist"), QStringLiteral("number"),
                           dir + QStringLiteral("/c.m3u"), dir + QStringLiteral("/a.m3u"),
                           dir + QStringLiteral("/b.m3u") });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.out),
                 dir + QStringLiteral("/1 c.m3u\n") + dir + QStringLiteral("/2 a.m3u\n") + dir
                     + QStringLiteral("/3 b.m3u\n"));
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("unnumber"),
                      dir + QStringLiteral("/1 c.m3u") });
        QCOMPARE(QString::fromUtf8(r.out), dir + QStringLiteral("/c.m3u\n"));
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("convert"),
                      dir + QStringLiteral("/c.m3u"), QStringLiteral("--to"),
                      QStringLiteral("pls") });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.out), dir + QStringLiteral("/c.pls"));
        QCOMPARE(
            PlaylistCorrelation::getMusicsListFromPlaylist(dir + QStringLiteral("/c.pls")).entries,
            QStringList { QStringLiteral("x.mp3") });
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("convert"),
                      dir + QStringLiteral("/c.m3u"), QStringLiteral("--to"),
                      QStringLiteral("pls") });
        QCOMPARE(r.exitCode, 1);
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("convert"),
                      dir + QStringLiteral("/c.m3u"), QStringLiteral("--to"),
                      QStringLiteral("../x") });
        QCOMPARE(r.exitCode, 2);
        r = env.cli({ QStringLiteral("playlist"), QStringLiteral("convert"),
                      dir + QStringLiteral("/c.m3u"), QStringLiteral("--to"),
                      QStringLiteral("xyz") });
        QCOMPARE(r.exitCode, 1);
    }
};

QTEST_MAIN(TestPlaylistCommands)
#include "tst_playlistcommands.moc"
