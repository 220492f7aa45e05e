// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a playlist's musics: both layouts, name clashes, missing musics,
// ticks and orders, the progress window threshold, the settings, the main
// window's command, and the copy command of cantorel-cli.
#include "copycorrelation.h"
#include "copymusics.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "fixturedrives.h"
#include "formwidgets.h"
#include "mainwindow.h"
#include "progresswindow.h"
#include "repaircommands.h"
#include "smallvolume.h"
#include "testenv.h"
#include "wrentreewidget.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidgetItem>
#include <QtTest>

#include <csignal>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records every progress window that is shown.
class ProgressSpy : public QObject
{
public:
    ProgressSpy() { qApp->installEventFilter(this); }
    ~ProgressSpy() override { qApp->removeEventFilter(this); }
    int shown = 0;
    int total = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto *p = qobject_cast<ProgressWindow *>(o)) {
                ++shown;
                total = p->count;
            }
        }
        return false;
    }
};

QStringList column(QTableWidget *t, int c)
{
    QStringList texts;
    for (int r = 0; r < t->rowCount(); ++r)
        texts << t->item(r, c)->text();
    return texts;
}

QList<bool> ticks(QTableWidget *t)
{
    QList<bool> marks;
    for (int r = 0; r < t->rowCount(); ++r)
        marks << (t->item(r, 0)->checkState() == Qt::Checked);
    return marks;
}

} // namespace

