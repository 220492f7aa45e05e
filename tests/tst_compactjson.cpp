// SPDX-License-Identifier: GPL-3.0-or-later
// CompactJson writes exactly what QJsonDocument writes for the same values:
// every ASCII character, text beyond the BMP, lone surrogates, and doubles
// of every kind that tags and lengths give.
#include "compactjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// What Qt writes for the one value, without the array's brackets.
QByteArray qtJson(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

class TestCompactJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strings_data()
    {
        QTest::addColumn<QString>("text");
        QString ascii;
        for (char16_t u = 0; u < 0x80; ++u)
            ascii += QChar(u);
        QTest::newRow("every ASCII character") << ascii;
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b\\c\\\"d/e");
        QTest::newRow("Chinese") << QStringLiteral("周杰伦 晴天 Sunny");
        QTest::newRow("two-byte UTF-8") << QStringLiteral("Ærø café ß ÿ ǿ");
        QTest::newRow("beyond the BMP") << QStringLiteral("𝄞 😀 𠀀");
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c");
        QTest::newRow("BOM and non-characters") << QStringLiteral("\uFEFF\uFFFE\uFFFF\uE000");
        QTest::newRow("lone high surrogate") << (QStringLiteral("a") + QChar(0xD834) + u'b');
        QTest::newRow("lone low surrogate") << (QStringLiteral("a") + QChar(0xDD1E) + u'b');
        QTest::newRow("high surrogate at the end") << (QStringLiteral("x") + QChar(0xD834));
        QTest::newRow("two high surrogates then a low one")
            << (QString(QChar(0xD834)) + QChar(0xD834) + QChar(0xDD1E));
        QTest::newRow("DEL and C1 controls") << QStringLiteral("\u007f\u0080\u009f");
    }

    void strings()
    {
        QFETCH(QString, text);
        QByteArray ours;
        CompactJson::appendString(ours, text);
        QCOMPARE(ours, qtJson(text));
        // Keys are written the same way.
        QJsonObject o;
        o.insert(text, 1);
        QByteArray key;
        key += '{';
        CompactJson::appendString(key, text);
        key += ":1}";
        QCOMPARE(key, QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    void doubles_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("whole") << 3.0;
        QTest::newRow("a length") << 0.5224489795918367;
        QTest::newRow("milliseconds") << 215.373;
        QTest::newRow("tiny") << 1e-7;
        QTest::newRow("large whole") << 1e21;
        QTest::newRow("beyond 2^53") << 9007199254740994.0;
        QTest::newRow("2^63") << 9223372036854775808.0;
        QTest::newRow("negative") << -12.25;
        QTest::newRow("smallest denormal") << std::numeric_limits<double>::denorm_min();
        QTest::newRow("largest") << std::numeric_limits<double>::max();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    }

    void doubles()
    {
        QFETCH(double, value);
        QByteArray ours;
        CompactJson::appendDouble(ours, value);
        QCOMPARE(ours, qtJson(value));
    }

    void integers_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("picture type") << qint64(3);
        QTest::newRow("picture bytes") << qint64(123456789);
        QTest::newRow("negative") << qint64(-42);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    }

    void integers()
    {
        QFETCH(qint64, value);
        QByteArray ours;
        CompactJson::appendInteger(ours, value);
        QCOMPARE(ours, qtJson(value));
    }
};

QTEST_GUILESS_MAIN(TestCompactJson)
#include "tst_compactjson.moc"
