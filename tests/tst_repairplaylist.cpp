// SPDX-License-Identifier: GPL-3.0-or-later
// The repair window: loading, searching, ticking by click, choosing by hand,
// removing candidates and entries, clearing, both kinds of saving, reloading,
// the progress window of long searches, closing and its settings; and the
// main window's repair command.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "fixturedrives.h"
#include "formwidgets.h"
#include "mainwindow.h"
#include "playlistcorrelation.h"
#include "progresswindow.h"
#include "repaircommands.h"
#include "repaircorrelation.h"
#include "repairplaylist.h"
#include "testenv.h"
#include "wrentreewidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using RP = RepairPlaylist;

// One repair window in a main window, on a playlist of a test folder.
struct Fixture
{
    TestEnv env;
    std::unique_ptr<MainWindow> main;
    QPointer<RepairPlaylist> w;
    QString playlist;
    QList<QPair<QString, int>> treeUpdates;
    QList<QStringList> played;

    // `files` exist (relative to the folder); the playlist is lists/<name>.
    Fixture(const QString &name, const QByteArray &text, const QStringList &files)
    {
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::insertDefaultTemplates();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        for (const QString &f : files)
            env.writeFile(f, "music");
        playlist = env.writeFile(QStringLiteral("lists/") + name, text);
        main = std::make_unique<MainWindow>();
        main->resize(1000, 700);
        main->show();
        w = new RepairPlaylist(main.get(), playlist);
        w->setTreeUpdate([this](const QString &p, int count) { treeUpdates.append({ p, count }); });
        w->setPlayerHandOff([this](const QStringList &m, int, int index) {
            played.append(m + QStringList { QString::number(index) });
        });
        main->openSubWindow(MainWindow::INT_SUB_REPAIR, w, name, playlist);
    }

    bool load()
    {
        // The window loads itself shortly after opening.
        return QTest::qWaitFor([this] { return w->tree()->topLevelItemCount() > 0; }, 5000);
    }

    QTreeWidgetItem *entry(int i) const { return w->tree()->topLevelItem(i); }
    int state(int i) const { return RP::itemState(entry(i)); }
    QString status() const { return main->statusBar()->currentMessage(); }
    QString label(const char *name) const
    {
        return w->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    QPushButton *button(const char *name) const
    {
        return w->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QByteArray bytes() const
    {
        QFile f(playlist);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList savedEntries() const
    {
        return PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 0, 0).entries;
    }
    // The saved entries resolved, relative to the test folder.
    QStringList savedMusics() const
    {
        QStringList musics;
        for (const QString &m :
             PlaylistCorrelation::getMusicsListFromPlaylist(playlist, 1, 0).entries)
            musics << QDir(env.path()).relativeFilePath(QDir::cleanPath(m));
        return musics;
    }
    void search() { w->startFindSimilarMusic(); }
};

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int c = 0; c < item->childCount(); ++c)
        texts << item->child(c)->text(0);
    return texts;
}

// Clicks the tick box of a candidate row, as a user does.
void clickTickBox(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QStyleOptionViewItem opt;
    opt.initFrom(tree->viewport());
    opt.rect = tree->visualItemRect(item);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    opt.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    const QRect box
        = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
}

void clickText(QTreeWidget *tree, QTreeWidgetItem *item, int column)
{
    const QRect r = tree->visualItemRect(item);
    const int x = tree->header()->sectionPosition(column) + tree->header()->sectionSize(column) / 2;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
}

} // namespace

class TestRepairPlaylist : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FixtureDrives> drives;

