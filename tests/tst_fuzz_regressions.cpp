// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the fuzz targets in fuzz/ found faults with, kept so the faults stay
// fixed. Each row names the target that found it.
#include "lyricsmanager.h"
#include "testenv.h"

#include <QRegularExpression>
#include <QTest>

class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // fuzz_lrc: a time of 1e59 s made the seconds of the text overflow an
    // int (undefined behaviour), and large times came out with a wrong
    // seconds part because minutes * 60000 lost digits.
    void convertTimeOfHugeTimes_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("text"); // empty: any well-formed time
        QTest::newRow("fuzz_lrc 0888...")
            << QStringLiteral("0") + QString(75, QLatin1Char('8')) << QString();
        QTest::newRow("1e15 s") << QStringLiteral("1e15")
                                << QStringLiteral("16666666666666:40.000");
        QTest::newRow("1e12 s") << QStringLiteral("1e12") << QStringLiteral("16666666666:40.000");
        QTest::newRow("largest double") << QStringLiteral("1.7976931348623157e308") << QString();
        QTest::newRow("infinity") << QStringLiteral("inf") << QStringLiteral("00:00.000");
    }
    void convertTimeOfHugeTimes()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, text);
        const QString got = LyricsManager::convertTime(seconds);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{2,}:[0-5]\\d\\.\\d{3}$")).match(got).hasMatch(),
            qPrintable(got));
        if (!text.isEmpty())
            QCOMPARE(got, text);
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzz_regressions.moc"
