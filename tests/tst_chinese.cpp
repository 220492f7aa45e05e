// SPDX-License-Identifier: GPL-3.0-or-later
// Traditional/simplified conversion: the program's tables, the phrase rules
// on small tables, and the fast converter against a plain reading of the
// state machine.
#include "convertcorrelation.h"
#include "langconv.h"
#include "zhwiki.h"

#include <QRandomGenerator>
#include <QtTest>

#include <thread>

namespace {

// The machines exactly as described: every machine kept, texts copied,
// nothing pruned. Slow, but an independent judge on short texts.
struct PlainMachine
{
    StatesMachine::State state = StatesMachine::START;
    QString final;
    int len = 0;
    QString pool;
};

bool plainFeed(PlainMachine &m, const QString &c, const ConvertMap &map, PlainMachine &copy)
{
    if (m.state == StatesMachine::END) {
        m.state = StatesMachine::START;
        return plainFeed(m, c, map, copy);
    }
    const Node node = map[m.pool + c];
    if (!node.have_child) {
        if (m.state == StatesMachine::WAIT_TAIL && node.is_original_long_word()) {
            m.state = StatesMachine::FAIL;
        } else {
            m.final += node.to_word;
            ++m.len;
            m.pool.clear();
            m.state = StatesMachine::END;
        }
        return false;
    }
    if (m.state == StatesMachine::WAIT_TAIL && !node.is_tail) {
        m.pool = node.from_word;
        return false;
    }
    copy = m;
    copy.state = StatesMachine::WAIT_TAIL;
    copy.pool = node.from_word;
    m.final += node.is_tail ? node.to_word : c;
    ++m.len;
    m.pool.clear();
    m.state = StatesMachine::END;
    return true;
}

QString plainConvert(const ConvertMap &map, const QString &text)
{
    QList<PlainMachine> machines { PlainMachine() };
    QString result;
    const auto commit = [&](bool atEnd) {
        const PlainMachine *best = nullptr;
        for (const PlainMachine &m : machines) {
            if ((!atEnd || m.state == StatesMachine::END) && (!best || m.len < best->len))
                best = &m;
        }
        if (best)
            result += best->final;
        machines = { PlainMachine() };
    };
    for (char32_t cp : text.toUcs4()) {
        const QString c = QString::fromUcs4(&cp, 1);
        QList<PlainMachine> copies;
        for (PlainMachine &m : machines) {
            PlainMachine copy;
            if (plainFeed(m, c, map, copy))
                copies << copy;
        }
        machines << copies;
        machines.removeIf([](const PlainMachine &m) { return m.state == StatesMachine::FAIL; });
        if (std::all_of(machines.begin(), machines.end(),
                        [](const PlainMachine &m) { return m.state == StatesMachine::END; }))
            commit(false);
    }
    commit(true);
    return result;
}

// A small random table over the letters A-D: keys of one to four letters,
// targets in lower case of the same length.
ConvertMap randomMap(QRandomGenerator &rng)
{
    ConvertMap::Table table;
    const int entries = 1 + rng.bounded(14);
    for (int e = 0; e < entries; ++e) {
        QString key, target;
        const int n = 1 + rng.bounded(4);
        for (int k = 0; k < n; ++k) {
            key += QChar(u'A' + rng.bounded(4));
            target += QChar(u'a' + rng.bounded(26));
        }
        if (rng.bounded(6) == 0)
            target = key; // a protecting entry
        table.append({ key, target });
    }
    return ConvertMap(QStringLiteral("test"), table);
}

QString randomText(QRandomGenerator &rng, int length)
{
    QString text;
    for (int k = 0; k < length; ++k)
        text += QChar(u'A' + rng.bounded(5));
    return text;
}

} // namespace

