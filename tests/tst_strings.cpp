// SPDX-License-Identifier: GPL-3.0-or-later
// Similarity (judged by Python's difflib), leading numbers, the
// language-aware sort and blank-line removal.
#include "listcorrelation.h"
#include "plaindifflib.h"
#include "stringcorrelation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <string_view>
#include <vector>

namespace {

using PlainDifflib::plainRatio;
using PlainDifflib::pythonCodePoints;

const char *const PYTHON = "/usr/bin/python3";

QString pick(QRandomGenerator &rng, const QStringList &from)
{
    return from.at(rng.bounded(int(from.size())));
}

// A text of `length` characters drawn from `alphabet` (code points).
QString randomText(QRandomGenerator &rng, const QList<char32_t> &alphabet, int length)
{
    QList<char32_t> cps;
    for (int k = 0; k < length; ++k)
        cps << alphabet.at(rng.bounded(int(alphabet.size())));
    return QString::fromUcs4(cps.constData(), cps.size());
}

QList<char32_t> codePoints(const QString &chars)
{
    const QList<uint> u = chars.toUcs4();
    return QList<char32_t>(u.begin(), u.end());
}

// `text` with a few characters replaced, dropped or inserted.
QString mutate(QRandomGenerator &rng, const QString &text, const QList<char32_t> &alphabet)
{
    QList<char32_t> cps = codePoints(text);
    const int edits = rng.bounded(1 + int(cps.size()) / 8 + 1);
    for (int e = 0; e < edits; ++e) {
        const int at = cps.isEmpty() ? 0 : rng.bounded(int(cps.size()));
        const char32_t c = alphabet.at(rng.bounded(int(alphabet.size())));
        switch (rng.bounded(3)) {
        case 0:
            if (!cps.isEmpty())
                cps[at] = c;
            break;
        case 1:
            if (!cps.isEmpty())
                cps.removeAt(at);
            break;
        default:
            cps.insert(at, c);
        }
    }
    return QString::fromUcs4(cps.constData(), cps.size());
}

// Pairs of every kind the program compares, and the lengths where
// difflib's junk rule starts.
QList<QPair<QString, QString>> generatedPairs()
{
    QRandomGenerator rng(1998);
    const QList<char32_t> latin
        = codePoints(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ 0123456789-_.()'"));
    const QList<char32_t> chinese = codePoints(
        QStringLiteral("周杰伦晴天稻香七里香的我你他爱情歌曲一二三四五六七八九十 -.（）《》"));
    const QList<char32_t> wide = codePoints(QStringLiteral("ab😀😁𠀀𠀁中文 "));
    const QList<char32_t> few = codePoints(QStringLiteral("abcde"));
    const QStringList artists { QStringLiteral("周杰伦"), QStringLiteral("Taylor Swift"),
                                QStringLiteral("王菲"),   QStringLiteral("Beyond"),
                                QStringLiteral("陈奕迅"), QStringLiteral("Adele") };
    const QStringList titles { QStringLiteral("晴天"), QStringLiteral("Love Story"),
                               QStringLiteral("红豆"), QStringLiteral("海阔天空"),
                               QStringLiteral("十年"), QStringLiteral("Hello"),
                               QStringLiteral("稻香"), QStringLiteral("Shake It Off") };
    const QStringList extensions { QStringLiteral(".mp3"), QStringLiteral(".flac"),
                                   QStringLiteral(".m4a"), QString() };

    QList<QPair<QString, QString>> pairs;
    for (int k = 0; k < 1500; ++k) { // music file names
        const QString name = QStringLiteral("%1 %2 - %3%4")
                                 .arg(rng.bounded(1, 30), 2, 10, QLatin1Char('0'))
                                 .arg(pick(rng, artists), pick(rng, titles), pick(rng, extensions));
        const QString other = rng.bounded(3) == 0
            ? QStringLiteral("%1 - %2%3")
                  .arg(pick(rng, titles), pick(rng, artists), pick(rng, extensions))
            : mutate(rng, name, rng.bounded(2) ? latin : chinese);
        pairs.append({ name, other });
    }
    for (int k = 0; k < 800; ++k) { // short random texts
        const QList<char32_t> &alphabet = k % 3 == 0 ? latin : k % 3 == 1 ? chinese : wide;
        const QString a = randomText(rng, alphabet, rng.bounded(0, 40));
        pairs.append({ a,
                       rng.bounded(2) ? mutate(rng, a, alphabet)
                                      : randomText(rng, alphabet, rng.bounded(0, 40)) });
    }
    for (int k = 0; k < 600; ++k) { // long texts: popular characters are junk
        const QList<char32_t> &alphabet = k % 3 == 0 ? few : k % 3 == 1 ? chinese : latin;
        const int length = k < 100 ? 195 + rng.bounded(10) : rng.bounded(150, 700);
        const QString a = randomText(rng, alphabet, length);
        QString b = rng.bounded(2) ? mutate(rng, a, alphabet)
                                   : randomText(rng, alphabet, length + rng.bounded(-5, 6));
        pairs.append(rng.bounded(2) ? qMakePair(a, b) : qMakePair(b, a));
    }
    for (int k = 0; k < 100; ++k) { // one short, one long
        const QString a = randomText(rng, few, rng.bounded(1, 30));
        const QString b = randomText(rng, few, rng.bounded(200, 400));
        pairs.append({ a, b });
        pairs.append({ b, a });
    }
    for (int k = 0; k < 400; ++k) { // near 64 characters, where the short way ends
        const QList<char32_t> &alphabet = k % 3 == 0 ? latin : k % 3 == 1 ? chinese : wide;
        const QString a = randomText(rng, alphabet, 58 + rng.bounded(12));
        pairs.append({ a,
                       rng.bounded(2) ? mutate(rng, a, alphabet)
                                      : randomText(rng, alphabet, 58 + rng.bounded(12)) });
    }
    for (int k = 0; k < 20; ++k) { // long second texts, indexed directly
        const QList<char32_t> &alphabet = k % 2 ? chinese : wide;
        const QString a = randomText(rng, alphabet, rng.bounded(1000, 1300));
        pairs.append({ rng.bounded(2) ? mutate(rng, a, alphabet) : a.left(rng.bounded(1, 80)), a });
    }
    const QString allSame(300, QLatin1Char('a'));
    pairs.append({ allSame, allSame });
    pairs.append({ allSame, allSame + QLatin1Char('b') });
    pairs.append({ QString(), QString() });
    pairs.append({ QStringLiteral("x"), QString() });
    return pairs;
}

// Every way the matcher can take: the short one for texts of up to 64
// characters, and the general one with and without its list of matches.
struct MatcherWay
{
    const char *name;
    qsizetype listLimit;
    bool shortTexts;
};
const MatcherWay WAYS[] = { { "usual", -1, true },
                            { "general way", -1, false },
                            { "general way without match list", 0, false } };

} // namespace

class TestStrings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void similarity_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("equal") << QStringLiteral("晴天.mp3") << QStringLiteral("晴天.mp3") << 1.0;
        QTest::newRow("both empty") << QString() << QString() << 1.0;
        QTest::newRow("one empty") << QString() << QStringLiteral("abc") << 0.0;
        QTest::newRow("nothing shared") << QStringLiteral("abc") << QStringLiteral("xyz") << 0.0;
        QTest::newRow("block of 4 in 5")
            << QStringLiteral("abcde") << QStringLiteral("abcdx") << 0.8;
        // The longest block comes first: "abcd" leaves nothing on either side.
        QTest::newRow("blocks") << QStringLiteral("abxcd") << QStringLiteral("abcd") << 8.0 / 9.0;
        // Only the tie-breaks make it asymmetric.
        QTest::newRow("tie forwards") << QStringLiteral("ab") << QStringLiteral("ba") << 0.5;
        QTest::newRow("non-BMP is one character")
            << QStringLiteral("😀a") << QStringLiteral("😁a") << 0.5;
    }
    void similarity()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, ratio);
        QCOMPARE(StringCorrelation::getTextSimilarity(a, b), ratio);
    }

    // Named cases against the plain reference, each way the matcher can
    // take, both orders, and through both entry points (QString and code
    // points).
    void similarityAsPlainReference_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        const QString sixtyFour
            = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz").repeated(2).left(64);
        QTest::newRow("equal") << QStringLiteral("周杰伦 - 晴天.mp3")
                               << QStringLiteral("周杰伦 - 晴天.mp3");
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("first empty") << QString() << QStringLiteral("晴天");
        QTest::newRow("second empty") << QStringLiteral("晴天") << QString();
        QTest::newRow("chinese reordered")
            << QStringLiteral("周杰伦 - 晴天") << QStringLiteral("晴天 - 周杰伦");
        QTest::newRow("chinese and latin")
            << QStringLiteral("01 王菲 - Love Story (Live)") << QStringLiteral("王菲-Love Stroy");
        QTest::newRow("full-width and ideographic space")
            << QStringLiteral("Ｌｏｖｅ　晴天") << QStringLiteral("Love 晴天");
        QTest::newRow("non-BMP characters")
            << QStringLiteral("😀𠀀a😁𠀁b") << QStringLiteral("𠀀a😀b😁");
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("ab")
                + QChar(0xDC00) << QStringLiteral("ab") + QChar(0xD800) + QChar(0xFFFD);
        QTest::newRow("one character repeated")
            << QString(40, QLatin1Char('a')) << QString(50, QLatin1Char('a'));
        QTest::newRow("64 and 64") << sixtyFour << QString(sixtyFour).replace(10, 3, "XYZ");
        QTest::newRow("64 and 65") << sixtyFour << sixtyFour + QLatin1Char('0');
        QTest::newRow("65 and 64") << QLatin1Char('z') + sixtyFour << sixtyFour;
        QTest::newRow("1 and 64") << QStringLiteral("q") << sixtyFour;
        QTest::newRow("64 of the same and one other") << QString(63, QLatin1Char('a'))
                + QLatin1Char('b') << QLatin1Char('b') + QString(63, QLatin1Char('a'));
        QTest::newRow("199 characters, no junk") << QStringLiteral("ab").repeated(100).left(199)
                                                 << QStringLiteral("ba").repeated(100).left(199);
        QTest::newRow("200 characters, popular ones are junk")
            << QStringLiteral("abcab").repeated(40) << QStringLiteral("bcaba").repeated(40);
        QTest::newRow("long chinese, direct table")
            << QStringLiteral("晴天稻香七里香夜曲").repeated(130)
            << QStringLiteral("稻香晴天七里香夜曲告白").repeated(120);
        QTest::newRow("long non-BMP, direct table and hashed")
            << QStringLiteral("😀𠀀中a").repeated(300) << QStringLiteral("中😀a𠀀b").repeated(260);
        QTest::newRow("short against long")
            << QStringLiteral("晴天") << QStringLiteral("晴").repeated(700) + QStringLiteral("天");
    }
    void similarityAsPlainReference()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        for (const auto &[first, second] : { qMakePair(a, b), qMakePair(b, a) }) {
            const double expected = plainRatio(first, second);
            const std::vector<char32_t> cf = pythonCodePoints(first);
            const std::vector<char32_t> cs = pythonCodePoints(second);
            for (const MatcherWay &way : WAYS) {
                StringCorrelation::setMatchListLimitForTests(way.listLimit);
                StringCorrelation::setShortTextsForTests(way.shortTexts);
                const double got = StringCorrelation::getTextSimilarity(first, second);
                const double gotFromCodePoints = StringCorrelation::getTextSimilarity(
                    std::u32string_view(cf.data(), cf.size()),
                    std::u32string_view(cs.data(), cs.size()));
                StringCorrelation::setMatchListLimitForTests(-1);
                StringCorrelation::setShortTextsForTests(true);
                QVERIFY2(got == expected && gotFromCodePoints == expected,
                         qPrintable(QStringLiteral("%1: %2 and %3, plain %4")
                                        .arg(QLatin1String(way.name))
                                        .arg(got, 0, 'g', 17)
                                        .arg(gotFromCodePoints, 0, 'g', 17)
                                        .arg(expected, 0, 'g', 17)));
            }
        }
    }

    void isSimilarUsesAtLeast_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("similar");
        QTest::newRow("exactly the default")
            << QStringLiteral("abcde") << QStringLiteral("abcdx") << 0.8 << true;
        QTest::newRow("just below")
            << QStringLiteral("abcde") << QStringLiteral("abcdx") << 0.81 << false;
        QTest::newRow("empty pair") << QString() << QString() << 1.0 << true;
    }
    void isSimilarUsesAtLeast()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, threshold);
        QFETCH(bool, similar);
        QCOMPARE(StringCorrelation::isSimilar(a, b, threshold), similar);
    }

    // Python's difflib is the reference for every ratio, to the last bit.
    void similarityMatchesDifflib()
    {
        if (!QFile::exists(QLatin1String(PYTHON)))
            QFAIL("/usr/bin/python3 is missing: the difflib judge cannot run (install python3)");
        const QList<QPair<QString, QString>> pairs = generatedPairs();
        QJsonArray json;
        for (const auto &p : pairs)
            json.append(QJsonArray { p.first, p.second });
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pairs.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
        file.close();

        QProcess python;
        python.start(
            QLatin1String(PYTHON),
            { QStringLiteral("-c"),
              QStringLiteral("import difflib, json, sys\n"
                             "pairs = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                             "print('\\n'.join(repr(difflib.SequenceMatcher(None, a, b).ratio())"
                             " for a, b in pairs))\n"),
              file.fileName() });
        QVERIFY2(python.waitForFinished(300000), "python3 did not finish");
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QList<QByteArray> ratios = python.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(ratios.size(), pairs.size());
        // Every way of searching: the short one, the general one with the
        // list of all matches and without it (what a huge pair gets).
        for (const MatcherWay &way : WAYS) {
            StringCorrelation::setMatchListLimitForTests(way.listLimit);
            StringCorrelation::setShortTextsForTests(way.shortTexts);
            for (qsizetype k = 0; k < pairs.size(); ++k) {
                bool ok = false;
                const double expected = ratios.at(k).toDouble(&ok);
                QVERIFY(ok);
                const double got
                    = StringCorrelation::getTextSimilarity(pairs.at(k).first, pairs.at(k).second);
                if (got != expected) {
                    StringCorrelation::setMatchListLimitForTests(-1);
                    StringCorrelation::setShortTextsForTests(true);
                    QFAIL(
                        qPrintable(QStringLiteral("pair %1 (%2 | %3), %6: %4, difflib %5")
                                       .arg(k)
                                       .arg(pairs.at(k).first.left(60), pairs.at(k).second.left(60))
                                       .arg(got, 0, 'g', 17)
                                       .arg(QString::fromLatin1(ratios.at(k)))
                                       .arg(QLatin1String(way.name))));
                }
            }
        }
        StringCorrelation::setMatchListLimitForTests(-1);
        StringCorrelation::setShortTextsForTests(true);
    }

    void removePrefixesNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number and space") << QStringLiteral("01 Song") << QStringLiteral("Song");
        QTest::newRow("number without space") << QStringLiteral("01Song") << QStringLiteral("Song");
        QTest::newRow("several spaces") << QStringLiteral("3   晴天") << QStringLiteral("晴天");
        QTest::newRow("only digits") << QStringLiteral("2024") << QStringLiteral("2024");
        QTest::newRow("number then spaces only") << QStringLiteral("07   ") << QString();
        QTest::newRow("full-width digits") << QStringLiteral("０３ 红豆") << QStringLiteral("红豆");
        QTest::newRow("no number") << QStringLiteral(" Song 01 ") << QStringLiteral("Song 01");
        QTest::newRow("dot stays") << QStringLiteral("01. Song") << QStringLiteral(". Song");
        QTest::newRow("empty") << QString() << QString();
    }
    void removePrefixesNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StringCorrelation::removePrefixesNumber(text), expected);
    }

    // Explorer's order: numbers as numbers, letter case ignored.
    void naturalCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("2 before 10") << "歌曲2.mp3"
                                     << "歌曲10.mp3" << -1;
        QTest::newRow("580 before 918") << "歌曲0580.mp3"
                                        << "歌曲0918.mp3" << -1;
        QTest::newRow("918 before 1122") << "歌曲0918.mp3"
                                         << "歌曲1122.mp3" << -1;
        QTest::newRow("9 before 0010") << "9 a.mp3"
                                       << "0010 a.mp3" << -1;
        QTest::newRow("case ignored") << "b.mp3"
                                      << "A.mp3" << 1;
        QTest::newRow("numbers later in the name") << "Disc1 Track12"
                                                   << "Disc1 Track9" << 1;
        QTest::newRow("prefix first") << "Song"
                                      << "Song 2" << -1;
        QTest::newRow("leading zeros first on a tie") << "01.mp3"
                                                      << "1.mp3" << -1;
        QTest::newRow("equal") << "a1"
                               << "a1" << 0;
        QTest::newRow("digits before letters") << "1a"
                                               << "a1" << -1;
        QTest::newRow("long runs beyond 64 bits") << "x123456789012345678901234567890"
                                                  << "x123456789012345678901234567891" << -1;
    }
    void naturalCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const auto signOf = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
        QCOMPARE(signOf(StringCorrelation::naturalCompare(a, b)), sign);
        QCOMPARE(signOf(StringCorrelation::naturalCompare(b, a)), -sign);
    }

    void stringsSort_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("desc");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("classes") << QStringList {
            QStringLiteral("10 A"), QStringLiteral("2 B"), QStringLiteral("B"), QStringLiteral("a"),
            QStringLiteral("中"),   QStringLiteral("ア"),  QStringLiteral("한")
        } << false << QStringList { QStringLiteral("2 B"), QStringLiteral("10 A"),
                                    QStringLiteral("B"),   QStringLiteral("a"),
                                    QStringLiteral("中"),  QStringLiteral("ア"),
                                    QStringLiteral("한") };
        QTest::newRow("all classes and the empty text")
            << QStringList { QStringLiteral("é"),  QStringLiteral("한"),
                             QStringLiteral("ア"), QStringLiteral("《"),
                             QStringLiteral("中"), QStringLiteral("z"),
                             QStringLiteral("9"),  QString() }
            << false
            << QStringList { QString(),
                             QStringLiteral("9"),
                             QStringLiteral("z"),
                             QStringLiteral("中"),
                             QStringLiteral("《"),
                             QStringLiteral("ア"),
                             QStringLiteral("한"),
                             QStringLiteral("é") };
        QTest::newRow("equal numbers keep their order")
            << QStringList { QStringLiteral("5a"), QStringLiteral("5"), QStringLiteral("05") }
            << false
            << QStringList { QStringLiteral("5"), QStringLiteral("05"), QStringLiteral("5a") };
        QTest::newRow("digits inside a text are characters")
            << QStringList { QStringLiteral("Track 2"), QStringLiteral("Track 10") } << false
            << QStringList { QStringLiteral("Track 10"), QStringLiteral("Track 2") };
        QTest::newRow("numbers beyond 64 bits")
            << QStringList { QStringLiteral("100000000000000000000 x"),
                             QStringLiteral("99999999999999999999 x") }
            << false
            << QStringList { QStringLiteral("99999999999999999999 x"),
                             QStringLiteral("100000000000000000000 x") };
        QTest::newRow("full-width leading digits are a number")
            << QStringList { QStringLiteral("１０首"), QStringLiteral("9首") } << false
            << QStringList { QStringLiteral("9首"), QStringLiteral("１０首") };
        QTest::newRow("pinyin, first then second character")
            << QStringList { QStringLiteral("中国"), QStringLiteral("安静"), QStringLiteral("中文"),
                             QStringLiteral("Zoo"), QStringLiteral("北京") }
            << false
            << QStringList { QStringLiteral("Zoo"), QStringLiteral("安静"), QStringLiteral("北京"),
                             QStringLiteral("中国"), QStringLiteral("中文") };
        QTest::newRow("shorter pinyin first")
            << QStringList { QStringLiteral("昂"), QStringLiteral("安") } << false
            << QStringList { QStringLiteral("安"), QStringLiteral("昂") };
        QTest::newRow("same reading keeps order")
            << QStringList { QStringLiteral("钟"), QStringLiteral("中") } << false
            << QStringList { QStringLiteral("钟"), QStringLiteral("中") };
        QTest::newRow("descending keeps equal keys in order")
            << QStringList { QStringLiteral("5"), QStringLiteral("b"), QStringLiteral("05"),
                             QStringLiteral("a"), QString() }
            << true
            << QStringList { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("5"),
                             QStringLiteral("05"), QString() };
    }
    void stringsSort()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, desc);
        QFETCH(QStringList, expected);
        QCOMPARE(ListCorrelation::stringsSort(texts, desc), expected);
    }

    void rowsSortByColumn()
    {
        const QList<QStringList> rows { { QStringLiteral("1"), QStringLiteral("晴天") },
                                        { QStringLiteral("2"), QStringLiteral("安静") },
                                        { QStringLiteral("3") }, // no second cell: empty, first
                                        { QStringLiteral("4"), QStringLiteral("Beat It") } };
        const QList<QStringList> sorted = ListCorrelation::stringsSort(rows, false, 1);
        QStringList firstCells;
        for (const QStringList &r : sorted)
            firstCells << r.first();
        QCOMPARE(firstCells,
                 (QStringList { QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2"),
                                QStringLiteral("1") }));
        QCOMPARE(ListCorrelation::stringsSort(rows, true, 1).first().first(), QStringLiteral("1"));
        QCOMPARE(rows.first().first(), QStringLiteral("1")); // the input stays as it was
    }

    void deleteEmptyStringList_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blanks") << QStringList { QStringLiteral("a"), QString(),
                                                 QStringLiteral(" \t"), QStringLiteral(" b ") }
                                << QStringList { QStringLiteral("a"), QStringLiteral(" b ") };
        QTest::newRow("ideographic space is blank")
            << QStringList { QStringLiteral("\u3000"), QStringLiteral("x") }
            << QStringList { QStringLiteral("x") };
        QTest::newRow("empty") << QStringList() << QStringList();
    }
    void deleteEmptyStringList()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, expected);
        QCOMPARE(ListCorrelation::deleteEmptyStringList(list), expected);
    }
};

QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
