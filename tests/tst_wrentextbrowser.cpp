// SPDX-License-Identifier: GPL-3.0-or-later
// The template view: highlighting, the loop shading, lossless plain text and
// re-highlighting after edits.
#include "databaseconstant.h"
#include "formloader.h"
#include "testenv.h"
#include "wrentextbrowser.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QString font(const QString &color, const QString &text)
{
    return QStringLiteral("<font size=\"4\" color=\"%1\"><strong>%2</strong></font>")
        .arg(color, text);
}

QString shaded(const QString &html)
{
    return QStringLiteral("<span style=\"background-color: #AAFFAA\">") + html
        + QStringLiteral("</span>");
}

} // namespace

class TestWrenTextBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void highlighting_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("html");
        const QString lp = QStringLiteral("#FF8800");
        QTest::newRow("unknown tag is plain")
            << QStringLiteral("[!Foo] [!Lp]") << QStringLiteral("[!Foo] [!Lp]");
        QTest::newRow("both artist spellings purple")
            << QStringLiteral("[!Atrist][!Artist]")
            << font(QStringLiteral("purple"), QStringLiteral("[!Atrist]"))
                + font(QStringLiteral("purple"), QStringLiteral("[!Artist]"));
        QTest::newRow("no markers, no shading")
            << QStringLiteral("[!Path2]\n[!Lenght]")
            << font(QStringLiteral("red"), QStringLiteral("[!Path2]")) + QStringLiteral("<br/>\n")
                + font(QStringLiteral("#007700"), QStringLiteral("[!Lenght]"));
        QTest::newRow("only the first block shaded")
            << QStringLiteral("{{---[!Index]---}}{{---x---}}")
            << shaded(font(lp, QStringLiteral("{{---"))
                      + font(QStringLiteral("#00AA00"), QStringLiteral("[!Index]"))
                      + font(lp, QStringLiteral("---}}")))
                + font(lp, QStringLiteral("{{---")) + QStringLiteral("x")
                + font(lp, QStringLiteral("---}}"));
        QTest::newRow("shading starts at the first font of the marker's line")
            << QStringLiteral("a\n[!Count] {{---\n---}}b")
            << QStringLiteral("a<br/>\n")
                + shaded(font(QStringLiteral("orange"), QStringLiteral("[!Count]"))
                         + QStringLiteral("&nbsp;") + font(lp, QStringLiteral("{{---"))
                         + QStringLiteral("<br/>\n") + font(lp, QStringLiteral("---}}")))
                + QStringLiteral("b");
        QTest::newRow("end before start: no shading")
            << QStringLiteral("---}}{{---")
            << font(lp, QStringLiteral("---}}")) + font(lp, QStringLiteral("{{---"));
        QTest::newRow("html characters escaped")
            << QStringLiteral("<a>&amp;") << QStringLiteral("&lt;a&gt;&amp;amp;");
        QTest::newRow("unclosed bracket") << QStringLiteral("[!Title") << QStringLiteral("[!Title");
    }
    void highlighting()
    {
        QFETCH(QString, content);
        QFETCH(QString, html);
        QCOMPARE(WrenTextBrowser::highlightHtml(content), html);
    }

    // Highlighting must never change the template: owners save the plain
    // text of the view.
    void plainTextSurvives_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("space runs") << QStringLiteral("a b  c   d    e");
        QTest::newRow("leading spaces") << QStringLiteral(" one\n  two\n   three");
        QTest::newRow("trailing spaces") << QStringLiteral("end \nx  \n");
        QTest::newRow("spaces around tags") << QStringLiteral("[!Title] - [!Artist]  [!Album] ");
        QTest::newRow("tabs") << QStringLiteral("[!Index]\t[!Path]\t\t[!Title]\n\tx");
        QTest::newRow("entities") << QStringLiteral("Rock &amp; Roll &lt; <b> &nbsp;");
        QTest::newRow("empty lines") << QStringLiteral("\n\na\n\n");
        QTest::newRow("chinese") << QStringLiteral("音乐总数：[!Count]\n{{---歌名=[!Title]---}}");
        for (const DataBaseConstant::TemplateRow &row : DataBaseConstant::defaultTemplates())
            QTest::newRow(qPrintable(QStringLiteral("default ") + row.name)) << row.content;
    }
    void plainTextSurvives()
    {
        QFETCH(QString, content);
        WrenTextBrowser view;
        view.setContent(content);
        QCOMPARE(view.toPlainText(), content);
        QVERIFY(!view.modified());
    }

    void rehighlightsOnLeaveOnlyWhenChanged()
    {
        WrenTextBrowser view;
        QVERIFY(view.modified()); // a fresh view counts as modified
        view.setContent(QStringLiteral("[!Path2]"));
        QVERIFY(!view.modified());

        QTextCursor cursor = view.textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" [!Title]"));
        view.setTextCursor(cursor);
        QVERIFY(view.modified());
        QVERIFY(!view.toHtml().contains(QStringLiteral("#0000ff")));

        QSignalSpy changes(&view, &QTextEdit::textChanged);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
        QVERIFY(!view.modified());
        QVERIFY(changes.count() > 0);
        QVERIFY(view.toHtml().contains(QStringLiteral("#0000ff"))); // the new tag is blue now
        QCOMPARE(view.toPlainText(), QStringLiteral("[!Path2] [!Title]"));

        changes.clear();
        QApplication::sendEvent(&view, &leave);
        QCOMPARE(changes.count(), 0);
    }

    // A loop block typed by the user is shaded at the next re-highlighting,
    // not only when the template is loaded again.
    void typedLoopBlockIsShaded_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("typed"); // lines typed after the start
        QTest::newRow("after plain text")
            << "#EXTM3U" << QStringList { "{{---", "[!Path]", "---}}" };
        QTest::newRow("after a tag") << "[!Count]" << QStringList { "{{---[!Path]---}}" };
        QTest::newRow("into an empty view")
            << QString() << QStringList { "{{---", "[!Path2]", "---}}" };
    }
    void typedLoopBlockIsShaded()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, typed);
        WrenTextBrowser view;
        view.setContent(start);
        view.show();
        view.setFocus();
        view.moveCursor(QTextCursor::End);
        for (const QString &line : typed) {
            if (!view.toPlainText().isEmpty())
                QTest::keyClick(&view, Qt::Key_Return);
            QTest::keyClicks(&view, line);
        }
        const QString plain = view.toPlainText();
        // At once: no focus change or mouse leave needed.
        QTRY_VERIFY2(view.toHtml().contains(QStringLiteral("background-color:#aaffaa")),
                     qPrintable(view.toHtml()));
        QCOMPARE(view.toPlainText(), plain);
        // Typing goes on where it was.
        QTest::keyClicks(&view, QStringLiteral("x"));
        QCOMPARE(view.toPlainText(), plain + QLatin1Char('x'));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
        QVERIFY(view.toHtml().contains(QStringLiteral("background-color:#aaffaa")));
    }

    void switchesAreHonoured_data()
    {
        QTest::addColumn<bool>("focusOut");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("useFocusEvent");
        QTest::addColumn<bool>("rehighlighted");
        QTest::newRow("focus out on") << true << true << true << true;
        QTest::newRow("focus out off") << false << true << true << false;
        QTest::newRow("leave off") << true << false << false << false;
    }
    void switchesAreHonoured()
    {
        QFETCH(bool, focusOut);
        QFETCH(bool, leave);
        QFETCH(bool, useFocusEvent);
        QFETCH(bool, rehighlighted);
        WrenTextBrowser view;
        view.setUpdateFocusout(focusOut);
        view.setUpdateLeave(leave);
        view.setContent(QString());
        view.insertPlainText(QStringLiteral("[!Count]"));
        QVERIFY(view.modified());
        if (useFocusEvent) {
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(&view, &out);
        } else {
            QEvent ev(QEvent::Leave);
            QApplication::sendEvent(&view, &ev);
        }
        QCOMPARE(!view.modified(), rehighlighted);
        QCOMPARE(view.toHtml().contains(QStringLiteral("#ffa500")), rehighlighted); // orange
    }

    void promotedInForms()
    {
        TestEnv env;
        registerTextBrowser();
        const QString ui = env.writeFile(
            QStringLiteral("t.ui"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>W</class>"
            "<widget class=\"QWidget\" name=\"W\"><widget class=\"WrenTextBrowser\" "
            "name=\"textBrowser_template\"/>"
            "</widget><customwidgets><customwidget><class>WrenTextBrowser</"
            "class><extends>QTextBrowser</extends>"
            "<header>wrentextbrowser.h</header></customwidget></customwidgets></ui>");
        QString error;
        std::unique_ptr<QWidget> w(FormLoader::loadFile(ui, nullptr, &error));
        QVERIFY2(w, qPrintable(error));
        auto *view = w->findChild<WrenTextBrowser *>(QStringLiteral("textBrowser_template"));
        QVERIFY(view);
        QVERIFY(!view->isReadOnly());
    }
};

QTEST_MAIN(TestWrenTextBrowser)
#include "tst_wrentextbrowser.moc"