class TestChinese : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programTables_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString hant = QStringLiteral("zh-hant");
        const QString hans = QStringLiteral("zh-hans");
        QTest::newRow("phrase over its characters")
            << hant << QStringLiteral("头发") << QStringLiteral("頭髮");
        QTest::newRow("character alone") << hant << QStringLiteral("头") << QStringLiteral("頭");
        QTest::newRow("phrase inside a sentence")
            << hant << QStringLiteral("我的头发很长") << QStringLiteral("我的頭髮很長");
        QTest::newRow("protected phrase")
            << hant << QStringLiteral("皇后") << QStringLiteral("皇后");
        QTest::newRow("default of 后") << hant << QStringLiteral("后来") << QStringLiteral("後來");
        QTest::newRow("vocabulary") << hant << QStringLiteral("打印机") << QStringLiteral("印表機");
        QTest::newRow("measure word")
            << hant << QStringLiteral("一只猫") << QStringLiteral("一隻貓");
        QTest::newRow("outside the BMP") << hant << QStringLiteral("𱊜") << QStringLiteral("𪈼");
        QTest::newRow("protected 乾隆") << hans << QStringLiteral("乾隆") << QStringLiteral("乾隆");
        QTest::newRow("乾 alone") << hans << QStringLiteral("乾淨") << QStringLiteral("干净");
        QTest::newRow("於") << hans << QStringLiteral("於是") << QStringLiteral("于是");
        QTest::newRow("著名 stays") << hans << QStringLiteral("著名") << QStringLiteral("著名");
        QTest::newRow("vocabulary back")
            << hans << QStringLiteral("印表機") << QStringLiteral("打印机");
        // Vocabulary that OpenCC's Taiwan lists lack, from vocabulary.tsv.
        QTest::newRow("help file")
            << hant << QStringLiteral("帮助文件") << QStringLiteral("說明檔案");
        QTest::newRow("help file back")
            << hans << QStringLiteral("說明檔案") << QStringLiteral("帮助文件");
        QTest::newRow("help file in a sentence")
            << hant << QStringLiteral("我的帮助文件") << QStringLiteral("我的說明檔案");
        QTest::newRow("help alone keeps its word")
            << hant << QStringLiteral("帮助") << QStringLiteral("幫助");
        QTest::newRow("characters")
            << hans << QStringLiteral("畫臺於麼") << QStringLiteral("画台于么");
        QTest::newRow("latin, digits, punctuation")
            << hant << QStringLiteral("Track 01: \"Hello\", world! (2024)")
            << QStringLiteral("Track 01: \"Hello\", world! (2024)");
        QTest::newRow("mixed") << hant << QStringLiteral("03 后来 - 刘若英.mp3")
                               << QStringLiteral("03 後來 - 劉若英.mp3");
        QTest::newRow("empty") << hans << QString() << QString();
        QTest::newRow("lone surrogate passes")
            << hant << QString(QChar(0xD800)) + QStringLiteral("发")
            << QString(QChar(0xD800)) + QStringLiteral("發");
    }
    void programTables()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Converter converter(target);
        QCOMPARE(converter.convert(text), expected);
        // A converter starts afresh on every call.
        QCOMPARE(converter.convert(text), expected);
        QCOMPARE(target == QLatin1String("zh-hant") ? ConvertCorrelation::convert_S2T(text)
                                                    : ConvertCorrelation::convert_T2S(text),
                 expected);
    }

    void generatedTablesHaveTheirShape_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("zh2Hant") << 0;
        QTest::newRow("zh2Hans") << 1;
    }
    void generatedTablesHaveTheirShape()
    {
        QFETCH(int, which);
        const char *const *chunk = which == 0 ? ZhWiki::zh2HantData() : ZhWiki::zh2HansData();
        int entries = 0, phrases = 0, selfMapping = 0;
        for (; *chunk; ++chunk) {
            const QStringList lines
                = QString::fromUtf8(*chunk).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &line : lines) {
                const QStringList fields = line.split(QLatin1Char('\t'));
                QCOMPARE(fields.size(), 2);
                const qsizetype n = fields.at(0).toUcs4().size();
                QVERIFY2(n >= 1 && n <= 4, qPrintable(line));
                QVERIFY2(fields.at(1).toUcs4().size() == n, qPrintable(line));
                ++entries;
                phrases += n > 1;
                selfMapping += fields.at(0) == fields.at(1);
            }
        }
        QVERIFY(entries > 4000);
        QVERIFY(phrases > 100);
        QVERIFY(selfMapping > 50);
        const ConvertMap &map
            = *MAPS().value(which == 0 ? QStringLiteral("zh-hant") : QStringLiteral("zh-hans"));
        QVERIFY(map.size() >= entries); // keys plus prefixes that are no key
    }

    void registry()
    {
        QCOMPARE(MAPS().size(), 2);
        QVERIFY(MAPS().contains(QStringLiteral("zh-hant")));
        QVERIFY(MAPS().contains(QStringLiteral("zh-hans")));
        // An unknown target converts nothing instead of crashing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown target")));
        QCOMPARE(Converter(QStringLiteral("zh-tw")).convert(QStringLiteral("头发")),
                 QStringLiteral("头发"));
    }

    void nodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("isTail");
        QTest::addColumn<bool>("haveChild");
        QTest::addColumn<bool>("isOriginal");
        QTest::addColumn<bool>("originalLong");
        QTest::newRow("key with a longer key")
            << QStringLiteral("A") << QStringLiteral("q") << true << true << false << false;
        QTest::newRow("prefix only")
            << QStringLiteral("AB") << QStringLiteral("AB") << false << true << false << false;
        QTest::newRow("longest key")
            << QStringLiteral("ABC") << QStringLiteral("pqr") << true << false << false << false;
        QTest::newRow("no entry") << QStringLiteral("Z") << QStringLiteral("Z") << true << false
                                  << true << false;
        QTest::newRow("no entry, long")
            << QStringLiteral("AZ") << QStringLiteral("AZ") << true << false << true << true;
        QTest::newRow("one non-BMP character is short")
            << QStringLiteral("𠀀") << QStringLiteral("𠀀") << true << false << true << false;
    }
    void nodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, to);
        QFETCH(bool, isTail);
        QFETCH(bool, haveChild);
        QFETCH(bool, isOriginal);
        QFETCH(bool, originalLong);
        const ConvertMap map(QStringLiteral("t"),
                             { { QStringLiteral("A"), QStringLiteral("q") },
                               { QStringLiteral("ABC"), QStringLiteral("pqr") } });
        const Node node = map[text];
        QCOMPARE(node.from_word, text);
        QCOMPARE(node.to_word, to);
        QCOMPARE(node.is_tail, isTail);
        QCOMPARE(node.have_child, haveChild);
        QCOMPARE(node.is_original, isOriginal);
        QCOMPARE(node.is_original_long_word(), originalLong);
        QCOMPARE(map.contains(text), !isOriginal);
        QCOMPARE(map.size(), 3);
    }

    void smallTables_data()
    {
        QTest::addColumn<QStringList>("table"); // key, target, key, target, ...
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QStringList overlap { QStringLiteral("AB"), QStringLiteral("xy"),
                                    QStringLiteral("BC"), QStringLiteral("zw") };
        const QStringList nested { QStringLiteral("AB"), QStringLiteral("xy"),
                                   QStringLiteral("ABC"), QStringLiteral("pqr") };
        QTest::newRow("earlier phrase wins a tie")
            << overlap << QStringLiteral("ABC") << QStringLiteral("xyC");
        QTest::newRow("later phrase when the earlier cannot start")
            << overlap << QStringLiteral("BBC") << QStringLiteral("Bzw");
        QTest::newRow("shorter phrase, longer fails")
            << nested << QStringLiteral("ABD") << QStringLiteral("xyD");
        QTest::newRow("longer phrase") << nested << QStringLiteral("ABC") << QStringLiteral("pqr");
        QTest::newRow("prefix alone") << nested << QStringLiteral("A") << QStringLiteral("A");
        QTest::newRow("pending phrase at the end")
            << nested << QStringLiteral("CAB") << QStringLiteral("Cxy");
        QTest::newRow("fewest pieces")
            << QStringList { QStringLiteral("A"),  QStringLiteral("a"),   QStringLiteral("AB"),
                             QStringLiteral("xy"), QStringLiteral("BCD"), QStringLiteral("uvw") }
            << QStringLiteral("ABCD") << QStringLiteral("auvw");
        QTest::newRow("protecting entry")
            << QStringList { QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("AB"),
                             QStringLiteral("AB") }
            << QStringLiteral("BAB") << QStringLiteral("bAB");
        QTest::newRow("non-BMP key") << QStringList { QStringLiteral("𠀀A"), QStringLiteral("yz") }
                                     << QStringLiteral("𠀀A𠀀") << QStringLiteral("yz𠀀");
    }
    void smallTables()
    {
        QFETCH(QStringList, table);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ConvertMap::Table rows;
        for (int k = 0; k + 1 < table.size(); k += 2)
            rows.append({ table.at(k), table.at(k + 1) });
        const ConvertMap map(QStringLiteral("t"), rows);
        QCOMPARE(Converter(map).convert(text), expected);
        QCOMPARE(plainConvert(map, text), expected);
    }

    // The converter drops machines that can no longer win and writes out
    // settled text early; neither may change a result.
    void agreesWithThePlainMachines()
    {
        QRandomGenerator rng(20240611);
        for (int t = 0; t < 400; ++t) {
            const ConvertMap map = randomMap(rng);
            Converter converter(map);
            Converter eager(map);
            eager.setHistoryLimit(2);
            for (int k = 0; k < 12; ++k) {
                const QString text = randomText(rng, rng.bounded(13));
                const QString expected = plainConvert(map, text);
                QCOMPARE(converter.convert(text), expected);
                QCOMPARE(eager.convert(text), expected);
            }
        }
    }

    void longTextWithoutCommitPoints()
    {
        QRandomGenerator rng(7);
        for (int t = 0; t < 40; ++t) {
            const ConvertMap map = randomMap(rng);
            const QString text = randomText(rng, 3000);
            Converter lazy(map);
            lazy.setHistoryLimit(size_t(1) << 30);
            Converter eager(map);
            eager.setHistoryLimit(3);
            const QString expected = lazy.convert(text);
            QCOMPARE(expected.toUcs4().size(), text.toUcs4().size());
            QCOMPARE(eager.convert(text), expected);
            QCOMPARE(Converter(map).convert(text), expected);
        }
        // Real text: phrases all along, no punctuation.
        QString chinese;
        for (int k = 0; k < 2000; ++k)
            chinese += QStringLiteral("我的头发很长后来打印机皇后一只");
        Converter lazy(QStringLiteral("zh-hant"));
        lazy.setHistoryLimit(size_t(1) << 30);
        Converter eager(QStringLiteral("zh-hant"));
        eager.setHistoryLimit(5);
        const QString expected = lazy.convert(chinese);
        QVERIFY(expected.startsWith(QStringLiteral("我的頭髮很長後來印表機皇后一隻")));
        QCOMPARE(eager.convert(chinese), expected);
    }

    void threadsShareTheTables()
    {
        QStringList results(8);
        std::vector<std::thread> threads;
        for (int k = 0; k < 8; ++k) {
            threads.emplace_back([&results, k] {
                results[k] = ConvertCorrelation::convert_S2T(QStringLiteral("我的头发很长，后来。"))
                    + ConvertCorrelation::convert_T2S(QStringLiteral("乾淨，乾隆"));
            });
        }
        for (std::thread &t : threads)
            t.join();
        for (const QString &r : results)
            QCOMPARE(r, QStringLiteral("我的頭髮很長，後來。干净，乾隆"));
    }
};

QTEST_GUILESS_MAIN(TestChinese)
#include "tst_chinese.moc"
