// SPDX-License-Identifier: GPL-3.0-or-later
// The lyrics bar (line location, timing, colours, pause), the marquee label
// and the click-to-position slider, offscreen.
#include "charbycharlyricsdisplay.h"
#include "databasecorrelation.h"
#include "formloader.h"
#include "lyricswidgets.h"
#include "testenv.h"
#include "wrenlabel.h"
#include "wrenslider.h"

#include <QGraphicsTextItem>
#include <QtTest>

#include <memory>

namespace {

QList<LyricsRow> rowsAt(const QList<double> &times)
{
    QList<LyricsRow> rows;
    for (int i = 0; i < times.size(); ++i)
        rows << LyricsRow { { times.at(i) }, QStringLiteral("row %1").arg(i + 1) };
    return rows;
}

// Colour of every character of one line: s sung, w to come, . static.
QString colours(const CharByCharLyricsDisplay &bar, int line)
{
    QString out;
    for (const auto &c : bar.charItems()) {
        if (c.line != line)
            continue;
        const QColor col = c.item->defaultTextColor();
        out += col == bar.sungColor()  ? QLatin1Char('s')
            : col == bar.willColor()   ? QLatin1Char('w')
            : col == bar.staticColor() ? QLatin1Char('.')
                                       : QLatin1Char('?');
    }
    return out;
}

} // namespace