private Q_SLOTS:
    void initTestCase()
    {
        registerWidgets();
        drives = std::make_unique<FixtureDrives>();
    }
    void cleanupTestCase() { drives.reset(); }
    void cleanup() { Dialogs::clearScript(); }

    void nothingMissing()
    {
        Fixture f(QStringLiteral("ok.m3u"), "a.mp3\r\nb.mp3\r\n",
                  { QStringLiteral("lists/a.mp3"), QStringLiteral("lists/b.mp3") });
        QVERIFY(f.load());
        QCOMPARE(f.state(0), int(RP::Normal));
        QCOMPARE(f.state(1), int(RP::Normal));
        QCOMPARE(Dialogs::asked().last().text, QStringLiteral("当前播放列表未发现错误音乐！"));
        QCOMPARE(f.status(),
                 QStringLiteral("“ok.m3u”播放列表共有音乐2首，未发现存在出错音乐！！！"));
        QVERIFY(!f.button("pushButton_start")->isEnabled());
        QVERIFY(!f.button("pushButton_clear")->isEnabled());
        QVERIFY(!f.w->findChild<QToolButton *>(QStringLiteral("toolButton_start"))->isEnabled());
        const int asked = int(Dialogs::asked().size());
        QVERIFY(f.w->close());
        QCOMPARE(Dialogs::asked().size(), asked); // closed without a question
        QTRY_VERIFY(f.w.isNull());
        QVERIFY(f.main->subWindows.isEmpty());
    }

    void loadAndSearch()
    {
        Fixture f(QStringLiteral("pl.m3u"),
                  "#EXTM3U\r\nok.mp3\r\n..\\old\\Song A.mp3\r\ngone.ogg\r\n",
                  { QStringLiteral("lists/ok.mp3"), QStringLiteral("store/Song A.flac"),
                    QStringLiteral("store/sub/Song A.mp3") });
        QVERIFY(f.load());
        QCOMPARE(f.w->tree()->topLevelItemCount(), 3);
        QCOMPARE(f.state(1), int(RP::Error));
        QCOMPARE(f.entry(1)->text(1), QStringLiteral("错误"));
        QCOMPARE(f.status(), QStringLiteral("“pl.m3u”播放列表共有音乐3首，其中路径错误音乐2首！"));
        QCOMPARE(f.label("label_countError"), QStringLiteral("错误：2"));
        QCOMPARE(f.w->errCount, 2);

        // Searching from a folder beside the playlist's.
        f.w->findChild<QLineEdit *>(QStringLiteral("lineEdit_startPath"))
            ->setText(f.env.file(QStringLiteral("store")));
        f.search();
        QCOMPARE(childTexts(f.entry(1)),
                 (QStringList { QStringLiteral("..\\store\\Song A.flac"),
                                QStringLiteral("..\\store\\sub\\Song A.mp3") }));
        QCOMPARE(f.state(1), int(RP::Repaired));
        QCOMPARE(RP::itemState(f.entry(1)->child(0)), int(RP::Chosen));
        QCOMPARE(RP::itemState(f.entry(1)->child(1)), int(RP::Candidate));
        QCOMPARE(f.w->repairMusics,
                 (QList<QPair<int, QString>> { { 1, QStringLiteral("..\\store\\Song A.flac") } }));
        QCOMPARE(f.state(2), int(RP::Error));
        QCOMPARE(f.status(),
                 QStringLiteral("已成功定位到1个路径错误的音乐，共匹配到符合条件的音乐2首！"));
        QCOMPARE(f.label("label_countError"), QStringLiteral("错误：1"));
        QCOMPARE(f.label("label_countRepair"), QStringLiteral("修复：1"));
        QVERIFY(f.button("pushButton_save")->isEnabled());
        QVERIFY(!f.w->isSave);

        // The lock keeps the entry's extension only.
        f.w->triggerLockMusicFormat();
        f.search();
        QCOMPARE(childTexts(f.entry(1)),
                 QStringList { QStringLiteral("..\\store\\sub\\Song A.mp3") });
        QCOMPARE(f.w->repairMusics.size(), 1);

        // Playing hands over every candidate of the entry from this one.
        f.w->triggerLockMusicFormat();
        f.search();
        f.w->onPlayMusic(f.entry(1)->child(1));
        QCOMPARE(f.played.size(), 1);
        QCOMPARE(f.played.first().last(), QStringLiteral("1"));
        QCOMPARE(QFileInfo(f.played.first().at(1)).canonicalFilePath(),
                 QFileInfo(f.env.file(QStringLiteral("store/sub/Song A.mp3"))).canonicalFilePath());
    }

    void searchFindingNothing()
    {
        Fixture f(QStringLiteral("b.m3u"), "gone.ogg\r\n", { QStringLiteral("lists/other.mp3") });
        QVERIFY(f.load());
        f.search();
        QCOMPARE(f.state(0), int(RP::Error));
        QCOMPARE(f.entry(0)->childCount(), 0);
        QCOMPARE(f.status(),
                 QStringLiteral("在指定位置未能匹配到适当的音乐，请检查“b."
                                "m3u”音乐是否已被删除！或者播放列表中不存在错误路径音乐！"));
        QVERIFY(!f.button("pushButton_save")->isEnabled());
    }

    // A click on a candidate row, its tick box included, toggles it once.
    void clickTogglesOnce_data()
    {
        QTest::addColumn<bool>("onBox");
        QTest::newRow("tick box") << true;
        QTest::newRow("state column") << false;
    }

    void clickTogglesOnce()
    {
        QFETCH(bool, onBox);
        Fixture f(QStringLiteral("pl.m3u"), "a.mp3\r\n",
                  { QStringLiteral("lists/x/a.mp3"), QStringLiteral("lists/y/a.mp3") });
        QVERIFY(f.load());
        f.search();
        QTreeWidget *tree = f.w->tree();
        QTreeWidgetItem *first = f.entry(0)->child(0);
        QTreeWidgetItem *second = f.entry(0)->child(1);
        QCOMPARE(first->checkState(0), Qt::Checked);
        const auto click = [&](QTreeWidgetItem *item) {
            if (onBox)
                clickTickBox(tree, item);
            else
                clickText(tree, item, 1);
        };
        // Ticking the second unticks the first.
        click(second);
        QCOMPARE(second->checkState(0), Qt::Checked);
        QCOMPARE(first->checkState(0), Qt::Unchecked);
        QCOMPARE(RP::itemState(first), int(RP::Candidate));
        QCOMPARE(RP::itemState(second), int(RP::Chosen));
        QCOMPARE(f.w->repairMusics,
                 (QList<QPair<int, QString>> { { 0, QStringLiteral("y\\a.mp3") } }));
        // Unticking leaves the entry waiting, without a repair.
        click(second);
        QCOMPARE(second->checkState(0), Qt::Unchecked);
        QCOMPARE(f.state(0), int(RP::Waiting));
        QCOMPARE(f.entry(0)->text(1), QStringLiteral("待修复"));
        QVERIFY(f.w->repairMusics.isEmpty());
        QCOMPARE(f.label("label_countError"), QStringLiteral("错误：1"));
        QCOMPARE(f.label("label_countRepair"), QStringLiteral("修复：0"));
    }

    void handChoiceSurvivesSearch()
    {
        Fixture f(QStringLiteral("pl.m3u"), "a.mp3\r\n",
                  { QStringLiteral("lists/x/a.mp3"), QStringLiteral("other/b.mp3") });
        QVERIFY(f.load());
        f.search();
        // Cancelled: nothing happens.
        Dialogs::answer(QString());
        f.w->browserMusicPath(f.entry(0));
        QCOMPARE(f.entry(0)->childCount(), 1);
        Dialogs::answer(f.env.file(QStringLiteral("other/b.mp3")));
        f.w->browserMusicPath(f.entry(0));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("手动指定音乐"));
        QTreeWidgetItem *hand = f.entry(0)->child(1);
        QCOMPARE(hand->text(0), QStringLiteral("..\\other\\b.mp3"));
        QCOMPARE(hand->checkState(0), Qt::Checked);
        QCOMPARE(f.entry(0)->child(0)->checkState(0), Qt::Unchecked);
        QCOMPARE(f.w->repairMusics,
                 (QList<QPair<int, QString>> { { 0, QStringLiteral("..\\other\\b.mp3") } }));

        // Searching again replaces the found candidates only.
        f.search();
        QCOMPARE(childTexts(f.entry(0)),
                 (QStringList { QStringLiteral("..\\other\\b.mp3"), QStringLiteral("x\\a.mp3") }));
        QCOMPARE(f.entry(0)->child(0)->checkState(0), Qt::Checked);
        QCOMPARE(RP::itemState(f.entry(0)->child(1)), int(RP::Candidate));
        QCOMPARE(f.state(0), int(RP::Repaired));
        QCOMPARE(f.w->repairMusics,
                 (QList<QPair<int, QString>> { { 0, QStringLiteral("..\\other\\b.mp3") } }));
    }

    void removingCandidates()
    {
        Fixture f(QStringLiteral("pl.m3u"), "a.mp3\r\n",
                  { QStringLiteral("lists/x/a.mp3"), QStringLiteral("lists/y/a.mp3") });
        QVERIFY(f.load());
        f.search();
        // No keeps the row.
        Dialogs::answer(QMessageBox::No);
        f.w->deleteMusic_located(f.entry(0)->child(0));
        QCOMPARE(f.entry(0)->childCount(), 2);
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("确定要删除定位到的“a.mp3”这首音乐吗？"));
        // Removing the ticked one of two: waiting, no repair.
        Dialogs::answer(QMessageBox::Yes);
        f.w->deleteMusic_located(f.entry(0)->child(0));
        QCOMPARE(childTexts(f.entry(0)), QStringList { QStringLiteral("y\\a.mp3") });
        QCOMPARE(f.state(0), int(RP::Waiting));
        QVERIFY(f.w->repairMusics.isEmpty());
        QCOMPARE(f.status(), QStringLiteral("已将定位到的音乐“a.mp3”删除！"));
        // Removing the last one: an error again.
        Dialogs::answer(QMessageBox::Yes);
        f.w->deleteMusic_located(f.entry(0)->child(0));
        QCOMPARE(f.state(0), int(RP::Error));
        // The files were not touched.
        QVERIFY(QFile::exists(f.env.file(QStringLiteral("lists/x/a.mp3"))));
    }

    // Only the repaired entry's text changes, byte for byte: the second
    // entry's text is also the tail of the first line.
    void saveInPlace()
    {
        Fixture f(QStringLiteral("pl.m3u"), "#EXTM3U\r\n#EXTINF:10,A\r\nmusic\\a.mp3\r\na.mp3\r\n",
                  { QStringLiteral("lists/music/a.mp3"), QStringLiteral("lists/new/a.mp3") });
        QVERIFY(f.load());
        QCOMPARE(f.state(0), int(RP::Normal));
        f.search();
        QCOMPARE(childTexts(f.entry(1)),
                 (QStringList { QStringLiteral("music\\a.mp3"), QStringLiteral("new\\a.mp3") }));
        clickText(f.w->tree(), f.entry(1)->child(1), 0);
        QCOMPARE(f.w->repairMusics,
                 (QList<QPair<int, QString>> { { 1, QStringLiteral("new\\a.mp3") } }));
        const int asked = int(Dialogs::asked().size());
        f.w->savePlaylist();
        QCOMPARE(Dialogs::asked().size(), asked); // everything repaired: no question
        QCOMPARE(f.bytes(),
                 QByteArray("#EXTM3U\r\n#EXTINF:10,A\r\nmusic\\a.mp3\r\nnew\\a.mp3\r\n"));
        QCOMPARE(f.status(), QStringLiteral("播放列表已保存！"));
        QCOMPARE(f.state(1), int(RP::Normal));
        QCOMPARE(f.entry(1)->text(0), QStringLiteral("new\\a.mp3"));
        QCOMPARE(f.entry(1)->childCount(), 0);
        QCOMPARE(f.w->errCount, 0);
        QVERIFY(f.w->isSave);
        QVERIFY(f.treeUpdates.isEmpty()); // the count did not change
        // Nothing is left to save.
        f.w->savePlaylist();
        QCOMPARE(Dialogs::asked().last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("未发现有已修复的音乐，至少需要修复一首音乐才可以保存！"));
    }

    void saveAfterDeletionRebuilds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("firstSave");
        QTest::addColumn<QStringList>("rebuilt");
        const QStringList first { QStringLiteral("..\\store\\x.mp3"), QStringLiteral("y.mp3"),
                                  QStringLiteral("ok.mp3") };
        const QStringList rebuilt { QStringLiteral("..\\store\\x.mp3"), QStringLiteral("ok.mp3") };
        QTest::newRow("m3u") << "pl.m3u"
                             << QByteArray("#EXTM3U\r\n#EXTINF:1,x\r\nx.mp3\r\n#EXTINF:1,y\r\ny."
                                           "mp3\r\n#EXTINF:1,ok\r\nok.mp3\r\n")
                             << first << rebuilt;
        QTest::newRow("pls") << "pl.pls"
                             << QByteArray("[playlist]\r\nFile1=x.mp3\r\nFile2=y.mp3\r\nFile3=ok."
                                           "mp3\r\nNumberOfEntries=3\r\nVersion=2\r\n")
                             << first << rebuilt;
        QTest::newRow("wpl") << "pl.wpl"
                             << QByteArray(
                                    "<?wpl "
                                    "version=\"1.0\"?>\r\n<smil>\r\n<head><title>T</title></"
                                    "head>\r\n<body>\r\n<seq>\r\n"
                                    "<media src=\"x.mp3\"/>\r\n<media src=\"y.mp3\"/>\r\n<media "
                                    "src=\"ok.mp3\"/>\r\n</seq>\r\n</body>\r\n</smil>\r\n")
                             << first << rebuilt;
        // Entries written with "/" keep it through the repair and the
        // rebuild, whatever the separator setting says.
        QTest::newRow("extended m3u8 with slashes")
            << "pl.m3u8"
            << QByteArray("#EXTM3U\r\n#EXTINF:1,x\r\nsub/x.mp3\r\n#EXTINF:1,y\r\nsub/"
                          "y.mp3\r\n#EXTINF:1,ok\r\nok.mp3\r\n")
            << QStringList { QStringLiteral("../store/x.mp3"), QStringLiteral("sub/y.mp3"),
                             QStringLiteral("ok.mp3") }
            << QStringList { QStringLiteral("../store/x.mp3"), QStringLiteral("ok.mp3") };
    }

    // Save, then delete and save again: the rebuilt playlist keeps the
    // first save's repair and the format of the file.
    void saveAfterDeletionRebuilds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, firstSave);
        QFETCH(QStringList, rebuilt);
        Fixture f(name, text, { QStringLiteral("lists/ok.mp3"), QStringLiteral("store/x.mp3") });
        QVERIFY(f.load());
        f.w->findChild<QLineEdit *>(QStringLiteral("lineEdit_startPath"))
            ->setText(f.env.file(QStringLiteral("store")));
        f.search();
        QCOMPARE(f.state(0), int(RP::Repaired));
        QCOMPARE(f.state(1), int(RP::Error));
        // One of two repaired: the question names the numbers.
        Dialogs::answer(QMessageBox::Yes);
        f.w->savePlaylist();
        QCOMPARE(
            Dialogs::asked().last().text,
            QStringLiteral(
                "当前播放列表共有2首音乐出错，目前仅修复了1首，删除了0首，是否仍要继续保存？"));
        QCOMPARE(f.savedEntries(), firstSave);
        QCOMPARE(f.w->errCount, 1);

        Dialogs::answer(QMessageBox::Yes);
        f.w->deleteMusic(f.entry(1));
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("确定要从播放列表中删除“y.mp3”这首音乐吗？"));
        QCOMPARE(f.status(), QStringLiteral("已将出错音乐“y.mp3”从播放列表中删除！"));
        QVERIFY(!f.w->isSave);
        Dialogs::answer(QMessageBox::Yes);
        f.w->savePlaylist();
        QCOMPARE(
            Dialogs::asked().last().text,
            QStringLiteral(
                "当前播放列表共有1首音乐出错，目前仅修复了0首，删除了1首，是否仍要继续保存？"));
        QCOMPARE(f.savedMusics(),
                 (QStringList { QStringLiteral("store/x.mp3"), QStringLiteral("lists/ok.mp3") }));
        // Relative entries stay relative: the playlist still works on the
        // stick in another machine.
        QCOMPARE(f.savedEntries(), rebuilt);
        QCOMPARE(f.treeUpdates, (QList<QPair<QString, int>> { { f.playlist, 2 } }));
        if (name.endsWith(QLatin1String(".wpl")))
            QCOMPARE(PlaylistCorrelation::getPlaylistName(f.playlist), QStringLiteral("T"));
        if (name.contains(QLatin1String(".m3u")))
            QVERIFY(f.bytes().startsWith("#EXTM3U"));
    }

    void saveAnswerNoWritesNothing()
    {
        Fixture f(QStringLiteral("pl.m3u"), "x.mp3\r\ny.mp3\r\n",
                  { QStringLiteral("lists/s/x.mp3") });
        QVERIFY(f.load());
        f.search();
        const QByteArray before = f.bytes();
        Dialogs::answer(QMessageBox::Cancel);
        f.w->savePlaylist();
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.state(0), int(RP::Repaired));
    }

    void saveFailureChangesNothing()
    {
        Fixture f(QStringLiteral("pl.m3u"), "x.mp3\r\n", { QStringLiteral("store/x.mp3") });
        QVERIFY(f.load());
        f.w->findChild<QLineEdit *>(QStringLiteral("lineEdit_startPath"))
            ->setText(f.env.file(QStringLiteral("store")));
        f.search();
        // The stick was pulled: the playlist's folder is gone.
        QVERIFY(QDir(f.env.file(QStringLiteral("lists"))).removeRecursively());
        f.w->savePlaylist();
        // The reason is the system's: the folder is gone.
        QVERIFY2(f.status().startsWith(QStringLiteral("播放列表保存失败：")),
                 qPrintable(f.status()));
        QVERIFY2(f.status().contains(QStringLiteral("No such file")), qPrintable(f.status()));
        QCOMPARE(f.state(0), int(RP::Repaired));
        QCOMPARE(f.w->repairMusics.size(), 1);
        QVERIFY(!f.w->isSave);
        QVERIFY(!QFile::exists(f.playlist));
    }

    void reloadForgetsDeletions()
    {
        Fixture f(QStringLiteral("pl.m3u"), "x.mp3\r\ny.mp3\r\n",
                  { QStringLiteral("lists/s/x.mp3") });
        QVERIFY(f.load());
        f.search();
        // With a repair the reload asks; Cancel (the default) keeps it.
        Dialogs::answer(QMessageBox::Cancel);
        f.w->reloadPlyalist();
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("当前已有1首音乐被定位修复，是否放弃修复重新加载播放列表？"));
        QCOMPARE(f.w->repairMusics.size(), 1);
        Dialogs::answer(QMessageBox::Yes);
        f.w->deleteMusic(f.entry(1));
        QVERIFY(f.w->isDeletedMusic);
        Dialogs::answer(QMessageBox::Yes);
        f.w->reloadPlyalist();
        QVERIFY(f.w->repairMusics.isEmpty());
        QVERIFY(!f.w->isDeletedMusic);
        QCOMPARE(f.w->deleteCount, 0);
        QCOMPARE(f.w->tree()->topLevelItemCount(), 2);
        QVERIFY(!f.button("pushButton_save")->isEnabled());
        f.w->savePlaylist();
        QCOMPARE(Dialogs::asked().last().kind, QStringLiteral("warning"));
        QCOMPARE(f.bytes(), QByteArray("x.mp3\r\ny.mp3\r\n"));
    }

    void clearUnrepaired()
    {
        Fixture f(QStringLiteral("pl.m3u"), "ok.mp3\r\nx.mp3\r\ny.mp3\r\nz.mp3\r\n",
                  { QStringLiteral("lists/ok.mp3"), QStringLiteral("lists/s/x.mp3") });
        QVERIFY(f.load());
        f.search();
        Dialogs::answer(QMessageBox::No);
        f.w->clearErrorMusics();
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("确定要清除歌单中未修复的出错音乐？\n不含已修复的音乐。"));
        QCOMPARE(f.w->tree()->topLevelItemCount(), 4);
        Dialogs::answer(QMessageBox::Yes);
        f.w->clearErrorMusics();
        QCOMPARE(f.w->tree()->topLevelItemCount(), 2);
        QCOMPARE(f.status(), QStringLiteral("已成功清除2首出错音乐！"));
        QCOMPARE(f.w->deleteCount, 2);
        QVERIFY(f.w->isDeletedMusic);
        QCOMPARE(f.label("label_countError"), QStringLiteral("错误：0"));
        Dialogs::answer(QMessageBox::Yes);
        f.w->savePlaylist();
        QCOMPARE(f.savedEntries(),
                 (QStringList { QStringLiteral("ok.mp3"), QStringLiteral("s\\x.mp3") }));
    }

    void showAndLockButtons()
    {
        Fixture f(QStringLiteral("pl.m3u"), "ok.mp3\r\nx.mp3\r\n",
                  { QStringLiteral("lists/ok.mp3") });
        QVERIFY(f.load());
        QPushButton *show = f.button("pushButton_showItem");
        QCOMPARE(show->text(), QStringLiteral(" 隐藏普通"));
        show->click();
        QVERIFY(f.entry(0)->isHidden());
        QVERIFY(!f.entry(1)->isHidden());
        QCOMPARE(show->text(), QStringLiteral(" 显示全部"));
        f.w->findChild<QToolButton *>(QStringLiteral("toolButton_see"))->click();
        QVERIFY(!f.entry(0)->isHidden());
        f.w->findChild<QToolButton *>(QStringLiteral("toolButton_lock"))->click();
        QVERIFY(f.w->isLockFormat);
        show->click();
        f.w->findChild<QSpinBox *>(QStringLiteral("spinBox_Similarity"))->setValue(55);
        // Closing with nothing to lose stores the three settings.
        QVERIFY(f.w->close());
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::ShowCorrect), 0);
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::LockFormat), 1);
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Similarity), 55);
    }

    void closingAsksWhenUnsaved()
    {
        Fixture f(QStringLiteral("pl.m3u"), "x.mp3\r\n", { QStringLiteral("lists/s/x.mp3") });
        QVERIFY(f.load());
        f.search();
        Dialogs::answer(QMessageBox::No);
        QVERIFY(!f.w->close());
        QCOMPARE(Dialogs::asked().last().text, QStringLiteral("是否确定要放弃修复播放列表？"));
        QCOMPARE(f.main->subWindows.size(), 1);
        QCOMPARE(
            DataBaseCorrelation::getDatabSetup(QStringLiteral("Similarity"), QStringLiteral("none"))
                .toString(),
            QStringLiteral("none"));
        Dialogs::answer(QMessageBox::Yes);
        QVERIFY(f.w->close());
        QTRY_VERIFY(f.w.isNull());
        QVERIFY(f.main->subWindows.isEmpty());
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Similarity), 70);
    }

    // Ten missing entries: a progress window with total 10; cancelling it
    // stops the search before the next entry.
    void progressWindowCancels()
    {
        QByteArray text;
        QStringList files;
        for (int i = 0; i < 10; ++i) {
            text += "m" + QByteArray::number(i) + ".mp3\r\n";
            files << QStringLiteral("lists/s/m%1.mp3").arg(i);
        }
        Fixture f(QStringLiteral("pl.m3u"), text, files);
        QVERIFY(f.load());
        int total = -1;
        QString title;
        QTimer::singleShot(0, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *p = qobject_cast<ProgressWindow *>(top); p && p->isVisible()) {
                    total = p->count;
                    title = p->windowTitle();
                    Dialogs::answer(QMessageBox::Yes);
                    p->close();
                }
            }
        });
        f.search();
        QCOMPARE(total, 10);
        QCOMPARE(title, QStringLiteral("查找定位音乐..."));
        int located = 0;
        for (int i = 0; i < 10; ++i)
            located += f.state(i) == RP::Repaired ? 1 : 0;
        QCOMPARE(located, 1);
    }

    // The main window's command opens one repair window per playlist.
    void repairCommand()
    {
        Fixture f(QStringLiteral("pl.m3u"), "x.mp3\r\n", {});
        installRepairCopyCommands(f.main.get());
        auto *item = new QTreeWidgetItem(f.main->treeWidget());
        item->setText(0, QStringLiteral("b.m3u"));
        const QString other = f.env.writeFile(QStringLiteral("lists/b.m3u"), "y.mp3\r\n");
        item->setData(0, Qt::UserRole, other);
        item->setData(2, Qt::UserRole, 4);
        f.main->treeWidget()->setCurrentItem(item);
        f.main->runCommand(MainWindow::Command::RepairPlaylist);
        QCOMPARE(f.main->getSubWindow(other, MainWindow::INT_SUB_REPAIR).size(), 1);
        QCOMPARE(f.main->getSubWindow(other).first().mdiSubWindow->windowTitle(),
                 QStringLiteral("【播放列表修复】 b.m3u"));
        QCOMPARE(f.main->getSubWindow(other).first().window->windowTitle(),
                 QStringLiteral("《b.m3u》——播放列表修复器"));
        // Again on the same playlist: the open one is named, no second one.
        f.main->runCommand(MainWindow::Command::RepairPlaylist);
        QCOMPARE(f.main->getSubWindow(other).size(), 1);
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("“b.m3u”播放列表已打开，请关闭后再尝试！"));
    }
};

QTEST_MAIN(TestRepairPlaylist)
#include "tst_repairplaylist.moc"
