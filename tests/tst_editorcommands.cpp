// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor's list commands: the six delete commands, column
// sorts, reverse and random order, the clipboard and playing.
#include "clipboardcorrelation.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "editorfixture.h"
#include "fixtures.h"
#include "mainwindow.h"
#include "matchaddmusics.h"
#include "musicimagemanager.h"
#include "musicinfo.h"
#include "musicplayer.h"
#include "playlistcorrelation.h"
#include "playlistwindow.h"
#include "testenv.h"
#include "wrentablewidget.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidgetAction>
#include <QtTest>

using Rows = QList<int>;

namespace {

// The file names of the rows, in row order.
QStringList names(const WrenTableWidget *t)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 1)->text();
    return out;
}

} // namespace

class TestEditorCommands : public QObject
{
    Q_OBJECT

    // An editor (with a main window for its messages and the player) on a
    // folder holding the named files; a name starting with "!" stands for a
    // music that does not exist. Rows are in the order of `files`.
    struct Fixture : EditorFixture
    {
        explicit Fixture(const QStringList &files)
            : EditorFixture(false)
        {
            for (const QString &f : files) {
                if (f.startsWith(QLatin1Char('!')))
                    paths << env.file(QStringLiteral("music/") + f.mid(1));
                else
                    paths << env.writeFile(QStringLiteral("music/") + f, QByteArray("x"));
            }
            openEditor();
            w->table_musicList->clearSelection();
        }
        void select(const Rows &rows) const
        {
            table()->clearSelection();
            table()->selectRows(rows);
        }
    };

private Q_SLOTS:
    void cleanup() { Dialogs::clearScript(); }

    void deleteCommands_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("buttonCommand");