class TestLyricsWidgets : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        DataBaseCorrelation::createTables();
    }
    void cleanup() { m_env.reset(); }

    void coloursComeFromTheSettings()
    {
        DataBaseCorrelation::setSetting(Setting::LyricsSong, QStringLiteral("#00ff00"));
        DataBaseCorrelation::setSetting(Setting::LyricsBg, QStringLiteral("#123456"));
        CharByCharLyricsDisplay bar;
        QCOMPARE(bar.sungColor(), QColor(QStringLiteral("#00ff00")));
        QCOMPARE(bar.willColor(), QColor(QStringLiteral("#FFFFAA")));
        QCOMPARE(bar.staticColor(), QColor(QStringLiteral("#AAAAAA")));
        QCOMPARE(bar.styleSheet(), QStringLiteral("background-color: #123456;"));
        bar.setForegColor(std::nullopt, QStringLiteral("blue"));
        QCOMPARE(bar.sungColor(), QColor(QStringLiteral("#00ff00")));
        QCOMPARE(bar.willColor(), QColor(Qt::blue));
    }

    void changeLyrics_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("length");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("result");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("charIndex");
        const QList<double> three { 10, 20, 30 };
        // "row 1" has 5 characters: 10 s give 2000 ms per character.
        QTest::newRow("inside the first interval")
            << three << 15.0 << 40.0 << QStringList { "", "row 1", "row 2" } << 5.0 << 2000 << 2;
        QTest::newRow("inside the second interval")
            << three << 25.0 << 40.0 << QStringList { "row 1", "row 2", "row 3" } << 5.0 << 2000
            << 2;
        QTest::newRow("after the last row")
            << three << 35.0 << 40.0 << QStringList { "row 2", "row 3", "" } << 5.0 << 2000 << 2;
        QTest::newRow("before the first row")
            << three << 5.0 << 40.0 << QStringList { "", "row 1", "row 2" } << 15.0 << 2000 << -2;
        QTest::newRow("at a row's time: the interval that ends there")
            << three << 20.0 << 40.0 << QStringList { "", "row 1", "row 2" } << 0.0 << 2000 << 5;
        QTest::newRow("one row") << QList<double> { 10 } << 5.0 << 40.0
                                 << QStringList { "", "row 1", "" } << 35.0 << 6000 << -1;
    }
    void changeLyrics()
    {
        QFETCH(QList<double>, times);
        QFETCH(double, position);
        QFETCH(double, length);
        QFETCH(QStringList, lines);
        QFETCH(double, result);
        QFETCH(int, interval);
        QFETCH(int, charIndex);
        CharByCharLyricsDisplay bar;
        QCOMPARE(bar.changeLyrics(rowsAt(times), position, length), result);
        QCOMPARE(bar.shownLines(), lines);
        QCOMPARE(bar.currentLine(), 1);
        QCOMPARE(bar.interval(), interval);
        QCOMPARE(bar.currentCharIndex(), charIndex);
        QVERIFY(bar.isTimerActive());
    }

    void noRowsDrawNothing()
    {
        CharByCharLyricsDisplay bar;
        QCOMPARE(bar.changeLyrics({}, 3.0, 40.0), 0.0);
        QVERIFY(bar.charItems().isEmpty());
        QVERIFY(!bar.isTimerActive());
    }

    void equalTimesShowStillLines()
    {
        CharByCharLyricsDisplay bar;
        QVERIFY(bar.changeLyrics(rowsAt({ 10, 10, 30 }), 10.0, 40.0) <= 0);
        QCOMPARE(bar.currentLine(), -1);
        QCOMPARE(colours(bar, 0) + colours(bar, 1) + colours(bar, 2),
                 QStringLiteral("..........")); // row 1, row 2
        QVERIFY(!bar.isTimerActive());
    }

    void halfwayIndexGoesToEven()
    {
        CharByCharLyricsDisplay bar;
        // 5 characters over 10 s from 5 s: index 2.5 becomes 2, three sung.
        bar.displayLyrics(
            { QStringLiteral("prev"), QStringLiteral("abcde"), QStringLiteral("next") }, 10000,
            5000);
        QCOMPARE(bar.interval(), 2000);
        QCOMPARE(bar.currentCharIndex(), 2);
        QCOMPARE(colours(bar, 1), QStringLiteral("sssww"));
        QCOMPARE(colours(bar, 0), QStringLiteral("...."));
        QCOMPARE(colours(bar, 2), QStringLiteral("...."));
    }

    void charactersAreLaidOutInLines()
    {
        CharByCharLyricsDisplay bar;
        bar.displayLyrics({ QStringLiteral("ab"), QStringLiteral("晴天"), QString() }, 0);
        QCOMPARE(bar.charItems().size(), 4);
        QCOMPARE(bar.scene()->sceneRect(), QRectF(0, 0, 1000, 150));
        const auto &items = bar.charItems();
        QCOMPARE(items.at(0).item->pos(), QPointF(20, 0));
        QCOMPARE(items.at(1).item->pos().x(), 20 + items.at(0).item->boundingRect().width() - 5);
        QCOMPARE(items.at(2).item->pos(), QPointF(20, 50));
        QCOMPARE(items.at(2).line, 1);
        QCOMPARE(items.at(3).index, 1);
    }

    void emptyCurrentLineIsHighlightedPoints()
    {
        CharByCharLyricsDisplay bar;
        bar.displayLyrics({ QString(), QString(), QString() }, 600, 0);
        QCOMPARE(bar.shownLines().at(1), QStringLiteral("......"));
        QCOMPARE(bar.interval(), 100);
        QTRY_COMPARE_WITH_TIMEOUT(bar.currentCharIndex(), 5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isTimerActive(), 10000);
        QCOMPARE(colours(bar, 1), QStringLiteral("ssssss"));
    }

    void plainLyricsStandStill()
    {
        CharByCharLyricsDisplay bar;
        bar.displayLyrics({ QStringLiteral("纯文本"), QString(), QString() }, 0);
        QCOMPARE(bar.currentLine(), -1);
        QCOMPARE(bar.shownLines(), QStringList({ "纯文本", "", "" }));
        QCOMPARE(colours(bar, 0), QStringLiteral("..."));
        QVERIFY(!bar.isTimerActive());
    }

    void tinyIntervalStaysPositive()
    {
        CharByCharLyricsDisplay bar;
        bar.displayLyrics({ QString(), QStringLiteral("abcdefghij"), QString() }, 3, 0);
        QCOMPARE(bar.interval(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isTimerActive(), 10000);
        QCOMPARE(bar.currentCharIndex(), 9);
    }

    void pauseKeepsTheSavedState()
    {
        CharByCharLyricsDisplay bar;
        bar.displayLyrics({ QString(), QStringLiteral("abcdefghij"), QStringLiteral("next") },
                          100000, 30000);
        QCOMPARE(bar.currentCharIndex(), 3);
        bar.pause();
        QVERIFY(bar.isPaused());
        QVERIFY(!bar.isTimerActive());
        // A redraw with other lines while paused shows the saved position.
        bar.displayLyrics({ QStringLiteral("x"), QStringLiteral("klmnopqrst"), QString() }, 100000,
                          80000);
        QCOMPARE(bar.currentLine(), 1);
        QCOMPARE(bar.currentCharIndex(), 3);
        QCOMPARE(colours(bar, 1), QStringLiteral("sssswwwwww"));
        bar.resume();
        QVERIFY(!bar.isPaused());
        QVERIFY(bar.isTimerActive());
        QCOMPARE(bar.shownLines().at(1), QStringLiteral("klmnopqrst"));
        QCOMPARE(colours(bar, 1), QStringLiteral("sssswwwwww"));
    }

    void tickerDoesNothingWhilePaused()
    {
        CharByCharLyricsDisplay bar;
        bar.displayLyrics({ QString(), QStringLiteral("abc"), QString() }, 150, 0);
        bar.set_isPaused(true);
        // A tick while paused must not move the index.
        QVERIFY(QMetaObject::invokeMethod(&bar, "highlight_next_char"));
        QCOMPARE(bar.currentCharIndex(), 0);
        bar.set_isPaused(false);
        QTRY_COMPARE_WITH_TIMEOUT(bar.currentCharIndex(), 2, 10000);
    }

    void marqueeOnlyForTextThatDoesNotFit()
    {
        WrenLabel label;
        label.resize(400, 30);
        // Hidden widgets get their resize events only when shown.
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        label.setText(QStringLiteral("short"));
        QVERIFY(!label.isScrolling());
        QCOMPARE(label.text(), QStringLiteral("short"));

        const QString longText = QStringLiteral(
            "一首很长很长很长很长很长很长很长很长很长很长很长很长很长的歌名 - 歌手");
        label.resize(label.fontMetrics().horizontalAdvance(longText) / 2, 30);
        label.setText(longText);
        QVERIFY(label.isScrolling());
        QCOMPARE(label.text(), longText + WrenLabel::STR_SEPARATOR);
        QTRY_COMPARE_WITH_TIMEOUT(
            label.text(), longText.mid(2) + WrenLabel::STR_SEPARATOR + longText.left(2), 10000);

        // Resizing does not lengthen the text; widening stops the scrolling.
        for (int w = 50; w < 150; w += 10)
            label.resize(w, 30);
        QCOMPARE(label.text().size(), longText.size() + WrenLabel::STR_SEPARATOR.size());
        label.resize(label.fontMetrics().horizontalAdvance(label.text()) + 50, 30);
        QVERIFY(!label.isScrolling());

        label.setText(QStringLiteral("fits again"));
        QVERIFY(!label.isScrolling());
    }

    void sliderJumpsToTheClick_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<int>("atPress");
        QTest::addColumn<int>("atDrag");
        QTest::newRow("horizontal, dragged past the end")
            << int(Qt::Horizontal) << QPoint(50, 10) << QPoint(260, 10) << 250 << 1000;
        QTest::newRow("horizontal, dragged before the start")
            << int(Qt::Horizontal) << QPoint(199, 10) << QPoint(-40, 10) << 995 << 0;
        QTest::newRow("vertical counts from the bottom")
            << int(Qt::Vertical) << QPoint(10, 50) << QPoint(10, 150) << 750 << 250;
    }
    void sliderJumpsToTheClick()
    {
        QFETCH(int, orientation);
        QFETCH(QPoint, press);
        QFETCH(QPoint, drag);
        QFETCH(int, atPress);
        QFETCH(int, atDrag);
        WrenSlider slider { Qt::Orientation(orientation) };
        slider.setRange(0, 1000);
        slider.resize(orientation == Qt::Horizontal ? QSize(200, 20) : QSize(20, 200));
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QList<int> told;
        slider.setProgressFunc([&](int v) { told << v; });
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, press);
        QCOMPARE(told.value(0, -1), atPress);
        QMouseEvent move(QEvent::MouseMove, QPointF(drag), slider.mapToGlobal(QPointF(drag)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
        QCOMPARE(told.value(1, -1), atDrag);
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, drag);
    }

    void formsCreateThePromotedWidgets()
    {
        registerLyricsWidgets();
        const QString longTitle
            = QStringLiteral("A title far too long for a label that is only forty pixels wide");
        const QByteArray ui
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\"><class>Form</class>"
              "<widget class=\"QWidget\" name=\"Form\"><property "
              "name=\"geometry\"><rect><x>0</x><y>0</y>"
              "<width>400</width><height>300</height></rect></property>"
              "<widget class=\"CharByCharLyricsDisplay\" name=\"graphicsView_lyrics\"/>"
              "<widget class=\"WrenSlider\" name=\"horizontalSlider_progress\">"
              "<property name=\"orientation\"><enum>Qt::Horizontal</enum></property></widget>"
              "<widget class=\"WrenLabel\" name=\"label_title\"><property "
              "name=\"geometry\"><rect><x>0</x>"
              "<y>0</y><width>40</width><height>20</height></rect></property>"
              "<property name=\"text\"><string>"
            + longTitle.toUtf8()
            + "</string></property></widget>"
              "</widget><customwidgets>"
              "<customwidget><class>CharByCharLyricsDisplay</class><extends>QGraphicsView</"
              "extends><header>resour.lyricsDisplayBar</header></customwidget>"
              "<customwidget><class>WrenSlider</class><extends>QSlider</"
              "extends><header>resour.wrenSlider</header></customwidget>"
              "<customwidget><class>WrenLabel</class><extends>QLabel</"
              "extends><header>resour.wrenLabel</header></customwidget>"
              "</customwidgets><resources/><connections/></ui>\n";
        const QString path = m_env->writeFile(QStringLiteral("promoted.ui"), ui);
        QString error;
        std::unique_ptr<QWidget> form(FormLoader::loadFile(path, nullptr, &error));
        QVERIFY2(form, qPrintable(error));
        QVERIFY(form->findChild<CharByCharLyricsDisplay *>(QStringLiteral("graphicsView_lyrics")));
        QVERIFY(form->findChild<WrenSlider *>(QStringLiteral("horizontalSlider_progress")));
        auto *label = form->findChild<WrenLabel *>(QStringLiteral("label_title"));
        QVERIFY(label);
        // The form's text went through the marquee check.
        QTRY_VERIFY_WITH_TIMEOUT(label->isScrolling(), 10000);
        QVERIFY(label->text().contains(WrenLabel::STR_SEPARATOR));
    }
};

QTEST_MAIN(TestLyricsWidgets)
#include "tst_lyricswidgets.moc"
