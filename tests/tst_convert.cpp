// SPDX-License-Identifier: GPL-3.0-or-later
// Full-width forms, sentence capitals, Chinese and Roman numerals, and the
// `text` commands of cantorel-cli.
#include "convertcorrelation.h"
#include "testenv.h"

#include <QtTest>

class TestConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widthForms_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("b2q all printable")
            << "b2q" << QStringLiteral("A b~1") << QStringLiteral("Ａ\u3000ｂ～１");
        QTest::newRow("b2q leaves others")
            << "b2q" << QStringLiteral("中\t文é") << QStringLiteral("中\t文é");
        QTest::newRow("q2b inverse")
            << "q2b" << QStringLiteral("Ａ\u3000ｂ～１") << QStringLiteral("A b~1");
        QTest::newRow("q2b keeps ideographic comma")
            << "q2b" << QStringLiteral("，、。") << QStringLiteral(",、。");
        QTest::newRow("letters only")
            << "letters" << QStringLiteral("Hi 5 you!") << QStringLiteral("Ｈｉ 5 ｙｏｕ!");
        QTest::newRow("digits only")
            << "digits" << QStringLiteral("Track 12: a") << QStringLiteral("Track １２: a");
        QTest::newRow("part") << "part:[aeiou]+" << QStringLiteral("beautiful day")
                              << QStringLiteral("bｅａｕtｉfｕl dａy");
        QTest::newRow("part with empty matches")
            << "part:x*" << QStringLiteral("axb") << QStringLiteral("aｘb");
        QTest::newRow("punctuation") << "punct" << QStringLiteral("Hi, you... ok--(1+1)?")
                                     << QStringLiteral("Hi， you… ok——（1＋1）？");
        QTest::newRow("all 28 punctuation characters")
            << "punct" << QStringLiteral("-,.?~!@#$%&*()_+{}[]:;\"'\\/<>")
            << QStringLiteral("－，．？～！＠＃＄％＆＊（）＿＋｛｝［］：；＂＇＼／＜＞");
        QTest::newRow("punctuation keeps the rest")
            << "punct" << QStringLiteral("a=b^c|d `e`") << QStringLiteral("a=b^c|d `e`");
        QTest::newRow("letters after the last comma")
            << "punct" << QStringLiteral("one,two") << QStringLiteral("one，two");
        QTest::newRow("four dots")
            << "punct" << QStringLiteral("a....b") << QStringLiteral("a…．b");
        QTest::newRow("sentences") << "upper" << QStringLiteral("hello. world? yes")
                                   << QStringLiteral("Hello. World? Yes");
        QTest::newRow("lines and bangs")
            << "upper" << QStringLiteral("a\nb!c \r  d e") << QStringLiteral("A\nB!C \r  D e");
        QTest::newRow("not after a comma")
            << "upper" << QStringLiteral("x, y; z") << QStringLiteral("X, y; z");
        QTest::newRow("leading space")
            << "upper" << QStringLiteral("  already Up") << QStringLiteral("  Already Up");
    }
    void widthForms()
    {
        QFETCH(QString, op);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString got;
        if (op == QLatin1String("b2q"))
            got = ConvertCorrelation::convert_B2Q(text);
        else if (op == QLatin1String("q2b"))
            got = ConvertCorrelation::convert_Q2B(text);
        else if (op == QLatin1String("letters"))
            got = ConvertCorrelation::converLetters_B2Q(text);
        else if (op == QLatin1String("digits"))
            got = ConvertCorrelation::converDigits_B2Q(text);
        else if (op.startsWith(QLatin1String("part:")))
            got = ConvertCorrelation::converPart_B2Q(text, op.mid(5));
        else if (op == QLatin1String("punct"))
            got = ConvertCorrelation::convertPunctuationB2Q(text);
        else
            got = ConvertCorrelation::sentenceInitialsUpper(text);
        QCOMPARE(got, expected);
    }

    void invalidExpressionLeavesText()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("invalid expression")));
        QCOMPARE(ConvertCorrelation::converPart_B2Q(QStringLiteral("abc"), QStringLiteral("(")),
                 QStringLiteral("abc"));
    }

    void chinese2digit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ten") << QStringLiteral("十") << QStringLiteral("10");
        QTest::newRow("fifteen") << QStringLiteral("十五") << QStringLiteral("15");
        QTest::newRow("twenty-one") << QStringLiteral("二十一") << QStringLiteral("21");
        QTest::newRow("zero inside") << QStringLiteral("一百零五") << QStringLiteral("105");
        QTest::newRow("两") << QStringLiteral("两百") << QStringLiteral("200");
        QTest::newRow("capitals") << QStringLiteral("叁仟肆佰伍拾陆") << QStringLiteral("3456");
        QTest::newRow("wan") << QStringLiteral("三万五千") << QStringLiteral("35000");
        QTest::newRow("yi with zero") << QStringLiteral("一亿零五") << QStringLiteral("100000005");
        QTest::newRow("yi and wan")
            << QStringLiteral("十二亿三千四百万五十") << QStringLiteral("1234000050");
        QTest::newRow("wan before yi")
            << QStringLiteral("一万亿") << QStringLiteral("1000000000000");
        QTest::newRow("positional year") << QStringLiteral("一九九八") << QStringLiteral("1998");
        QTest::newRow("positional with 〇") << QStringLiteral("二〇二四") << QStringLiteral("2024");
        QTest::newRow("zero") << QStringLiteral("零") << QStringLiteral("0");
        QTest::newRow("beyond 64 bits")
            << QStringLiteral("一亿亿亿") << QStringLiteral("1000000000000000000000000");
        QTest::newRow("long positional")
            << QStringLiteral("一二三四五六七八九〇一二三四五六七八九〇")
            << QStringLiteral("12345678901234567890");
        QTest::newRow("thousand without digit") << QStringLiteral("千") << QStringLiteral("千");
        QTest::newRow("hundred without digit") << QStringLiteral("百五") << QStringLiteral("百五");
        QTest::newRow("wan alone") << QStringLiteral("万") << QStringLiteral("万");
        QTest::newRow("yi without a number") << QStringLiteral("亿五") << QStringLiteral("亿五");
        QTest::newRow("title") << QStringLiteral("十年") << QStringLiteral("十年");
        QTest::newRow("ascii digits") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("unit inside a positional part")
            << QStringLiteral("零十") << QStringLiteral("零十");
        QTest::newRow("two wan") << QStringLiteral("一万二万") << QStringLiteral("一万二万");
        QTest::newRow("empty") << QString() << QString();
    }
    void chinese2digit()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ConvertCorrelation::convertChinese2digit(text), expected);
    }

    void digit2Chinese_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12") << QStringLiteral("12") << QStringLiteral("一十二");
        QTest::newRow("20") << QStringLiteral("20") << QStringLiteral("二十");
        QTest::newRow("101") << QStringLiteral("101") << QStringLiteral("一百零一");
        QTest::newRow("1000") << QStringLiteral("1000") << QStringLiteral("一千");
        QTest::newRow("1010") << QStringLiteral("1010") << QStringLiteral("一千零一十");
        QTest::newRow("10001") << QStringLiteral("10001") << QStringLiteral("一万零一");
        QTest::newRow("2003") << QStringLiteral("2003") << QStringLiteral("二千零三");
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("零");
        QTest::newRow("35000") << QStringLiteral("35000") << QStringLiteral("三万五千");
        QTest::newRow("100000000") << QStringLiteral("100000000") << QStringLiteral("一亿");
        QTest::newRow("100000005") << QStringLiteral("100000005") << QStringLiteral("一亿零五");
        QTest::newRow("100005000") << QStringLiteral("100005000") << QStringLiteral("一亿零五千");
        QTest::newRow("16 digits")
            << QStringLiteral("1234567890123456")
            << QStringLiteral("一千二百三十四兆五千六百七十八亿九千零一十二万三千四百五十六");
        QTest::newRow("17 digits")
            << QStringLiteral("12345678901234567") << QStringLiteral("12345678901234567");
        QTest::newRow("not digits") << QStringLiteral("12a") << QStringLiteral("12a");
        QTest::newRow("full-width digits") << QStringLiteral("１２") << QStringLiteral("１２");
        QTest::newRow("empty") << QString() << QString();
    }
    void digit2Chinese()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ConvertCorrelation::convertDigit2Chinese(text), expected);
    }

    void roundTripOfChineseNumerals()
    {
        // What convertDigit2Chinese writes convertChinese2digit reads back
        // (up to 亿: the reader knows no 兆).
        for (const char *n :
             { "7", "10", "19", "305", "1010", "20304", "100000005", "123456789012" }) {
            const QString digits = QString::fromLatin1(n);
            QCOMPARE(ConvertCorrelation::convertChinese2digit(
                         ConvertCorrelation::convertDigit2Chinese(digits)),
                     digits);
        }
    }

    void roman_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1994") << 1994 << QStringLiteral("MCMXCIV");
        QTest::newRow("3999") << 3999 << QStringLiteral("MMMCMXCIX");
        QTest::newRow("4000") << 4000 << QStringLiteral("MMMM");
        QTest::newRow("4") << 4 << QStringLiteral("IV");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("negative") << -5 << QStringLiteral("-5");
        QTest::newRow("too large") << ConvertCorrelation::INT_MAX_ROMAN + 1
                                   << QString::number(ConvertCorrelation::INT_MAX_ROMAN + 1);
    }
    void roman()
    {
        QFETCH(int, num);
        QFETCH(QString, expected);
        QCOMPARE(ConvertCorrelation::convertDigit2Roman(num), expected);
    }

    void cli_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("similarity") << QStringList { "text", "similarity", "abcde", "abcdx" }
                                    << QByteArray() << 0 << QByteArray("0.8");
        QTest::newRow("similarity of texts with dashes")
            << QStringList { "text", "similarity", "--a", "--a" } << QByteArray() << 0
            << QByteArray("1");
        QTest::newRow("similarity pairs") << QStringList { "text", "similarity", "--pairs" }
                                          << QByteArray("abcde\tabcdx\r\n\t\n晴天\t晴天.mp3\n") << 0
                                          << QByteArray("0.8\n1\n0.5\n");
        QTest::newRow("pairs line without tab")
            << QStringList { "text", "similarity", "--pairs" } << QByteArray("a\ta\nbroken\n") << 1
            << QByteArray("1\n");
        QTest::newRow("similarity missing text")
            << QStringList { "text", "similarity", "a" } << QByteArray() << 2 << QByteArray();
        QTest::newRow("sort") << QStringList { "text", "sort" }
                              << QByteArray("10 A\n2 B\nB\n中\na\n") << 0
                              << QByteArray("2 B\n10 A\nB\na\n中\n");
        QTest::newRow("sort desc") << QStringList { "text", "sort", "--desc" } << QByteArray("a\nb")
                                   << 0 << QByteArray("b\na\n");
        QTest::newRow("sort nothing")
            << QStringList { "text", "sort" } << QByteArray() << 0 << QByteArray();
        QTest::newRow("s2t") << QStringList { "text", "convert", "s2t", "我的头发" } << QByteArray()
                             << 0 << QByteArray("我的頭髮");
        QTest::newRow("t2s from stdin")
            << QStringList { "text", "convert", "t2s" } << QByteArray("乾淨\n乾隆\n") << 0
            << QByteArray("干净\n乾隆\n");
        QTest::newRow("t2s dash") << QStringList { "text", "convert", "t2s", "-" }
                                  << QByteArray("於是") << 0 << QByteArray("于是");
        QTest::newRow("b2q") << QStringList { "text", "convert", "b2q", "a 1" } << QByteArray() << 0
                             << QByteArray("ａ　１");
        QTest::newRow("q2b") << QStringList { "text", "convert", "q2b", "ａ　１" } << QByteArray()
                             << 0 << QByteArray("a 1");
        QTest::newRow("letters") << QStringList { "text", "convert", "letters-b2q", "a1" }
                                 << QByteArray() << 0 << QByteArray("ａ1");
        QTest::newRow("digits") << QStringList { "text", "convert", "digits-b2q", "a1" }
                                << QByteArray() << 0 << QByteArray("a１");
        QTest::newRow("part") << QStringList { "text", "convert", "part-b2q:[bc]", "abcd" }
                              << QByteArray() << 0 << QByteArray("aｂｃd");
        QTest::newRow("part invalid") << QStringList { "text", "convert", "part-b2q:(", "abcd" }
                                      << QByteArray() << 1 << QByteArray();
        QTest::newRow("punct") << QStringList { "text", "convert", "punct-b2q", "a,b" }
                               << QByteArray() << 0 << QByteArray("a，b");
        QTest::newRow("sentence") << QStringList { "text", "convert", "sentence-upper", "hi. yo" }
                                  << QByteArray() << 0 << QByteArray("Hi. Yo");
        QTest::newRow("chinese2digit")
            << QStringList { "text", "convert", "chinese2digit", "三万五千" } << QByteArray() << 0
            << QByteArray("35000");
        QTest::newRow("digit2chinese") << QStringList { "text", "convert", "digit2chinese", "101" }
                                       << QByteArray() << 0 << QByteArray("一百零一");
        QTest::newRow("digit2roman") << QStringList { "text", "convert", "digit2roman", "1994" }
                                     << QByteArray() << 0 << QByteArray("MCMXCIV");
        QTest::newRow("digit2roman not a number")
            << QStringList { "text", "convert", "digit2roman", "IV" } << QByteArray() << 0
            << QByteArray("IV");
        QTest::newRow("noprefix") << QStringList { "text", "convert", "noprefix", "01 Song" }
                                  << QByteArray() << 0 << QByteArray("Song");
        QTest::newRow("unknown op")
            << QStringList { "text", "convert", "x2y", "a" } << QByteArray() << 2 << QByteArray();
        QTest::newRow("unknown command")
            << QStringList { "text", "shuffle" } << QByteArray() << 2 << QByteArray();
    }
    void cli()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        TestEnv env;
        const TestEnv::CliResult r = env.cli(args, input);
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        QCOMPARE(r.out, out);
        if (exitCode != 0)
            QVERIFY(!r.err.trimmed().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