        const QStringList five = { "a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3" };
        QTest::newRow("selected, Yes") << five << Rows { 1, 3 } << 0 << int(QMessageBox::Yes)
                                       << QStringList { "a.mp3", "c.mp3", "e.mp3" }
                                       << QStringLiteral("成功删除2首音乐！") << 0;
        QTest::newRow("selected, No")
            << five << Rows { 1, 3 } << 0 << int(QMessageBox::No) << five << QString() << 0;
        QTest::newRow("nothing selected")
            << five << Rows {} << 0 << int(QMessageBox::Yes) << five << QString() << 0;
        QTest::newRow("missing ones")
            << QStringList { "a.mp3", "!b.mp3", "c.mp3", "!d.mp3" } << Rows {} << 2
            << int(QMessageBox::Yes) << QStringList { "a.mp3", "c.mp3" }
            << QStringLiteral("成功删除2首音乐！") << 2;
        QTest::newRow("no missing ones") << five << Rows {} << 2 << int(QMessageBox::Yes) << five
                                         << QStringLiteral("成功删除0首音乐！") << 2;
        QTest::newRow("repeats") << QStringList { "a.mp3", "b.mp3", "a.mp3", "c.mp3", "b.mp3" }
                                 << Rows {} << 3 << int(QMessageBox::Yes)
                                 << QStringList { "a.mp3", "b.mp3", "c.mp3" }
                                 << QStringLiteral("成功删除2首音乐！") << 3;
        QTest::newRow("repeats by exact case")
            << QStringList { "a.mp3", "A.mp3" } << Rows {} << 3 << int(QMessageBox::Yes)
            << QStringList { "a.mp3", "A.mp3" } << QStringLiteral("成功删除0首音乐！") << 3;
        QTest::newRow("clear all keeps the button")
            << five << Rows {} << 5 << int(QMessageBox::Yes) << QStringList {}
            << QStringLiteral("成功删除5首音乐！") << 0;
    }

    void deleteCommands()
    {
        QFETCH(QStringList, files);
        QFETCH(Rows, selected);
        QFETCH(int, command);
        QFETCH(int, answer);
        QFETCH(QStringList, remaining);
        QFETCH(QString, message);
        QFETCH(int, buttonCommand);
        Fixture f(files);
        f.select(selected);
        Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(answer)));
        f.w->deleteMusics(command);

        QCOMPARE(names(f.table()), remaining);
        QCOMPARE(f.w->toolbarDelete_index, buttonCommand);
        static const QStringList words = {
            "删除选中音乐", "物理删除文件", "删除出错音乐", "删除重复音乐", "", "清空全部音乐"
        };
        QVERIFY(Fixtures::lastAsked(QStringLiteral("question"))
                    .startsWith(words.at(command) + QStringLiteral("|确定要") + words.at(command)));
        if (message.isEmpty()) {
            QVERIFY(!f.w->isSaveTip);
        } else {
            QCOMPARE(f.message(), message);
            QVERIFY(f.w->isSaveTip);
        }
        if (selected.isEmpty() && command == 0)
            QCOMPARE(Fixtures::lastAsked(QStringLiteral("warning")),
                     QStringLiteral("删除选中的音乐|未发现有选中的音乐！"));
    }

    void deleteFiles()
    {
        // The file of row 0 is deleted; its other row stays and shows it
        // missing; a file already gone is passed over and its row removed.
        Fixture f({ "a.mp3", "b.mp3", "a.mp3", "!gone.mp3" });
        f.select({ 0, 3 });
        Dialogs::answer(QMessageBox::Yes);
        f.w->deleteMusics(1);
        QCOMPARE(names(f.table()), (QStringList { "b.mp3", "a.mp3" }));
        QVERIFY(!QFile::exists(f.paths.at(0)));
        QVERIFY(QFile::exists(f.paths.at(1)));
        QCOMPARE(f.w->countErrorMusicInRows({ 0, 1 }), 1);
        QCOMPARE(f.table()->item(1, 3)->data(Qt::UserRole).toInt(),
                 PlaylistWindow::INT_STATUS_MISSING);
        QCOMPARE(f.message(), QStringLiteral("成功删除2首音乐！"));
    }

    // "按目录添加" and "目录树添加" add in Explorer's order, whatever order
    // the file system lists in; the report stays on the status bar though
    // the playlist is re-rendered at once.
    void addingAFolder_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("rows");
        const QStringList top { "歌曲2.mp3", "歌曲10.mp3", "歌曲0580.mp3", "歌曲0918.mp3",
                                "歌曲1122.mp3" };
        QTest::newRow("folder") << 1 << top;
        QTest::newRow("folder tree")
            << 2 << top + QStringList { "a1.mp3", "a2.flac", "b.mp3", "c.mp3" };
    }
    void addingAFolder()
    {
        QFETCH(int, command);
        QFETCH(QStringList, rows);
        Fixture f({});
        for (const char *n :
             { "歌曲1122.mp3", "歌曲0918.mp3", "歌曲0580.mp3", "歌曲10.mp3", "歌曲2.mp3",
               "note.txt", "sub10/c.mp3", "sub2/b.mp3", "Sub1/a2.flac", "Sub1/a1.mp3" })
            f.env.writeFile(QStringLiteral("add/") + QString::fromUtf8(n), "x");
        f.w->setAutoUpdateContent(1);
        Dialogs::answer(f.env.file(QStringLiteral("add")));
        f.w->addMusics(command);
        QCOMPARE(names(f.table()), rows);
        QCOMPARE(f.message(), QStringLiteral("已成功添加%1首音乐！").arg(rows.size()));
        QTRY_VERIFY(!f.w->plainTextEdit->toPlainText().isEmpty()); // it was re-rendered
        // The render after the delay does not replace the command's report.
        QCOMPARE(f.message(), QStringLiteral("已成功添加%1首音乐！").arg(rows.size()));
    }

    void addingFromAPlaylistKeepsTheReport()
    {
        Fixture f({ "a.mp3", "b.mp3" });
        const QString list
            = f.env.writeFile(QStringLiteral("music/list.m3u"), "a.mp3\r\ngone.mp3\r\nb.mp3\r\n");
        f.w->setAutoUpdateContent(1);
        Dialogs::answer(list);
        f.w->addMusics(4);
        QCOMPARE(f.table()->rowCount(), 5);
        QCOMPARE(f.message(), QStringLiteral("已成功添加3首音乐其中有1首音乐未找到，已标红！"));
        QTRY_VERIFY(f.w->plainTextEdit->toPlainText().contains(QStringLiteral("gone.mp3")));
        QCOMPARE(f.message(), QStringLiteral("已成功添加3首音乐其中有1首音乐未找到，已标红！"));
    }

    // The size column shows a size of hundreds of KB whole.
    void sizeColumnShowsTheSize()
    {
        Fixture f({});
        const QString music
            = f.env.writeFile(QStringLiteral("music/big.mp3"), QByteArray(135116, 'x'));
        f.w->addMusicToTable({ music });
        const QString text = f.table()->item(0, PlaylistWindow::INT_SIZE_COLUMN)->text();
        QCOMPARE(text, QStringLiteral("131.949 KB"));
        QVERIFY(f.table()->columnWidth(PlaylistWindow::INT_SIZE_COLUMN)
                > f.table()->fontMetrics().horizontalAdvance(text) + 6);
    }

    // The real question box: Enter takes its default, which for deleting
    // files from disk is 否, and then no file is touched.
    void enterOnTheDeleteQuestion_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<bool>("fileKept");
        QTest::newRow("files from disk") << 1 << "否" << 2 << true;
        QTest::newRow("rows only") << 0 << "是" << 1 << true;
    }
    void enterOnTheDeleteQuestion()
    {
        QFETCH(int, command);
        QFETCH(QString, defaultText);
        QFETCH(int, rowsLeft);
        QFETCH(bool, fileKept);
        Fixture f({ "a.mp3", "b.mp3" });
        f.select({ 0 });
        Dialogs::setScripted(false);
        QString seenDefault;
        int polls = 0;
        std::function<void()> press = [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                if (++polls < 500)
                    QTimer::singleShot(10, press);
                return;
            }
            if (box->defaultButton())
                seenDefault = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        };
        QTimer::singleShot(10, press);
        f.w->deleteMusics(command);
        Dialogs::setScripted(true);
        QCOMPARE(seenDefault, defaultText);
        QCOMPARE(f.table()->rowCount(), rowsLeft);
        QCOMPARE(QFile::exists(f.paths.at(0)), fileKept);
    }

    void deleteByFilter_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("confirmed") << true << QStringList { "b1.mp3", "c.mp3" };
        QTest::newRow("closed") << false << QStringList { "a1.mp3", "b1.mp3", "a2.mp3", "c.mp3" };
    }

    void deleteByFilter()
    {
        QFETCH(bool, confirm);
        QFETCH(QStringList, remaining);
        Fixture f({ "a1.mp3", "b1.mp3", "a2.mp3", "c.mp3" });
        Dialogs::handleNextDialog([confirm](QDialog *d) {
            auto *m = qobject_cast<MatchAddMusics *>(d);
            if (!m || m->mode != 1)
                return 0;
            m->lineEdit_filename->setText(QStringLiteral("^a"));
            if (confirm)
                m->onOK();
            else
                Dialogs::answer(QMessageBox::Ok); // the cancel question
            return int(m->isOK);
        });
        f.w->deleteMusics(4);
        QCOMPARE(names(f.table()), remaining);
        QCOMPARE(f.w->toolbarDelete_index, 4);
        QCOMPARE(f.w->isSaveTip, confirm);
    }

    void search()
    {
        Fixture f({ "a1.mp3", "b1.mp3", "a2.mp3", "c.mp3" });
        f.select({ 3 });
        Dialogs::handleNextDialog([](QDialog *d) {
            auto *m = qobject_cast<MatchAddMusics *>(d);
            m->lineEdit_filename->setText(QStringLiteral("^a"));
            m->onOK();
            return int(m->isOK);
        });
        f.w->searchMusics();
        QCOMPARE(f.w->getSelectedMusicRows(), (Rows { 0, 2 }));
        QCOMPARE(f.message(), QStringLiteral("成功查找到2首音乐，当前已设为选中状态！"));

        Dialogs::handleNextDialog([](QDialog *) { return 0; });
        f.w->searchMusics();
        QVERIFY(f.w->getSelectedMusicRows().isEmpty());
        QCOMPARE(f.message(), QStringLiteral("未能匹配到相应的音乐！"));
    }

    // ---- sorting ----

    void sortByText_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected"); // the titles afterwards

        const QStringList titles = { "10 b", "2 a", "b", "a", "2 a" };
        QTest::newRow("all ascending, numbers by value")
            << titles << Rows {} << 0 << QStringList { "2 a", "2 a", "10 b", "a", "b" };
        QTest::newRow("all descending")
            << titles << Rows {} << 1 << QStringList { "b", "a", "10 b", "2 a", "2 a" };
        QTest::newRow("one selected sorts all")
            << titles << Rows { 2 } << 0 << QStringList { "2 a", "2 a", "10 b", "a", "b" };
        const QStringList ten = { "j", "i", "h", "g", "f", "e", "d", "c", "b", "a" };
        QTest::newRow("rows 2, 5 and 9 only")
            << ten << Rows { 1, 4, 8 } << 0
            << QStringList { "j", "b", "h", "g", "f", "e", "d", "c", "i", "a" };
    }

    void sortByText()
    {
        QFETCH(QStringList, titles);
        QFETCH(Rows, selected);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        QStringList files;
        for (int i = 0; i < titles.size(); ++i)
            files << QStringLiteral("m%1.mp3").arg(i);
        Fixture f(files);
        for (int r = 0; r < titles.size(); ++r)
            f.w->updateMusicInfos_id3(r, { titles.at(r) });
        f.select(selected);
        f.w->sortMusicslist(7, order, 0);
        QStringList got;
        for (int r = 0; r < f.table()->rowCount(); ++r)
            got << f.table()->item(r, 7)->text();
        QCOMPARE(got, expected);
        // Every cell travels with its row.
        for (int r = 0; r < f.table()->rowCount(); ++r) {
            const int was
                = int(f.table()->item(r, 1)->text().mid(1).section(QLatin1Char('.'), 0, 0).toInt());
            QCOMPARE(f.table()->item(r, 0)->data(Qt::UserRole).toString(), f.paths.at(was));
        }
        // The selected musics stay selected wherever they went.
        QStringList selectedBefore, selectedAfter;
        for (int r : selected)
            selectedBefore << f.paths.at(r);
        for (int r : f.w->getSelectedMusicRows())
            selectedAfter << f.table()->item(r, 0)->data(Qt::UserRole).toString();
        std::sort(selectedBefore.begin(), selectedBefore.end());
        std::sort(selectedAfter.begin(), selectedAfter.end());
        QCOMPARE(selectedAfter, selectedBefore);
        QVERIFY(f.w->isSaveTip);
        QCOMPARE(f.message(),
                 QStringLiteral("已成功将%1首音乐项按%2排序！")
                     .arg(selected.size() > 1 ? selected.size() : titles.size())
                     .arg(order ? QStringLiteral("降序") : QStringLiteral("升序")));
    }

    void sortByValueStable_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // Lengths: m0 none read yet, m1 200, m2 90, m3 none, m4 90.
        QTest::newRow("ascending")
            << 0 << QStringList { "m0.mp3", "m3.mp3", "m2.mp3", "m4.mp3", "m1.mp3" };
        QTest::newRow("descending")
            << 1 << QStringList { "m1.mp3", "m2.mp3", "m4.mp3", "m0.mp3", "m3.mp3" };
    }

    void sortByValueStable()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        Fixture f({ "m0.mp3", "m1.mp3", "m2.mp3", "m3.mp3", "m4.mp3" });
        // A row whose length cell is gone entirely counts as 0 as well.
        delete f.table()->takeItem(3, 12);
        // The lengths arrive as the background reader hands them over.
        for (const auto &[row, length] : { std::pair { 1, 200.0 }, { 2, 90.0 }, { 4, 90.0 } }) {
            MusicInfoRecord record;
            record.path = f.table()->item(row, 0)->data(Qt::UserRole).toString();
            record.facts.readable = true;
            record.facts.length = length;
            f.w->updateMusicInfos(record);
        }
        QCOMPARE(f.table()->item(1, 12)->data(Qt::UserRole).toDouble(), 200.0);
        f.w->sortMusicslist(12, order, 1);
        QCOMPARE(names(f.table()), expected);
    }

    void headerClicksAlternate()
    {
        Fixture f({ "b.mp3", "c.mp3", "a.mp3" });
        f.w->table_musicList->horizontalHeader()->sectionClicked(1);
        QCOMPARE(names(f.table()), (QStringList { "a.mp3", "b.mp3", "c.mp3" }));
        f.w->table_musicList->horizontalHeader()->sectionClicked(1);
        QCOMPARE(names(f.table()), (QStringList { "c.mp3", "b.mp3", "a.mp3" }));
        f.w->table_musicList->horizontalHeader()->sectionClicked(0);
        QCOMPARE(names(f.table()), (QStringList { "c.mp3", "b.mp3", "a.mp3" }));
        QCOMPARE(f.message(), QStringLiteral("图标列不做排序！"));
        // Another column starts ascending again.
        f.w->table_musicList->horizontalHeader()->sectionClicked(2);
        f.w->table_musicList->horizontalHeader()->sectionClicked(1);
        QCOMPARE(names(f.table()), (QStringList { "a.mp3", "b.mp3", "c.mp3" }));
    }

    // ---- reverse and random ----

    void reverse_data()
    {
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("five selected")
            << Rows { 1, 2, 3, 4, 5 } << QStringList { "0", "5", "4", "3", "2", "1", "6" };
        QTest::newRow("all") << Rows {} << QStringList { "6", "5", "4", "3", "2", "1", "0" };
        QTest::newRow("non-adjacent")
            << Rows { 0, 3, 6 } << QStringList { "6", "1", "2", "3", "4", "5", "0" };
    }

    void reverse()
    {
        QFETCH(Rows, selected);
        QFETCH(QStringList, expected);
        QStringList files;
        for (int i = 0; i < 7; ++i)
            files << QStringLiteral("%1.mp3").arg(i);
        Fixture f(files);
        f.select(selected);
        f.w->onMusicsOtherSort(0);
        QStringList got;
        for (const QString &n : names(f.table()))
            got << n.section(QLatin1Char('.'), 0, 0);
        QCOMPARE(got, expected);
        QVERIFY(f.w->isSaveTip);
    }

    void randomPairs_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("even") << 6;
        QTest::newRow("odd") << 5;
    }

    void randomPairs()
    {
        QFETCH(int, count);
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << QStringLiteral("%1.mp3").arg(i);
        Fixture f(files);
        QSet<QString> outcomes;
        for (int run = 0; run < 30; ++run) {
            const QStringList before = names(f.table());
            f.w->onMusicsOtherSort(1);
            const QStringList after = names(f.table());
            // Rows are paired and each pair changes places: applying the
            // change twice is no change, and only an odd middle stays.
            int fixed = 0;
            for (int r = 0; r < count; ++r) {
                const int from = int(before.indexOf(after.at(r)));
                QCOMPARE(after.at(from), before.at(r));
                if (from == r)
                    ++fixed;
            }
            QCOMPARE(fixed, count % 2);
            outcomes.insert(after.join(QLatin1Char(',')));
        }
        QVERIFY(outcomes.size() > 1);
        QVERIFY(f.w->isSaveTip);
    }

    // ---- the clipboard ----

    void copyPasteRoundTrip()
    {
        Fixture f({ "a.mp3", "b.mp3", "c.mp3" });
        f.select({ 0, 2 });
        QCOMPARE(f.w->onCopyMusics(), std::optional<bool>(true));
        QCOMPARE(ClipboardCorrelation::getClipboardFiles(),
                 (QStringList { f.paths.at(0), f.paths.at(2) }));
        QVERIFY(f.message().startsWith(QStringLiteral("已成功将2首音乐复制到剪贴板")));

        PlaylistWindow other(&f.main, f.env.path(), 0);
        QCOMPARE(other.onPasteMusics(0), 2);
        QCOMPARE(other.getMusicsFromTable(), (QStringList { f.paths.at(0), f.paths.at(2) }));
        QCOMPARE(f.message(), QStringLiteral("已成功添加2首音乐！"));
        QVERIFY(other.isSaveTip);
        // The add command "剪贴板添加" goes the same way.
        other.addMusics(3);
        QCOMPARE(other.table_musicList->rowCount(), 4);
        QCOMPARE(f.message(), QStringLiteral("已成功添加2首音乐！"));
    }

    void copyWithMissing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("copied");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
    }

    void copyWithMissing()
    {
        QFETCH(int, answer);
        QFETCH(bool, copied);
        Fixture f({ "a.mp3", "!b.mp3" });
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        f.select({ 0, 1 });
        Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(answer)));
        QCOMPARE(f.w->onCopyMusics(), std::optional<bool>(copied));
        QCOMPARE(
            Fixtures::lastAsked(QStringLiteral("question")),
            QStringLiteral(
                "复制音乐|"
                "指定的音乐中存有1首路径错误音乐，继续复制音乐可能导致粘贴失败，是否继续复制！"));
        QCOMPARE(ClipboardCorrelation::getClipboardFiles().size(), copied ? 2 : 0);
        if (!copied)
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void copyNothingSelected()
    {
        Fixture f({ "a.mp3" });
        QCOMPARE(f.w->onCopyMusics(), std::nullopt);
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("warning")),
                 QStringLiteral("复制音乐|请先选择要复制的音乐！"));
    }

    void pasteWithoutMusic()
    {
        Fixture f({ "a.mp3" });
        const QString picture = f.env.writeFile(QStringLiteral("p.png"), QByteArray("x"));
        QVERIFY(ClipboardCorrelation::setClipboardFiles({ picture }));
        QCOMPARE(f.w->onPasteMusics(0), 0);
        QCOMPARE(f.message(), QStringLiteral("在剪贴板内的文件中未发现有音乐文件！"));
        QCOMPARE(f.table()->rowCount(), 1);

        QGuiApplication::clipboard()->setText(QStringLiteral("no files"));
        QCOMPARE(f.w->onPasteMusics(0), 0);
        QVERIFY(Fixtures::lastAsked(QStringLiteral("information"))
                    .startsWith(QStringLiteral("粘贴音乐|当前剪贴板中未发现有文件内容")));
        QVERIFY(!f.w->isSaveTip);
    }

    void cut_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringList { "b.mp3" };
        QTest::newRow("No") << int(QMessageBox::No) << QStringList { "a.mp3", "b.mp3", "c.mp3" };
    }

    void cut()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, remaining);
        Fixture f({ "a.mp3", "b.mp3", "c.mp3" });
        f.select({ 0, 2 });
        Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(answer)));
        f.w->onCutMusics();
        QCOMPARE(names(f.table()), remaining);
        QCOMPARE(ClipboardCorrelation::getClipboardFiles(),
                 (QStringList { f.paths.at(0), f.paths.at(2) }));
        if (remaining.size() == 1)
            QCOMPARE(f.message(), QStringLiteral("已成功将2首音乐剪切到剪贴板中！"));
    }

    // ---- playing ----

    void play_data()
    {
        QTest::addColumn<Rows>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("musics");
        QTest::addColumn<int>("index");
        QTest::newRow("current after a missing one")
            << Rows {} << 3 << QStringList { "a.mp3", "c.mp3", "d.mp3", "e.mp3" } << 2;
        QTest::newRow("current not taken")
            << Rows { 0, 2 } << 3 << QStringList { "a.mp3", "c.mp3" } << 0;
        QTest::newRow("current among selected")
            << Rows { 0, 1, 4 } << 4 << QStringList { "a.mp3", "e.mp3" } << 1;
    }

    void play()
    {
        QFETCH(Rows, selected);
        QFETCH(int, current);
        QFETCH(QStringList, musics);
        QFETCH(int, index);
        Fixture f({ "a.mp3", "!b.mp3", "c.mp3", "d.mp3", "e.mp3" });
        f.select(selected);
        f.table()->selectionModel()->setCurrentIndex(f.table()->model()->index(current, 1),
                                                     QItemSelectionModel::NoUpdate);
        f.w->onPlayMusic();
        QVERIFY(f.main.musicPlayer);
        QStringList got;
        for (const QString &m : f.main.musicPlayer->musics)
            got << QFileInfo(m).fileName();
        QCOMPARE(got, musics);
        QCOMPARE(QFileInfo(f.main.musicPlayer->currentMusic).fileName(), musics.at(index));
        f.main.musicPlayer->close();
    }

    void tableMenuForMissingRow()
    {
        Fixture f({ "a.mp3", "!b.mp3" });
        f.table()->setCurrentCell(1, 1);
        std::unique_ptr<QMenu> menu(f.w->buildTableMenu());
        QVERIFY(menu);
        QHash<QString, bool> enabled;
        for (QAction *a : menu->actions())
            enabled.insert(a->text(), a->isEnabled());
        for (const char *t : { "删除音乐文件", "音乐文件更名", "播放音乐", "音乐图片管理",
                               "音乐歌词管理", "ID3 修改" })
            QVERIFY2(!enabled.value(QString::fromUtf8(t), true), t);
        for (const char *t : { "列表中删除", "剪切音乐", "复制音乐", "粘贴音乐" })
            QVERIFY2(enabled.value(QString::fromUtf8(t), false), t);
        f.table()->setCurrentCell(0, 1);
        menu.reset(f.w->buildTableMenu());
        for (QAction *a : menu->actions()) {
            if (a->text() == QStringLiteral("ID3 修改"))
                QVERIFY(a->isEnabled());
        }
    }
    // ---- the double click, the tool windows and the keys ----

    void doubleClick_data()
    {
        QTest::addColumn<int>("dbAction");
        QTest::addColumn<int>("readInfo");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("icon column: cover manager") << 0 << 0 << 0 << "MusicImageManager";
        QTest::newRow("0: player") << 0 << 0 << 2 << "player";
        QTest::newRow("1: cover manager") << 1 << 0 << 4 << "MusicImageManager";
        QTest::newRow("2: lyrics manager") << 2 << 0 << 13 << "lyrics";
        QTest::newRow("3: tag tool") << 3 << 0 << 5 << "Id3Modifier";
        QTest::newRow("title with ReadInfo 0") << 0 << 0 << 7 << "player";
        QTest::newRow("title with ReadInfo 1 edits") << 0 << 1 << 7 << "edit";
        QTest::newRow("file name edits") << 3 << 0 << 1 << "edit";
    }

    void doubleClick()
    {
        QFETCH(int, dbAction);
        QFETCH(int, readInfo);
        QFETCH(int, column);
        QFETCH(QString, expected);
        Fixture f({ "a.mp3", "b.mp3" });
        DataBaseCorrelation::setSetting(Setting::DbAction, dbAction);
        DataBaseCorrelation::setSetting(Setting::ReadInfo, readInfo);
        f.w->addMusicToTable({ f.paths.at(1) }); // row 2, made under the new setting
        f.select({ 2 });
        f.table()->selectionModel()->setCurrentIndex(f.table()->model()->index(2, column),
                                                     QItemSelectionModel::NoUpdate);
        QString opened;
        Dialogs::handleNextDialog([&opened](QDialog *d) {
            opened = QString::fromLatin1(d->metaObject()->className());
            return 0;
        });
        emit f.table()->cellDoubleClicked(2, column);
        if (expected == QLatin1String("player")) {
            QVERIFY(f.main.musicPlayer);
            QCOMPARE(f.main.musicPlayer->musics, QStringList { f.paths.at(1) });
            f.main.musicPlayer->close();
        } else if (expected == QLatin1String("lyrics")) {
            const QList<MusicPlayer *> players = f.w->findChildren<MusicPlayer *>();
            QCOMPARE(players.size(), 1);
            QCOMPARE(players.first()->mode, 1);
            QCOMPARE(players.first()->musics, QStringList { f.paths.at(1) });
            QCOMPARE(players.first()->playMode, 0);
            QVERIFY(!f.main.musicPlayer);
            players.first()->close();
        } else if (expected == QLatin1String("edit")) {
            QVERIFY(f.table()->viewport()->findChild<QLineEdit *>());
            QVERIFY(!f.main.musicPlayer);
        } else {
            QCOMPARE(opened, expected);
        }
        if (expected != QLatin1String("MusicImageManager")
            && expected != QLatin1String("Id3Modifier"))
            QVERIFY(opened.isEmpty());
    }

    void lyricsManagerClosesWithTheEditor()
    {
        Fixture f({ "a.mp3" });
        f.w->openLyricsManager(0);
        const QList<MusicPlayer *> players = f.w->findChildren<MusicPlayer *>();
        QCOMPARE(players.size(), 1);
        players.first()->isSave = true; // lyrics edited, not written yet
        Dialogs::answer(QMessageBox::No);
        QPointer<PlaylistWindow> editor(f.w.release());
        editor->close();
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("question")),
                 QStringLiteral("保存歌词|当前歌词已修改，是否要保存写入音乐？"));
        QTRY_VERIFY(!editor);
    }

    void toolWindowsNeedARow_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("warning");
        QTest::newRow("cover") << 0 << "音乐图片管理|请先选择音乐！";
        QTest::newRow("lyrics") << 1 << "音乐歌词管理|请先选择音乐！";
        QTest::newRow("tag tool") << 2 << "修改音乐信息|请先选择音乐！";
        QTest::newRow("tag tool on a missing music")
            << 3 << "修改音乐信息|选中的音乐中存在1首错误音乐，请重新选择！";
    }

    void toolWindowsNeedARow()
    {
        QFETCH(int, tool);
        QFETCH(QString, warning);
        Fixture f({ "a.mp3", "!b.mp3" });
        if (tool == 3)
            f.select({ 0, 1 });
        if (tool == 0)
            f.w->openImageManager();
        else if (tool == 1)
            f.w->openLyricsManager();
        else
            f.w->openId3Tool();
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("warning")), warning);
        QCOMPARE(Dialogs::asked().size(), 1); // nothing opened
    }

    void coverSavedRefreshesTheRow()
    {
        QTemporaryDir made;
        QVERIFY(Fixtures::makeMusic(made.path(), QStringLiteral("mp3")));
        Fixture f({ "a.mp3" });
        QFile::remove(f.paths.at(0));
        QVERIFY(QFile::copy(made.filePath(QStringLiteral("mp3.mp3")), f.paths.at(0)));
        QFile::setPermissions(f.paths.at(0), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(f.table()->item(0, 0)->icon().isNull());
        Dialogs::handleNextDialog([](QDialog *d) {
            auto *m = qobject_cast<MusicImageManager *>(d);
            QImage image(40, 40, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            m->pictures = { musicInfo::bytes_to_Picture(png, 3, QStringLiteral("png")) };
            m->findChild<QLineEdit *>(QStringLiteral("lineEdit_title"))
                ->setText(QStringLiteral("Cover"));
            m->saveMusicPictures();
            return 1;
        });
        f.w->openImageManager(0);
        QVERIFY(!f.table()->item(0, 0)->icon().isNull());
        QCOMPARE(f.table()->item(0, 7)->text(), QStringLiteral("Cover"));
        QCOMPARE(f.table()->item(0, 4)->data(Qt::UserRole).toLongLong(),
                 QFileInfo(f.paths.at(0)).size());
    }

    void keys()
    {
        Fixture f({ "a.mp3", "b.mp3" });
        f.select({ 1 });
        QTest::keyClick(f.table(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(ClipboardCorrelation::getClipboardFiles(), QStringList { f.paths.at(1) });
        QTest::keyClick(f.table(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.table()->rowCount(), 3);
        f.select({ 0 });
        Dialogs::answer(QMessageBox::Yes);
        QTest::keyClick(f.w.get(), Qt::Key_Delete);
        QCOMPARE(names(f.table()), (QStringList { "b.mp3", "b.mp3" }));
    }

    // After a click on a row the table has the focus and takes every key for
    // itself; the editor's keys still reach the editor, the arrows still
    // move rows.
    void keysOnTheFocusedTable()
    {
        Fixture f({ "a.mp3", "b.mp3", "c.mp3" });
        f.w->resize(900, 500);
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        const QRect row1 = f.table()->visualRect(f.table()->model()->index(1, 2));
        QTest::mouseClick(f.table()->viewport(), Qt::LeftButton, {}, row1.center());
        QTRY_VERIFY(f.table()->hasFocus());
        QCOMPARE(f.w->getSelectedMusicRows(), (QList<int> { 1 }));

        QTest::keyClick(f.table(), Qt::Key_Down);
        QCOMPARE(names(f.table()), (QStringList { "a.mp3", "c.mp3", "b.mp3" }));

        // Delete asks first; No keeps the rows, Yes deletes the selected one.
        Dialogs::answer(QMessageBox::No);
        QTest::keyClick(f.table(), Qt::Key_Delete);
        QCOMPARE(Dialogs::asked().size(), 1);
        QCOMPARE(Dialogs::asked().at(0).kind, QStringLiteral("question"));
        QCOMPARE(f.table()->rowCount(), 3);
        Dialogs::answer(QMessageBox::Yes);
        QTest::keyClick(f.table(), Qt::Key_Delete);
        QCOMPARE(names(f.table()), (QStringList { "a.mp3", "c.mp3" }));

        // Control+S saves: a new playlist asks for its name, then is written.
        const QString target = f.env.file(QStringLiteral("keys.m3u"));
        Dialogs::answer(target);
        const int askedBefore = int(Dialogs::asked().size());
        QTest::keyClick(f.table(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(Dialogs::asked().size() > askedBefore);
        QCOMPARE(Dialogs::asked().at(askedBefore).kind, QStringLiteral("save"));
        QVERIFY(QFileInfo::exists(target));
        QStringList saved = PlaylistCorrelation::getMusicsListFromPlaylist(target, 1, 0).entries;
        for (QString &e : saved)
            e = QFileInfo(
                    QDir::fromNativeSeparators(e.replace(QLatin1Char('\\'), QLatin1Char('/'))))
                    .fileName();
        QCOMPARE(saved, (QStringList { "a.mp3", "c.mp3" }));
        QCOMPARE(Dialogs::pendingAnswers(), 0);
        QVERIFY(f.table()->hasFocus());
    }
};

QTEST_MAIN(TestEditorCommands)
#include "tst_editorcommands.moc"
