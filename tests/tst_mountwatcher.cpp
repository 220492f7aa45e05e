// SPDX-License-Identifier: GPL-3.0-or-later
// Sticks that come and go while the program runs: the mount watcher on a
// fixture mount table that changes, the main window's tree following it by
// itself, F5 refreshing it, and (as root) a real loop mount and unmount
// seen through /proc/self/mountinfo.
#include "databasecorrelation.h"
#include "filesystemtree.h"
#include "fixturedrives.h"
#include "mainwindow.h"
#include "mountwatcher.h"
#include "systembackend.h"
#include "testenv.h"
#include "wrentreewidget.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Generous: the watcher reacts within a fraction of a second, but a loaded
// machine must not fail the test.
constexpr int WAIT_MS = 15000;

QStringList topTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

bool hasTopEndingWith(QTreeWidget *tree, const QString &end)
{
    for (const QString &t : topTexts(tree)) {
        if (t.endsWith(end))
            return true;
    }
    return false;
}

bool runQuiet(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestMountWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A changed table is reported once after a burst of writes; a table
    // whose text did not change is not reported.
    void fixtureTable()
    {
        TestEnv env;
        FixtureDrives drives;
        drives.addDrive(QStringLiteral("a-disk"), FixtureDrives::Fixed);
        MountWatcher watcher;
        QSignalSpy spy(&watcher, &MountWatcher::mountsChanged);
        drives.addDrive(QStringLiteral("b-stick"), FixtureDrives::Removable);
        drives.addDrive(QStringLiteral("c-stick"), FixtureDrives::Removable);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, WAIT_MS);
        // The same text written again is no change.
        drives.removeDrive(QStringLiteral("zz-none"));
        QTest::qWait(3 * MountWatcher::INT_SETTLE_MS);
        QCOMPARE(spy.count(), 1);
        drives.removeDrive(QStringLiteral("c-stick"));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, WAIT_MS);
    }

    // The main window's tree follows the mounts by itself and keeps what
    // the user opened on the other drives; F5 rebuilds it.
    void mainWindowFollows()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        FixtureDrives drives;
        const QString disk = drives.addDrive(QStringLiteral("a-disk"), FixtureDrives::Fixed);
        FixtureDrives::write(disk + QStringLiteral("/Music/Pop/1.mp3"));
        MainWindow w;
        QVERIFY(w.formLoaded());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTreeWidget *tree = w.treeWidget();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *diskItem = tree->topLevelItem(0);
        FileSystemTree::analysisPathMusic(tree, diskItem, 2, 1);
        diskItem->setExpanded(true);
        QTreeWidgetItem *music = diskItem->child(0);
        QVERIFY(music);
        music->setExpanded(true);

        const QString stick = drives.addDrive(QStringLiteral("b-stick"), FixtureDrives::Removable);
        FixtureDrives::write(stick + QStringLiteral("/Songs/2.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() == 2, WAIT_MS);
        QVERIFY(tree->topLevelItem(1)->text(0).endsWith(QStringLiteral("/mnt/b-stick")));
        QCOMPARE(tree->topLevelItem(1)->text(1), QStringLiteral("1"));
        QCOMPARE(tree->topLevelItem(0), diskItem);
        QVERIFY(diskItem->isExpanded() && music->isExpanded());

        drives.removeDrive(QStringLiteral("b-stick"));
        QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() == 1, WAIT_MS);
        QCOMPARE(tree->topLevelItem(0), diskItem);
        QVERIFY(music->isExpanded());

        // F5 is the refresh command: the tree is built anew.
        auto *refresh = w.findChild<QAction *>(QStringLiteral("action_refresh"));
        QVERIFY(refresh);
        QCOMPARE(refresh->shortcut(), QKeySequence(Qt::Key_F5));
        tree->setFocus();
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QVERIFY(tree->topLevelItem(0) != diskItem);
    }

    // A real file system mounted and unmounted while the tree is open. The
    // kernel's mount table is watched; the label comes from the image.
    void realMount()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a loop device needs root");
        const QString mkfs = QStandardPaths::findExecutable(
            QStringLiteral("mkfs.ext4"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
        QVERIFY2(!mkfs.isEmpty(), "mkfs.ext4 (e2fsprogs) is missing");
        TestEnv env;
        DataBaseCorrelation::createTables();
        SystemBackend::setSources(SystemSources()); // the machine's own mount table
        SystemBackend::setInstance(nullptr);
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("stick.img"));
        const QString point = dir.filePath(QStringLiteral("mnt"));
        QVERIFY(QDir().mkpath(point));
        {
            QFile f(image);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(8 * 1024 * 1024));
        }
        QVERIFY(runQuiet(
            mkfs,
            { QStringLiteral("-q"), QStringLiteral("-L"), QStringLiteral("WATCHED"), image }));

        WrenTreeWidget tree;
        FileSystemTree::setupTree(&tree);
        FileSystemTree::updateDrivesInfo(&tree);
        QVERIFY(tree.topLevelItemCount() > 0);
        // Other programs may mount things meanwhile; the first drive's item
        // itself must stay (the tree is not rebuilt).
        QTreeWidgetItem *first = tree.topLevelItem(0);
        const QString firstPath = FileSystemTree::itemPath(first);
        MountWatcher watcher;
        QObject::connect(&watcher, &MountWatcher::mountsChanged, &tree,
                         [&tree] { FileSystemTree::syncDrives(&tree); });

        if (!runQuiet(QStringLiteral("mount"),
                      { QStringLiteral("-o"), QStringLiteral("loop"), image, point }))
            QSKIP("this machine cannot mount a loop device");
        const QString shown = point + QStringLiteral("(WATCHED)");
        const bool appeared
            = QTest::qWaitFor([&] { return hasTopEndingWith(&tree, shown); }, WAIT_MS);
        const bool unmounted = runQuiet(QStringLiteral("umount"), { point });
        QVERIFY2(appeared, qPrintable(topTexts(&tree).join(QLatin1Char('\n'))));
        QVERIFY(unmounted);
        QTRY_VERIFY_WITH_TIMEOUT(!hasTopEndingWith(&tree, shown), WAIT_MS);
        bool kept = false;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            kept = kept
                || (tree.topLevelItem(i) == first && FileSystemTree::itemPath(first) == firstPath);
        QVERIFY(kept);
    }
};

QTEST_MAIN(TestMountWatcher)
#include "tst_mountwatcher.moc"