class TestCopyMusics : public QObject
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

    void targetPaths_data()
    {
        QTest::addColumn<QString>("music");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("refused");
        const QString lists = QStringLiteral("/v/lists");
        QTest::newRow("keep, sub-folder")
            << "/v/lists/pop/x.mp3" << true << lists << "/t/copy/pop/x.mp3" << false;
        QTest::newRow("keep, playlist's folder")
            << "/v/lists/x.mp3" << true << lists << "/t/copy/x.mp3" << false;
        // Each ".." climbs one folder above the target, as above the playlist.
        QTest::newRow("keep, one step up")
            << "/v/music/rock/x.mp3" << true << lists << "/t/music/rock/x.mp3" << false;
        QTest::newRow("keep, one step up, file")
            << "/v/x.mp3" << true << lists << "/t/x.mp3" << false;
        QTest::newRow("keep, two steps up to the root") << "/v/x.mp3" << true << "/v/lists/a"
                                                        << "/x.mp3" << false;
        // Three steps from /t/copy would leave the volume ("/" here).
        QTest::newRow("keep, above the volume is refused") << "/v/x.mp3" << true << "/v/lists/a/b"
                                                           << "" << true;
        QTest::newRow("flat") << "/v/lists/pop/x.mp3" << false << lists << "/t/copy/x.mp3" << false;
        QTest::newRow("flat, above")
            << "/v/a/b/x.mp3" << false << lists << "/t/copy/x.mp3" << false;
        QTest::newRow("keep, windows drive") << "E:\\lists\\pop\\x.mp3" << true << "F:\\lists"
                                             << "" << false;
    }

    void targetPaths()
    {
        QFETCH(QString, music);
        QFETCH(bool, keep);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        bool wasRefused = !refused;
        QCOMPARE(
            CopyCorrelation::targetPath(music, base, QStringLiteral("/t/copy"), keep, &wasRefused),
            expected);
        QCOMPARE(wasRefused, refused);
    }

    // Keeping the layout (".." climbing above the target), flat, and flat
    // with two musics of one name from different folders: the second gets
    // " 2" and both count, nothing is written over. A missing music and the
    // same music twice are not counted twice.
    void copyLayouts_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("expectedFiles");
        QTest::addColumn<int>("copied");
        QTest::newRow("keep") << true
                              << QStringList { QStringLiteral("copy/a.mp3"),
                                               QStringLiteral("copy/pop/a.mp3"),
                                               QStringLiteral("copy/pop/b.mp3"),
                                               QStringLiteral("store/c.mp3") }
                              << 4;
        QTest::newRow("flat") << false
                              << QStringList { QStringLiteral("copy/a 2.mp3"),
                                               QStringLiteral("copy/a.mp3"),
                                               QStringLiteral("copy/b.mp3"),
                                               QStringLiteral("copy/c.mp3") }
                              << 4;
    }

    void copyLayouts()
    {
        QFETCH(bool, keep);
        QFETCH(QStringList, expectedFiles);
        QFETCH(int, copied);
        TestEnv env;
        DataBaseCorrelation::createTables();
        env.writeFile(QStringLiteral("v/lists/a.mp3"), "first a");
        env.writeFile(QStringLiteral("v/lists/pop/a.mp3"), "second a");
        env.writeFile(QStringLiteral("v/lists/pop/b.mp3"), "b");
        env.writeFile(QStringLiteral("v/store/c.mp3"), "c");
        const QString playlist = env.writeFile(
            QStringLiteral("v/lists/pl.m3u"),
            "a.mp3\r\npop\\a.mp3\r\npop\\b.mp3\r\n..\\store\\c.mp3\r\ngone.mp3\r\npop\\b.mp3\r\n");
        QDir().mkpath(env.file(QStringLiteral("t/copy")));
        int reported = -1;
        auto *w = new CopyMusics(nullptr, playlist, [&reported](int n) { reported = n; });
        QVERIFY(w->formLoaded());
        QPointer<CopyMusics> guard(w);
        w->findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))
            ->setText(env.file(QStringLiteral("t/copy")));
        w->findChild<QRadioButton *>(
             QString::fromLatin1(keep ? "radioButton_keep" : "radioButton_unification"))
            ->setChecked(true);
        ProgressSpy spy;
        w->onStart();
        QCOMPARE(reported, copied);
        QCOMPARE(spy.shown, 0); // six small musics
        QTRY_VERIFY(guard.isNull()); // closed and destroyed

        QStringList files;
        QDirIterator it(env.file(QStringLiteral("t")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(env.file(QStringLiteral("t"))).relativeFilePath(it.next());
        files.sort();
        QCOMPARE(files, expectedFiles);
        if (!keep) {
            QCOMPARE(readAll(env.file(QStringLiteral("t/copy/a.mp3"))), QByteArray("first a"));
            QCOMPARE(readAll(env.file(QStringLiteral("t/copy/a 2.mp3"))), QByteArray("second a"));
            // The user is told which music went under another name.
            QCOMPARE(Dialogs::asked().last().kind, QStringLiteral("warning"));
            QVERIFY2(Dialogs::asked().last().text.contains(QStringLiteral("a 2.mp3")),
                     qPrintable(Dialogs::asked().last().text));
        }
        // No temporary file is left behind.
        QDirIterator all(env.file(QStringLiteral("t")),
                         QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        int entries = 0;
        while (all.hasNext()) {
            all.next();
            ++entries;
        }
        QCOMPARE(entries, int(expectedFiles.size()) + (keep ? 3 : 1));
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::CopyPath),
                 env.file(QStringLiteral("t/copy")));
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::CopyMode), keep ? 1 : 0);
    }

    void openingShowsCountAndSize()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        env.writeFile(QStringLiteral("l/b.mp3"), QByteArray(1024, 'b'));
        env.writeFile(QStringLiteral("l/s/a.mp3"), QByteArray(1024, 'a'));
        const QString playlist
            = env.writeFile(QStringLiteral("l/Pop.m3u"), "b.mp3\r\ngone.mp3\r\ns\\a.mp3\r\n");
        CopyMusics w(nullptr, playlist);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(w.windowTitle(), QStringLiteral("复制歌单音乐——【Pop.m3u】"));
        QCOMPARE(column(w.table(), 0),
                 (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
        QCOMPARE(column(w.table(), 1),
                 (QStringList { QStringLiteral("b.mp3"), QStringLiteral("gone.mp3"),
                                QStringLiteral("a.mp3") }));
        // The missing music counts 0 bytes.
        QCOMPARE(w.groupTitle(),
                 QStringLiteral("歌单音乐列表（共3首音乐，合计：")
                     + FileCorrelation::autoFileSize(2048) + QStringLiteral("）"));
        w.toggleRow(0);
        QCOMPARE(w.groupTitle(),
                 QStringLiteral("歌单音乐列表（共2首音乐，合计：")
                     + FileCorrelation::autoFileSize(1024) + QStringLiteral("）"));
    }

    // Browsing for a target starts in the target when it is a folder, else
    // in the playlist's folder (not in the program's working folder).
    void browseStartsInAFolderOfTheUser()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString playlist = env.writeFile(QStringLiteral("l/Pop.m3u"), "a.mp3\r\n");
        const QString target = env.writeFile(QStringLiteral("t/keep"), "");
        Dialogs::setScripted(true);
        for (const QString &set :
             { QString(), QStringLiteral("/no/such/folder"), QFileInfo(target).absolutePath() }) {
            DataBaseCorrelation::setSetting(Setting::CopyPath, set);
            CopyMusics w(nullptr, playlist);
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            Dialogs::clearScript();
            Dialogs::answer(QString());
            auto *browse = w.findChild<QPushButton *>(QStringLiteral("pushButton_browse"));
            QVERIFY(browse);
            browse->click();
            QCOMPARE(Dialogs::asked().size(), 1);
            QCOMPARE(Dialogs::asked().first().text,
                     set.startsWith(env.path()) ? set : QFileInfo(playlist).absolutePath());
        }
    }

    // Marks live in the records: a new order shows the same marks.
    void ticksAndOrders()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString playlist
            = env.writeFile(QStringLiteral("l/pl.m3u"), "z\\b.mp3\r\na\\c.mp3\r\nm\\a.mp3\r\n");
        CopyMusics w(nullptr, playlist);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QTableWidget *t = w.table();
        w.setTicks(1);
        w.showOrder(1);
        QCOMPARE(column(t, 1),
                 (QStringList { QStringLiteral("a.mp3"), QStringLiteral("b.mp3"),
                                QStringLiteral("c.mp3") }));
        QCOMPARE(ticks(t), (QList<bool> { false, false, false }));
        // Tick the first row by name order (a.mp3), then invert.
        w.toggleRow(0);
        w.setTicks(2);
        QCOMPARE(ticks(t), (QList<bool> { false, true, true }));
        w.showOrder(2);
        QCOMPARE(column(t, 0),
                 (QStringList { QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1") }));
        QCOMPARE(ticks(t), (QList<bool> { true, false, true }));
        w.showOrder(0);
        QCOMPARE(ticks(t), (QList<bool> { true, true, false }));
        // The selected rows.
        t->selectRow(2);
        w.setTicks(3);
        QCOMPARE(ticks(t), (QList<bool> { true, true, true }));
        t->clearSelection();
        t->selectRow(0);
        w.setTicks(4);
        QCOMPARE(ticks(t), (QList<bool> { false, true, true }));
        w.setTicks(0);
        QCOMPARE(ticks(t), (QList<bool> { true, true, true }));
    }

    // A left click on a first-column cell flips the tick once and selects
    // nothing; a click elsewhere selects the row.
    void clickOnFirstColumn()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString playlist = env.writeFile(QStringLiteral("l/pl.m3u"), "a.mp3\r\nb.mp3\r\n");
        CopyMusics w(nullptr, playlist);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableWidget *t = w.table();
        const QRect first = t->visualItemRect(t->item(1, 0));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(ticks(t), (QList<bool> { true, false }));
        QVERIFY(t->selectionModel()->selectedRows().isEmpty());
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                          t->visualItemRect(t->item(1, 1)).center());
        QCOMPARE(ticks(t), (QList<bool> { true, false }));
        QCOMPARE(t->selectionModel()->selectedRows().size(), 1);
    }

    void warnings_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("tickNone");
        QTest::addColumn<QString>("text");
        QTest::newRow("no target")
            << false << false << QStringLiteral("指定的目标位置不下确，请检查后重试！");
        QTest::newRow("nothing ticked")
            << true << true << QStringLiteral("未发现有选中复制的音乐！");
    }

    void warnings()
    {
        QFETCH(bool, targetExists);
        QFETCH(bool, tickNone);
        QFETCH(QString, text);
        TestEnv env;
        DataBaseCorrelation::createTables();
        env.writeFile(QStringLiteral("l/a.mp3"), "a");
        const QString playlist = env.writeFile(QStringLiteral("l/pl.m3u"), "a.mp3\r\n");
        bool called = false;
        CopyMusics w(nullptr, playlist, [&called](int) { called = true; });
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))
            ->setText(targetExists ? env.path() : env.file(QStringLiteral("nowhere")));
        if (tickNone)
            w.setTicks(1);
        w.onStart();
        QCOMPARE(Dialogs::asked().last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("复制音乐"));
        QCOMPARE(Dialogs::asked().last().text, text);
        QVERIFY(!called);
        QVERIFY(!w.isOK);
        QCOMPARE(
            DataBaseCorrelation::getDatabSetup(QStringLiteral("CopyPath"), QStringLiteral("none"))
                .toString(),
            QStringLiteral("none"));
    }

    void progressWindowThreshold_data()
    {
        QTest::addColumn<int>("musics");
        QTest::addColumn<int>("shown");
        QTest::newRow("seven") << 7 << 0;
        QTest::newRow("eight") << 8 << 1;
    }

    void progressWindowThreshold()
    {
        QFETCH(int, musics);
        QFETCH(int, shown);
        TestEnv env;
        DataBaseCorrelation::createTables();
        QByteArray text;
        for (int i = 0; i < musics; ++i) {
            env.writeFile(QStringLiteral("l/m%1.mp3").arg(i), "m");
            text += "m" + QByteArray::number(i) + ".mp3\r\n";
        }
        const QString playlist = env.writeFile(QStringLiteral("l/pl.m3u"), text);
        QDir().mkpath(env.file(QStringLiteral("t")));
        int reported = -1;
        CopyMusics w(nullptr, playlist, [&reported](int n) { reported = n; });
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))
            ->setText(env.file(QStringLiteral("t")));
        ProgressSpy spy;
        w.onStart();
        QCOMPARE(spy.shown, shown);
        if (shown)
            QCOMPARE(spy.total, musics);
        QCOMPARE(reported, musics);
        QVERIFY(w.isOK);
    }

    // A target that cannot be written: nothing counted, no partial file.
    void failedCopiesAreNotCounted()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        env.writeFile(QStringLiteral("l/a.mp3"), "a");
        const QString playlist = env.writeFile(QStringLiteral("l/pl.m3u"), "a.mp3\r\n");
        // A file where the layout needs a folder: the copy cannot be made.
        env.writeFile(QStringLiteral("t/a.mp3/x"), "in the way");
        CopyCorrelation::Run run(env.file(QStringLiteral("l")), env.file(QStringLiteral("t")),
                                 false);
        QVERIFY(!run.copy(env.file(QStringLiteral("l/a.mp3"))));
        QCOMPARE(run.copied(), 0);
        // Its own target is passed over.
        CopyCorrelation::Run self(env.file(QStringLiteral("l")), env.file(QStringLiteral("l")),
                                  true);
        QVERIFY(!self.copy(env.file(QStringLiteral("l/a.mp3"))));
        QCOMPARE(readAll(env.file(QStringLiteral("l/a.mp3"))), QByteArray("a"));
    }

    // A stick pulled during a copy run leaves its mount point as an empty
    // folder of the system disk: the rest of the run is refused there
    // instead of being written to the system disk and counted as copied.
    void pulledTargetStopsTheRun()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        env.writeFile(QStringLiteral("l/a.mp3"), "a");
        env.writeFile(QStringLiteral("l/sub/b.mp3"), "b");
        const QString target = env.file(QStringLiteral("t"));
        QVERIFY(QDir().mkpath(target));
        SmallVolume stick(QStringLiteral("1m"), target);
        if (!stick.isMounted())
            QSKIP(qPrintable(stick.why()));
        CopyCorrelation::Run run(env.file(QStringLiteral("l")), target, true);
        QVERIFY(run.copy(env.file(QStringLiteral("l/a.mp3"))));
        QCOMPARE(readAll(target + QStringLiteral("/a.mp3")), QByteArray("a"));
        QCOMPARE(QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), target }), 0);
        QVERIFY(!run.copy(env.file(QStringLiteral("l/sub/b.mp3"))));
        QCOMPARE(run.copied(), 1);
        QVERIFY(run.hasFailures());
        QCOMPARE(run.notes().size(), 1);
        QCOMPARE(run.notes().first().kind, CopyCorrelation::Note::Failed);
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void copyCommand()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        env.writeFile(QStringLiteral("l/a.mp3"), "a");
        const QString playlist = env.writeFile(QStringLiteral("l/pl.m3u"), "a.mp3\r\ngone.mp3\r\n");
        QDir().mkpath(env.file(QStringLiteral("t")));
        MainWindow main;
        installRepairCopyCommands(&main);
        auto *item = new QTreeWidgetItem(main.treeWidget());
        item->setData(0, Qt::UserRole, playlist);
        item->setData(2, Qt::UserRole, 4);
        main.treeWidget()->setCurrentItem(item);
        const auto run = [&](const QString &target) {
            Dialogs::handleNextDialog([&](QDialog *d) {
                auto *copy = qobject_cast<CopyMusics *>(d);
                copy->findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))->setText(target);
                copy->onStart();
                return int(QDialog::Accepted);
            });
            main.runCommand(MainWindow::Command::CopyPlaylist);
            return main.statusBar()->currentMessage();
        };
        QCOMPARE(run(env.file(QStringLiteral("t"))), QStringLiteral("已成功复制1首音乐！"));
        // Everything there already is its own target: nothing copied.
        QCOMPARE(run(env.file(QStringLiteral("l"))), QStringLiteral("复制音乐失败！"));
    }

    void cliCopy_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<QString>("expectedFile");
        QTest::newRow("layout") << false << QStringLiteral("t/pop/x.mp3");
        QTest::newRow("flat") << true << QStringLiteral("t/x.mp3");
    }

    void cliCopy()
    {
        QFETCH(bool, flat);
        QFETCH(QString, expectedFile);
        TestEnv env;
        env.writeFile(QStringLiteral("lists/pop/x.mp3"), "x");
        const QString playlist
            = env.writeFile(QStringLiteral("lists/a.m3u"), "pop\\x.mp3\r\nmissing.mp3\r\n");
        QDir().mkpath(env.file(QStringLiteral("t")));
        QStringList args { QStringLiteral("copy"), playlist, env.file(QStringLiteral("t")) };
        if (flat)
            args << QStringLiteral("--flat");
        const auto r = env.cli(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("1"));
        QCOMPARE(readAll(env.file(expectedFile)), QByteArray("x"));
        // A target folder that does not exist is a failure with a reason.
        const auto bad
            = env.cli({ QStringLiteral("copy"), playlist, env.file(QStringLiteral("nowhere")) });
        QCOMPARE(bad.exitCode, 1);
        QVERIFY(!bad.err.isEmpty());
    }

    // A full or read-only stick: the command fails with the system's reason,
    // prints the number really copied, and the file there before stays.
    void cliCopyOntoFaultyDrive_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full") << false << QStringLiteral("No space left on device");
        QTest::newRow("read-only") << true << QStringLiteral("Read-only file system");
    }
    void cliCopyOntoFaultyDrive()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        SmallVolume volume(QStringLiteral("256k"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.why()));
        TestEnv env;
        env.writeFile(QStringLiteral("lists/x.mp3"), QByteArray(8000, 'x'));
        env.writeFile(QStringLiteral("lists/y.mp3"), QByteArray(20000, 'y'));
        const QString playlist = env.writeFile(QStringLiteral("lists/a.m3u"), "x.mp3\r\ny.mp3\r\n");
        const QString before = volume.write(QStringLiteral("x.mp3"), "the old x");
        if (readOnly)
            QVERIFY(volume.remountReadOnly());
        else
            volume.fill();
        const auto r = env.cli({ QStringLiteral("copy"), playlist, volume.path() });
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray("0"));
        QVERIFY2(QString::fromUtf8(r.err).contains(reason), r.err.constData());
        QVERIFY2(r.err.contains("x.mp3") && r.err.contains("y.mp3"), r.err.constData());
        QCOMPARE(readAll(before), QByteArray("the old x"));
        QVERIFY(!QFileInfo::exists(volume.file(QStringLiteral("y.mp3"))));
    }

    // Keeping the layout, ".." climbs above the target as above the playlist,
    // so "music\z.mp3" and "..\music\z.mp3" stay two files; a step above the
    // target's volume is refused and named. Flat, two alike names both land.
    void cliCopyNamesAndSteps_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<QStringList>("files"); // below the target's parent, with content
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("told");
        QTest::newRow("layout climbs") << false
                                       << QStringList { QStringLiteral("copy/music/z.mp3=inner"),
                                                        QStringLiteral("music/z.mp3=outer") }
                                       << QStringLiteral("2") << 0 << QString();
        QTest::newRow("flat gets a free name")
            << true
            << QStringList { QStringLiteral("copy/z.mp3=inner"),
                             QStringLiteral("copy/z 2.mp3=outer") }
            << QStringLiteral("2") << 0 << QStringLiteral("z 2.mp3");
    }
    void cliCopyNamesAndSteps()
    {
        QFETCH(bool, flat);
        QFETCH(QStringList, files);
        QFETCH(QString, printed);
        QFETCH(int, exitCode);
        QFETCH(QString, told);
        TestEnv env;
        env.writeFile(QStringLiteral("v/lists/music/z.mp3"), "inner");
        env.writeFile(QStringLiteral("v/music/z.mp3"), "outer");
        const QString playlist = env.writeFile(QStringLiteral("v/lists/a.m3u"),
                                               "music\\z.mp3\r\n..\\music\\z.mp3\r\n");
        QDir().mkpath(env.file(QStringLiteral("t/copy")));
        QStringList args { QStringLiteral("copy"), playlist, env.file(QStringLiteral("t/copy")) };
        if (flat)
            args << QStringLiteral("--flat");
        const auto r = env.cli(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(QString::fromUtf8(r.out), printed);
        if (!told.isEmpty())
            QVERIFY2(QString::fromUtf8(r.err).contains(told), r.err.constData());
        QStringList found;
        QDirIterator it(env.file(QStringLiteral("t")), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found << QDir(env.file(QStringLiteral("t"))).relativeFilePath(path) + QLatin1Char('=')
                    + QString::fromUtf8(readAll(path));
        }
        found.sort();
        QStringList expected = files;
        expected.sort();
        QCOMPARE(found, expected);
    }

    void cliCopyRefusesLeavingTheVolume()
    {
        TestEnv env;
        // Six steps up from the playlist's folder reach the root; from the
        // target (three folders deep) they would climb off the volume.
        const QString playlist
            = env.writeFile(QStringLiteral("lists/a/b/c/a.m3u"),
                            "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\x.mp3\r\nok.mp3\r\n");
        env.writeFile(QStringLiteral("lists/a/b/c/ok.mp3"), "ok");
        QDir().mkpath(env.file(QStringLiteral("t")));
        QCOMPARE(QDir::cleanPath(env.file(QStringLiteral("t"))).count(QLatin1Char('/')), 3);
        const auto r = env.cli({ QStringLiteral("copy"), playlist, env.file(QStringLiteral("t")) });
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray("1"));
        QVERIFY2(r.err.contains("refused") && r.err.contains("x.mp3"), r.err.constData());
        QCOMPARE(readAll(env.file(QStringLiteral("t/ok.mp3"))), QByteArray("ok"));
    }

    // The window names musics it could not copy, with the reason, and
    // reports only what was really copied.
    void windowReportsFailedCopies()
    {
        SmallVolume volume(QStringLiteral("256k"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.why()));
        TestEnv env;
        DataBaseCorrelation::createTables();
        env.writeFile(QStringLiteral("l/a.mp3"), QByteArray(5000, 'a'));
        const QString playlist = env.writeFile(QStringLiteral("l/pl.m3u"), "a.mp3\r\n");
        volume.fill();
        int reported = -1;
        auto *w = new CopyMusics(nullptr, playlist, [&reported](int n) { reported = n; });
        QVERIFY(w->formLoaded());
        QPointer<CopyMusics> guard(w);
        w->findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))->setText(volume.path());
        w->onStart();
        QCOMPARE(reported, 0);
        QCOMPARE(Dialogs::asked().last().kind, QStringLiteral("warning"));
        QVERIFY2(Dialogs::asked().last().text.contains(QStringLiteral("No space left on device")),
                 qPrintable(Dialogs::asked().last().text));
        QVERIFY(Dialogs::asked().last().text.contains(QStringLiteral("a.mp3")));
        QTRY_VERIFY(guard.isNull());
    }

    // kill -9 in the middle of a copy of large files: every music on the
    // target is either missing or whole (same checksum), and the next copy
    // into the folder removes the temporary file the killed one left.
    void killedCopyLeavesNoPartialFile_data()
    {
        QTest::addColumn<int>("delayMs");
        for (int ms : { 20, 60, 120, 200, 300 })
            QTest::addRow("%d ms", ms) << ms;
    }
    void killedCopyLeavesNoPartialFile()
    {
        QFETCH(int, delayMs);
        TestEnv env;
        QStringList names;
        QList<QByteArray> sums;
        QByteArray lines;
        for (int i = 0; i < 3; ++i) {
            QByteArray bytes(40 * 1024 * 1024, char('a' + i));
            bytes[i] = 'x';
            const QString name = QStringLiteral("m%1.flac").arg(i);
            env.writeFile(QStringLiteral("l/") + name, bytes);
            names << name;
            sums << QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
            lines += name.toUtf8() + "\r\n";
        }
        const QString playlist = env.writeFile(QStringLiteral("l/pl.m3u"), lines);
        const QString target = env.file(QStringLiteral("t"));
        QDir().mkpath(target);
        QProcess p;
        p.start(TestEnv::cliPath(),
                { QStringLiteral("--db"), env.file(QStringLiteral("system.db")),
                  QStringLiteral("copy"), playlist, target, QStringLiteral("--flat") });
        QVERIFY(p.waitForStarted());
        QTest::qWait(delayMs);
        const qint64 pid = p.processId();
        if (pid > 0 && p.state() == QProcess::Running)
            ::kill(pid_t(pid), SIGKILL);
        p.waitForFinished();
        const auto check = [&] {
            for (int i = 0; i < names.size(); ++i) {
                const QString copy = target + QLatin1Char('/') + names.at(i);
                if (QFileInfo::exists(copy))
                    QCOMPARE(QCryptographicHash::hash(readAll(copy), QCryptographicHash::Md5),
                             sums.at(i));
            }
        };
        check();
        // Only our temporary names besides the musics.
        for (const QString &name : QDir(target).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(names.contains(name) || name.startsWith(QLatin1String(".cantorel-")),
                     qPrintable(name));

        const auto r
            = env.cli({ QStringLiteral("copy"), playlist, target, QStringLiteral("--flat") });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("3"));
        check();
        QStringList all = QDir(target).entryList(QDir::Files | QDir::Hidden);
        all.sort();
        QCOMPARE(all, names);
    }
};

QTEST_MAIN(TestCopyMusics)
#include "tst_copymusics.moc"
