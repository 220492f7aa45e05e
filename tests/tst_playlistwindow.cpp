// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor: its form, opening, adding musics at each insert
// position, background tags, closing during reading and the close prompt.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "fixtures.h"
#include "formloader.h"
#include "mainwindow.h"
#include "musicinfo.h"
#include "musicinfocache.h"
#include "musicinforeader.h"
#include "playlistwindow.h"
#include "progresswindow.h"
#include "testenv.h"
#include "wrentablewidget.h"
#include "wrentextbrowser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using Rows = QList<int>;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// Real mp3 files with distinct titles ("T0", "T1", ...), made once.
class MusicMaker
{
public:
    bool make()
    {
        QProcess p;
        p.start(kPython,
                { Fixtures::script(QStringLiteral("make_music.py")), m_dir.path(),
                  QStringLiteral("--formats"), QStringLiteral("mp3") });
        p.waitForFinished(120000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning().noquote() << p.readAllStandardError();
            return false;
        }
        return QFile::exists(source());
    }
    QString source() const { return m_dir.filePath(QStringLiteral("mp3.mp3")); }

    // `count` copies named m<i>.mp3 in `folder`, titled T<i>.
    static QStringList copies(const QString &source, const QString &folder, int count)
    {
        QDir().mkpath(folder);
        QStringList out;
        for (int i = 0; i < count; ++i) {
            const QString to = folder + QStringLiteral("/m%1.mp3").arg(i);
            QFile::copy(source, to);
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
            musicInfo info(to);
            const MusicObject m = info.openMusic(1);
            info.writeMusic_title(m, QStringLiteral("T%1").arg(i));
            info.saveMusicInfo(m);
            out << to;
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
};

QStringList tableColumn(const WrenTableWidget *t, int column, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, column) ? t->item(r, column)->data(role).toString()
                                   : QStringLiteral("<none>"));
    return out;
}

} // namespace

class TestPlaylistWindow : public QObject
{
    Q_OBJECT

    MusicMaker m_music;

    // Small files that exist (their content is no music) under the folder.
    static QStringList touch(const TestEnv &env, const QStringList &names)
    {
        QStringList out;
        for (const QString &n : names)
            out << env.writeFile(QStringLiteral("music/") + n, QByteArray("x"));
        return out;
    }

