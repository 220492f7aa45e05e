// SPDX-License-Identifier: GPL-3.0-or-later
// The template manager: listing, the default offer, choosing with write-back,
// adding, deleting, moving, tags and closing.
#include "codemanager.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "testenv.h"
#include "wrentablewidget.h"
#include "wrentextbrowser.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

struct Fixture
{
    Fixture()
    {
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        main = std::make_unique<MainWindow>();
    }
    CodeManager *open()
    {
        CodeManager *m = CodeManager::open(main.get());
        table = m->findChild<WrenTableWidget *>(QStringLiteral("tableWidget"));
        editor = m->findChild<WrenTextBrowser *>(QStringLiteral("textBrowser_preview"));
        return m;
    }
    QString content(qint64 id) const
    {
        const SqlRows rows = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT content FROM format WHERE id = ?"), { id });
        return rows.isEmpty() ? QString() : rows.first().value(0).toString();
    }
    QStringList names() const
    {
        QStringList n;
        for (const SqlRow &r : DataBaseCorrelation::getDatabFromSQL(
                 QStringLiteral("SELECT name FROM format ORDER BY sort, id")))
            n << r.value(0).toString();
        return n;
    }
    void click(int row)
    {
        table->selectRow(row, true);
        emit table->cellClicked(row, 0);
    }
    void type(const QString &text)
    {
        QTextCursor c = editor->textCursor();
        c.movePosition(QTextCursor::End);
        editor->setTextCursor(c);
        editor->insertPlainText(text);
    }

    std::unique_ptr<MainWindow> main;
    WrenTableWidget *table = nullptr;
    WrenTextBrowser *editor = nullptr;
};

} // namespace

class TestCodeManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyTableOffersDefaults_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 7;
        QTest::newRow("no") << int(QMessageBox::No) << 0;
    }
    void emptyTableOffersDefaults()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        TestEnv env;
        Fixture f;
        Dialogs::answer(answer);
        CodeManager *m = f.open();
        QVERIFY(m);
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("播放列表模板"));
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("未发现存在任何播放列表模板，是否要添加默认模板？\n无相应模板将不能"
                                "正常生成歌单内容！！！"));
        QCOMPARE(f.table->rowCount(), rows);
        QCOMPARE(m->shownId(), rows ? 1 : -1);
        if (rows) {
            QCOMPARE(f.editor->toPlainText(), QStringLiteral("[!Path2]"));
            QCOMPARE(f.table->item(4, 0)->text(), QStringLiteral("m3u扩展版"));
        }
        // The frame carries the type title alone.
        QCOMPARE(f.main->subWindows.first().mdiSubWindow->windowTitle(),
                 QStringLiteral("【代码管理器】"));
    }

    // The list's columns fit their pane: no column runs past its right edge.
    void listColumnsFitThePane()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::insertDefaultTemplates();
        Fixture f;
        CodeManager *m = f.open();
        QVERIFY(m);
        f.main->resize(1000, 700);
        f.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
        QHeaderView *h = f.table->horizontalHeader();
        QTRY_VERIFY(h->length() <= f.table->viewport()->width());
        const QFontMetrics fm(f.table->font());
        for (int r = 0; r < f.table->rowCount(); ++r)
            QVERIFY(f.table->columnWidth(1) >= fm.horizontalAdvance(f.table->item(r, 1)->text()));
    }

    void shownTextRoundTrips()
    {
        // Showing a template and writing it back changes none of its bytes.
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        for (int row = 0; row < 7; ++row) {
            f.click(row);
            const qint64 id = m->shownId();
            QCOMPARE(f.editor->toPlainText(), f.content(id));
        }
    }

    void choosingWritesEditsIntoTheMovedTemplate()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        f.click(2); // pls, id 3
        QCOMPARE(m->shownId(), 3);
        const QString before = f.content(3);
        f.type(QStringLiteral("#edited"));
        QVERIFY(m->isModified);
        m->findChild<QToolButton *>(QStringLiteral("toolButton_up"))->click();
        QCOMPARE(f.names().value(1), QStringLiteral("默认pls模板"));
        f.click(2); // now the wpl template's row
        QCOMPARE(m->shownId(), 2);
        QCOMPARE(f.content(3), before + QStringLiteral("#edited"));
        QVERIFY(!f.content(2).contains(QStringLiteral("#edited")));
        // Clicking the shown row again does nothing.
        f.type(QStringLiteral("x"));
        f.click(2);
        QVERIFY(m->isModified);
    }

    void movesRenumberSort()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        f.table->selectRow(5, true);
        m->findChild<QToolButton *>(QStringLiteral("toolButton_top"))->click();
        const SqlRows rows = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT id, sort FROM format ORDER BY sort"));
        QCOMPARE(rows.first().value(0).toInt(), 6);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).value(1).toInt(), i);
        QCOMPARE(f.main->statusBar()->currentMessage(), QStringLiteral("已将当前模板置前"));
    }

    void newTwiceWarnsTheSecondTime()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        m->newTemplate();
        QCOMPARE(f.table->rowCount(), 8);
        QCOMPARE(f.editor->toPlainText(), QStringLiteral("请修改模板内容"));
        QCOMPARE(f.main->statusBar()->currentMessage(),
                 QStringLiteral("已添加新的模块，请修改相应内容！"));
        const SqlRows added = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT extension, describe, sort FROM format WHERE name = ?"),
            { QStringLiteral("请更名") });
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().value(2).toInt(), 7);
        m->newTemplate();
        QCOMPARE(f.table->rowCount(), 8);
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("添加新模板"));
    }

    void renamingChecksDuplicates()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        f.open();
        f.table->item(1, 0)->setText(QStringLiteral("默认m3u模板"));
        QCOMPARE(Dialogs::asked().last().title, QStringLiteral("名称重复"));
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("“默认m3u模板”名称已被使用，请换其他名称尝试！"));
        QCOMPARE(f.names().value(1), QStringLiteral("默认wpl模板"));
        f.table->item(1, 0)->setText(QStringLiteral("Rock'n'Roll \"wpl\""));
        f.table->item(1, 2)->setText(QStringLiteral("it's'); DROP TABLE format; --"));
        QCOMPARE(f.names().value(1), QStringLiteral("Rock'n'Roll \"wpl\""));
        const SqlRows d = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT describe FROM format WHERE id = 2"));
        QCOMPARE(d.first().value(0).toString(), QStringLiteral("it's'); DROP TABLE format; --"));
    }

    void quotedPlaylistWithApostrophe()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        const QString wpl
            = env.writeFile(QStringLiteral("Rock'n'Roll.wpl"),
                            "<?wpl "
                            "version=\"1.0\"?>\r\n<smil>\r\n<head><title>Rock'n'Roll</title></"
                            "head>\r\n<body>\r\n<seq>\r\n"
                            "<media src=\"a.mp3\"/>\r\n</seq>\r\n</body>\r\n</smil>\r\n");
        Dialogs::answer(wpl);
        m->quoteTemplate();
        QCOMPARE(f.table->rowCount(), 8);
        QCOMPARE(f.table->item(7, 0)->text(), QStringLiteral("Rock'n'Roll"));
        QCOMPARE(f.table->item(7, 1)->text(), QStringLiteral("wpl"));
        QCOMPARE(f.table->item(7, 2)->text(), QStringLiteral("引用歌单:Rock'n'Roll.wpl"));
        QVERIFY(f.content(m->shownId()).contains(QStringLiteral("{{---")));
        QCOMPARE(f.main->statusBar()->currentMessage(),
                 QStringLiteral("已将“Rock'n'Roll.wpl”播放列表内容引用到模板，请修改名称和描述！"));
        Dialogs::answer(QString()); // cancelled
        m->quoteTemplate();
        QCOMPARE(f.table->rowCount(), 8);
    }

    void deleting()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        f.table->selectRow(6, true);
        f.click(6);
        Dialogs::answer(QMessageBox::No);
        m->deleteTemplate();
        QCOMPARE(f.table->rowCount(), 7);
        QCOMPARE(Dialogs::asked().last().text,
                 QStringLiteral("是否确定要删除当前“获取音乐信息到表格”模板？"));
        // Deleting the last row shows the one before it.
        Dialogs::answer(QMessageBox::Yes);
        m->deleteTemplate();
        QCOMPARE(f.table->rowCount(), 6);
        QCOMPARE(m->shownId(), 6);
        QCOMPARE(f.main->statusBar()->currentMessage(),
                 QStringLiteral("删除“获取音乐信息到表格”模块成功！"));
        QCOMPARE(DataBaseCorrelation::getDatabFromSQL(
                     QStringLiteral("SELECT id FROM format WHERE id = 7"))
                     .size(),
                 0);
        // Deleting the only template empties the editor.
        DataBaseCorrelation::setDatabFromSQL(QStringLiteral("DELETE FROM format WHERE id > 1"));
        m->refreshTemplates();
        QCOMPARE(f.table->rowCount(), 1);
        f.table->selectRow(0, true);
        Dialogs::answer(QMessageBox::Yes);
        m->deleteTemplate();
        QCOMPARE(f.table->rowCount(), 0);
        QCOMPARE(m->shownId(), -1);
        QVERIFY(f.editor->toPlainText().isEmpty());
    }

    void insertTagAtCursor()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        auto *tags = m->findChild<QComboBox *>(QStringLiteral("comboBox_tag"));
        QCOMPARE(tags->count(), 12);
        QCOMPARE(tags->itemText(3), QStringLiteral(" 相对路径: [!Path2]"));
        tags->setCurrentIndex(4);
        QTextCursor c = f.editor->textCursor();
        c.setPosition(2);
        f.editor->setTextCursor(c);
        m->findChild<QPushButton *>(QStringLiteral("pushButton_insertTag"))->click();
        QCOMPARE(f.editor->toPlainText(), QStringLiteral("[![!Title]Path2]"));
        QVERIFY(m->isModified);
    }

    void closingAndReloadingKeepEdits()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        f.type(QStringLiteral("\n#reload"));
        m->refreshTemplates();
        QCOMPARE(f.content(1), QStringLiteral("[!Path2]\n#reload"));
        QCOMPARE(f.editor->toPlainText(), QStringLiteral("[!Path2]\n#reload"));
        f.type(QStringLiteral("\n#close"));
        QVERIFY(m->close());
        QCOMPARE(f.content(1), QStringLiteral("[!Path2]\n#reload\n#close"));
        QVERIFY(f.main->subWindows.isEmpty());
    }

    void hidingTheList()
    {
        TestEnv env;
        Fixture f;
        DataBaseCorrelation::insertDefaultTemplates();
        CodeManager *m = f.open();
        f.main->show();
        auto *splitter = m->findChild<QSplitter *>(QStringLiteral("splitter"));
        QTRY_VERIFY(splitter->sizes().value(0) > 10);
        m->hiddenLeftPanel();
        QCOMPARE(splitter->sizes().value(0), 0);
        m->hiddenLeftPanel();
        QVERIFY(splitter->sizes().value(0) > 10);
    }
};

QTEST_MAIN(TestCodeManager)
#include "tst_codemanager.moc"