    static void prepare() { Fixtures::prepareEditorStore(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kPython), "the fixture generator needs Debian's /usr/bin/python3");
        QVERIFY(m_music.make());
    }

    void cleanup() { MusicInfoReader::setDelaysForTests(-1, -1, -1); }

    void formHoldsEveryObject()
    {
        TestEnv env;
        QString error;
        std::unique_ptr<QWidget> form(FormLoader::loadFile(
            TestEnv::sourceDir() + QStringLiteral("/resour/playlister.ui"), nullptr, &error));
        QVERIFY2(form, qPrintable(error));
        const QList<QPair<const char *, const char *>> objects
            = { { "table_musicList", "WrenTableWidget" },
                { "splitter_main", "QSplitter" },
                { "splitter_sub", "QSplitter" },
                { "plainTextEdit", "QPlainTextEdit" },
                { "textBrowser", "WrenTextBrowser" },
                { "groupBox_template", "QGroupBox" },
                { "radioButton_push", "QRadioButton" },
                { "radioButton_drag", "QRadioButton" },
                { "line_save", "QFrame" },
                { "line_spliter", "QFrame" } };
        for (const auto &o : objects) {
            QObject *obj = form->findChild<QObject *>(QString::fromLatin1(o.first));
            QVERIFY2(obj, o.first);
            QVERIFY2(obj->inherits(o.second), o.first);
        }
        for (const char *b :
             { "toolButton_addPosition", "toolButton_add",     "toolButton_delete",
               "toolButton_search",      "toolButton_refresh", "toolButton_play",
               "toolButton_image",       "toolButton_lyrics",  "toolButton_id3",
               "toolButton_sort1",       "toolButton_sort2",   "toolButton_reverse",
               "toolButton_random",      "toolButton_save",    "toolButton_saveAs",
               "toolButton_create",      "toolButton_code",    "toolButton_template",
               "toolButton_cut",         "toolButton_copy",    "toolButton_paste",
               "toolButton_addIndex",    "toolButton_cutIndex" })
            QVERIFY2(form->findChild<QToolButton *>(QString::fromLatin1(b)), b);
    }

    void newEditorState()
    {
        TestEnv env;
        prepare();
        DataBaseCorrelation::setSetting(Setting::DefFormat, QStringLiteral("wpl"));
        PlaylistWindow w(nullptr, env.path(), 0);
        QVERIFY(w.isUsable());
        QCOMPARE(w.format, QStringLiteral("wpl"));
        QCOMPARE(w.windowTitle(), QStringLiteral("播放列表编辑窗口 —— 新建播放列表"));
        QVERIFY(w.textBrowser->toPlainText().contains(QStringLiteral("<media src=")));
        QVERIFY(!w.isTemplateModified);
        QVERIFY(!w.isSaveTip);
        QCOMPARE(w.table_musicList->columnCount(), 14);
        QVERIFY(w.toolButton_addIndex->isHidden());
    }

    void addAtPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("order");
        QTest::addColumn<Rows>("selected");
        QTest::newRow("top") << 0 << 5 << -1 << "xyabcde" << Rows { 0, 1 };
        QTest::newRow("before the current row") << 1 << 5 << 3 << "abcxyde" << Rows { 3, 4 };
        QTest::newRow("before, no current row: at the end")
            << 1 << 5 << -1 << "abcdexy" << Rows { 5, 6 };
        QTest::newRow("end") << 2 << 5 << 0 << "abcdexy" << Rows { 5, 6 };
        QTest::newRow("empty table keeps the selection") << 0 << 0 << -1 << "xy" << Rows {};
    }
    void addAtPositions()
    {
        QFETCH(int, position);
        QFETCH(int, existing);
        QFETCH(int, current);
        QFETCH(QString, order);
        QFETCH(Rows, selected);
        TestEnv env;
        prepare();
        PlaylistWindow w(nullptr, env.path(), 0);
        const QStringList first = touch(
            env,
            QStringList { QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3"),
                          QStringLiteral("d.mp3"), QStringLiteral("e.mp3") }
                .mid(0, existing));
        w.setAddPosition(2);
        QCOMPARE(w.addMusicToTable(first), existing);
        w.table_musicList->clearSelection();
        w.table_musicList->setCurrentCell(current, 1, QItemSelectionModel::NoUpdate);
        w.setAddPosition(position);
        QCOMPARE(
            w.addMusicToTable(touch(env, { QStringLiteral("x.mp3"), QStringLiteral("y.mp3") })), 2);
        QString got;
        for (const QString &name : tableColumn(w.table_musicList, 1))
            got += name.left(1);
        QCOMPARE(got, order);
        QCOMPARE(w.table_musicList->getSelectedRows(), selected);
    }

    void addedRowFacts()
    {
        TestEnv env;
        prepare();
        PlaylistWindow w(nullptr, env.path(), 0);
        const QString present = env.writeFile(QStringLiteral("music/a.mp3"), QByteArray(2000, 'x'));
        const QString missing = env.file(QStringLiteral("music/gone.flac"));
        const QString upper = env.writeFile(QStringLiteral("music/B.MP3"), "x");
        const QString text = env.writeFile(QStringLiteral("music/c.txt"), "x");
        QCOMPARE(w.addMusicToTable({ present, upper, missing, text }), 2);
        WrenTableWidget *t = w.table_musicList;
        QCOMPARE(tableColumn(t, 0, Qt::UserRole), (QStringList { present, missing }));
        QCOMPARE(tableColumn(t, 1),
                 (QStringList { QStringLiteral("a.mp3"), QStringLiteral("gone.flac") }));
        QCOMPARE(
            tableColumn(t, 2),
            (QStringList { env.file(QStringLiteral("music")), env.file(QStringLiteral("music")) }));
        QCOMPARE(tableColumn(t, 3),
                 (QStringList { QStringLiteral("MP3"), QStringLiteral("FLAC") }));
        QCOMPARE(tableColumn(t, 3, Qt::UserRole),
                 (QStringList { QStringLiteral("0"), QStringLiteral("1") }));
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("1.953 KB"));
        QCOMPARE(t->item(0, 4)->data(Qt::UserRole).toLongLong(), 2000);
        QCOMPARE(t->item(0, 6)->text(),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(t->item(0, 1)->foreground().color() != QColor(Qt::red));
        for (int c = 0; c < 14; ++c)
            QCOMPARE(t->item(1, c)->foreground().color(), QColor(Qt::red));
        for (int c : { 4, 5, 6, 12 }) {
            QCOMPARE(t->item(1, c)->text(), QString());
            QCOMPARE(t->item(1, c)->data(Qt::UserRole).toInt(), 0);
        }
        QCOMPARE(w.countErrorMusicInRows({ 0, 1 }), 1);
        QCOMPARE(w.getMusicsFromTable({}, 0), QStringList { present });
        // ReadInfo 0: the tag columns are not editable and nothing is read.
        QVERIFY(!(t->item(0, 7)->flags() & Qt::ItemIsEditable));
        QVERIFY(t->item(0, 1)->flags() & Qt::ItemIsEditable);
        QVERIFY(!w.isReadingMusicInfos());
    }

    void folderScan_data()
    {
        QTest::addColumn<int>("sub");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("folder only") << 0 << QStringList { QStringLiteral("a.mp3") };
        QTest::newRow("with sub-folders")
            << 1
            << QStringList { QStringLiteral("a.mp3"), QStringLiteral("sub/d.flac"),
                             QStringLiteral("sub/deep/e.ape") };
    }
    void folderScan()
    {
        QFETCH(int, sub);
        QFETCH(QStringList, expected);
        TestEnv env;
        for (const char *n :
             { "f/a.mp3", "f/B.MP3", "f/c.txt", "f/sub/d.flac", "f/sub/deep/e.ape" })
            env.writeFile(QString::fromLatin1(n), "x");
        QStringList got = PlaylistWindow::getMusicsFromPath(env.file(QStringLiteral("f")), sub);
        for (QString &g : got)
            g = g.mid(env.file(QStringLiteral("f/")).size());
        got.sort();
        QCOMPARE(got, expected);
        QVERIFY(
            PlaylistWindow::getMusicsFromPath(env.file(QStringLiteral("nothing")), 1).isEmpty());
    }

    void progressStopKeepsRowsAdded()
    {
        TestEnv env;
        prepare();
        PlaylistWindow w(nullptr, env.path(), 0);
        QStringList paths;
        for (int i = 0; i < 200; ++i)
            paths << env.file(QStringLiteral("music/%1.mp3").arg(i));
        // The user stops the window once it shows 30 musics done.
        int shown = -1;
        QTimer stopper;
        connect(&stopper, &QTimer::timeout, this, [&shown] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *p = qobject_cast<ProgressWindow *>(top);
                if (p && p->isVisible() && p->isRunning && p->value() >= 30) {
                    shown = p->value();
                    Dialogs::answer(QMessageBox::Yes);
                    p->close();
                }
            }
        });
        stopper.start(0);
        const int added = w.addMusicToTable(paths);
        QVERIFY(shown >= 30 && shown < 200);
        QCOMPARE(added, shown);
        QCOMPARE(w.table_musicList->rowCount(), shown);
        QCOMPARE(w.table_musicList->item(shown - 1, 1)->text(),
                 QStringLiteral("%1.mp3").arg(shown - 1));
    }

    void openPlaylist()
    {
        TestEnv env;
        prepare();
        MainWindow main;
        const QStringList m = touch(env, { QStringLiteral("a.mp3"), QStringLiteral("b.mp3") });
        const QString list = env.writeFile(QStringLiteral("l.m3u"),
                                           "music/a.mp3\r\nmusic/missing.mp3\r\nmusic/b.mp3\r\n");
        PlaylistWindow *w = PlaylistWindow::createNewPlaylist(&main, list, 4, 1, 0);
        QVERIFY(w);
        QCOMPARE(w->playlist, list);
        QCOMPARE(w->format, QStringLiteral("m3u"));
        QCOMPARE(w->windowTitle(), QStringLiteral("播放列表编辑窗口 —— l.m3u"));
        QCOMPARE(w->table_musicList->rowCount(), 3);
        QCOMPARE(tableColumn(w->table_musicList, 3, Qt::UserRole),
                 (QStringList { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0") }));
        QCOMPARE(main.statusBar()->currentMessage(),
                 QStringLiteral("当前播放列表共有3首音乐其中有1首音乐未找到，已标红！"));
        // The file's own separator is kept (the setting says "\\").
        QTRY_COMPARE(w->plainTextEdit->toPlainText(),
                     QStringLiteral("music/a.mp3\nmusic/missing.mp3\nmusic/b.mp3"));
        QVERIFY(!w->isSaveTip);
        QCOMPARE(main.subWindows.size(), 1);
        QCOMPARE(main.subWindows.first().argument, list);

        // Opening it again refuses with the information box.
        QVERIFY(!PlaylistWindow::createNewPlaylist(&main, list, 4, 1, 0));
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("information")),
                 QStringLiteral("打开播放列表|“l.m3u”播放列表已打开，请关闭后再尝试！"));
        QVERIFY(w->close());
        QTRY_COMPARE(main.subWindows.size(), 0);
    }

    void openVanishedPlaylist()
    {
        TestEnv env;
        prepare();
        const QString list = env.file(QStringLiteral("gone.m3u"));
        PlaylistWindow w(nullptr, list, 0);
        w.openPlaylist();
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("warning")),
                 QStringLiteral("播放列表不存在|未能找到“%"
                                "1”歌单文件，可能已被移动或删除！建议刷新左侧文件结构面板！")
                     .arg(list));
        QCOMPARE(w.table_musicList->rowCount(), 0);
    }

    void sortToolWithoutMusic_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("usable");
        QTest::newRow("no: closes") << QVariant(int(QMessageBox::No)) << false;
        QTest::newRow("yes, folder with music") << QVariant(int(QMessageBox::Yes)) << true;
    }
    void sortToolWithoutMusic()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, usable);
        TestEnv env;
        prepare();
        QDir().mkpath(env.file(QStringLiteral("empty")));
        touch(env, { QStringLiteral("a.mp3"), QStringLiteral("b.flac") });
        Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(answer.toInt())));
        Dialogs::answer(env.file(QStringLiteral("music")));
        PlaylistWindow w(nullptr, env.file(QStringLiteral("empty")), 1);
        QCOMPARE(w.isUsable(), usable);
        if (usable) {
            QCOMPARE(w.table_musicList->rowCount(), 2);
            QCOMPARE(w.windowTitle(), QStringLiteral("目录音乐排序工具（music）"));
            QVERIFY(!w.onSavePlaylist(0).has_value());
        }
    }

    void tagsLandInTheRightRows()
    {
        TestEnv env;
        prepare();
        DataBaseCorrelation::setSetting(Setting::ReadInfo, 1);
        MusicInfoCache::clear();
        // Long enough before the first hand-over to reorder and remove rows.
        MusicInfoReader::setDelaysForTests(0, 400, 50);
        const QStringList m
            = MusicMaker::copies(m_music.source(), env.file(QStringLiteral("tagged")), 6);
        PlaylistWindow w(nullptr, env.path(), 0);
        w.setAddPosition(2);
        QCOMPARE(w.addMusicToTable(m + QStringList { m.at(2) }), 7);
        QVERIFY(w.isReadingMusicInfos());
        WrenTableWidget *t = w.table_musicList;
        t->removeRow(1); // m1 is gone
        t->moveItem_row(0, 5); // m0 goes to the end
        t->swapRowItems(0, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isReadingMusicInfos(), 20000);
        for (int r = 0; r < t->rowCount(); ++r) {
            const QString p = t->item(r, 0)->data(Qt::UserRole).toString();
            const QString expected
                = QStringLiteral("T%1").arg(QFileInfo(p).completeBaseName().mid(1));
            QCOMPARE(t->item(r, 7)->text(), expected);
            QCOMPARE(t->item(r, 8)->text(), QStringLiteral("周杰伦"));
            QVERIFY(!t->item(r, 12)->text().isEmpty());
            QVERIFY(t->item(r, 12)->data(Qt::UserRole).toDouble() > 0.1);
            QVERIFY(!t->item(r, 0)->icon().isNull());
            QVERIFY(t->item(r, 7)->flags() & Qt::ItemIsEditable);
            QVERIFY(!(t->item(r, 12)->flags() & Qt::ItemIsEditable));
        }
        QCOMPARE(t->rowCount(), 6);
    }

    void cacheDropsFactsOfAFileChangedWhileRead()
    {
        // The reader stamps a file before reading it: when the file is
        // rewritten during the read, the facts stored under the old stamp
        // no longer match and the new tags are read when next asked for.
        TestEnv env;
        MusicInfoCache::clear();
        const QString file
            = MusicMaker::copies(m_music.source(), env.file(QStringLiteral("c")), 1).first();
        const MusicInfoCache::Stamp before = MusicInfoCache::stampOf(file);
        QVERIFY(before.valid);
        const MusicFacts old = MusicInfoCache::readFacts(file);
        QCOMPARE(old.title, QStringLiteral("T0"));
        {
            musicInfo info(file);
            const MusicObject m = info.openMusic(1);
            info.writeMusic_title(m, QStringLiteral("New"));
            QVERIFY(info.saveMusicInfo(m));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(10),
                              QFileDevice::FileModificationTime));
        f.close();
        MusicInfoCache::store(file, before, old);
        QCOMPARE(MusicInfoCache::facts(file).title, QStringLiteral("New"));
        // Stored under the stamp of the file as it is, facts are kept.
        MusicInfoCache::store(file, MusicInfoCache::stampOf(file), old);
        QCOMPARE(MusicInfoCache::facts(file).title, QStringLiteral("T0"));
    }

    void renderFollowsTagEditsOfTheRows()
    {
        // Renders take the tags the rows hold; a tag written from a cell
        // reaches the next render, in every row of that music.
        TestEnv env;
        prepare();
        DataBaseCorrelation::setSetting(Setting::ReadInfo, 1);
        MusicInfoCache::clear();
        MusicInfoReader::setDelaysForTests(0, 50, 50);
        const QStringList m
            = MusicMaker::copies(m_music.source(), env.file(QStringLiteral("tagged")), 2);
        PlaylistWindow w(nullptr, env.path(), 0);
        w.setAddPosition(2);
        QCOMPARE(w.addMusicToTable({ m.at(0), m.at(1), m.at(0) }), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isReadingMusicInfos(), 20000);
        w.textBrowser->setPlainText(QStringLiteral("[!Title]"));
        QTRY_COMPARE(w.plainTextEdit->toPlainText(), QStringLiteral("T0\nT1\nT0"));
        WrenTableWidget *t = w.table_musicList;
        t->swapRowItems(0, 1); // a move made on the table itself
        t->item(1, 7)->setText(QStringLiteral("Renamed"));
        QCOMPARE(t->item(1, 0)->data(Qt::UserRole).toString(), m.at(0));
        QCOMPARE(t->item(2, 7)->text(), QStringLiteral("Renamed"));
        QCOMPARE(MusicInfoCache::readFacts(m.at(0)).title, QStringLiteral("Renamed"));
        w.setSaveTip();
        QTRY_COMPARE(w.plainTextEdit->toPlainText(), QStringLiteral("T1\nRenamed\nRenamed"));
        QCOMPARE(w.getRowsFromMusicPath(m.at(0)), (Rows { 1, 2 }));
    }

    void stoppedReaderAppliesNothing()
    {
        TestEnv env;
        MusicInfoReader::setDelaysForTests(0, 100, 50);
        const QStringList m
            = MusicMaker::copies(m_music.source(), env.file(QStringLiteral("tagged")), 20);
        int applied = 0;
        {
            MusicInfoReader reader([&applied](const MusicInfoRecord &) { ++applied; }, {});
            reader.request(m);
            QVERIFY(reader.isActive());
            reader.stop();
            QVERIFY(!reader.isTimerActive());
            QTest::qWait(300);
            reader.request(m); // a stopped reader takes no new request
            QVERIFY(!reader.isActive());
        }
        QCOMPARE(applied, 0);
    }

    void closingDuringReading()
    {
        TestEnv env;
        prepare();
        DataBaseCorrelation::setSetting(Setting::ReadInfo, 1);
        MusicInfoReader::setDelaysForTests(0, 200, 50);
        const QStringList m
            = MusicMaker::copies(m_music.source(), env.file(QStringLiteral("tagged")), 40);
        MainWindow main;
        PlaylistWindow *w = PlaylistWindow::createNewPlaylist(&main, env.path(), 5, 0, 0);
        QVERIFY(w);
        QPointer<PlaylistWindow> guard(w);
        w->setAddPosition(2);
        w->addMusicToTable(m);
        w->isSaveTip = false;
        QVERIFY(w->isReadingMusicInfos());
        QVERIFY(w->close());
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(main.subWindows.size(), 0);
        QTest::qWait(400); // past the hand-over: nothing may touch the freed window
    }

    void closePrompt_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("asked");
        QTest::newRow("unchanged closes without asking")
            << false << 1 << QVariantList {} << true << false;
        QTest::newRow("no closes")
            << true << 1 << QVariantList { int(QMessageBox::No) } << true << true;
        QTest::newRow("cancel stays")
            << true << 1 << QVariantList { int(QMessageBox::Cancel) } << false << true;
        QTest::newRow("yes, empty table stays")
            << true << 0 << QVariantList { int(QMessageBox::Yes) } << false << true;
        QTest::newRow("yes, file dialog cancelled stays")
            << true << 1 << QVariantList { int(QMessageBox::Yes), QString() } << false << true;
        QTest::newRow("yes, saved closes")
            << true << 1 << QVariantList { int(QMessageBox::Yes), QStringLiteral("new.m3u") }
            << true << true;
    }
    void closePrompt()
    {
        QFETCH(bool, changed);
        QFETCH(int, rows);
        QFETCH(QVariantList, answers);
        QFETCH(bool, closes);
        QFETCH(bool, asked);
        TestEnv env;
        prepare();
        auto *w = new PlaylistWindow(nullptr, env.path(), 0);
        QPointer<PlaylistWindow> guard(w);
        if (rows)
            w->addMusicToTable(touch(env, { QStringLiteral("a.mp3") }));
        if (changed)
            w->setSaveTip();
        for (const QVariant &a : answers) {
            if (a.typeId() == QMetaType::QString)
                Dialogs::answer(a.toString().isEmpty() ? QString() : env.file(a.toString()));
            else
                Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(a.toInt())));
        }
        QCOMPARE(w->close(), closes);
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("question"))
                     == QStringLiteral("保存播放列表|是否要保存当前的播放列表？"),
                 asked);
        if (closes) {
            QTRY_VERIFY(guard.isNull());
        } else {
            QVERIFY(guard);
            delete w;
        }
    }

    void movesMarkChanged()
    {
        TestEnv env;
        prepare();
        PlaylistWindow w(nullptr, env.path(), 0);
        w.setAddPosition(2);
        w.addMusicToTable(touch(
            env, { QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3") }));
        w.isSaveTip = false;
        w.table_musicList->selectRows({ 2 });
        QCOMPARE(w.table_musicList->rowMoveTop(), 1);
        QVERIFY(w.isSaveTip);
        QTRY_COMPARE(w.plainTextEdit->toPlainText(),
                     QStringLiteral("music\\c.mp3\nmusic\\a.mp3\nmusic\\b.mp3"));
    }
};

QTEST_MAIN(TestPlaylistWindow)
#include "tst_playlistwindow.moc"
