// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store: tables, settings, templates and bad database files.
#include "databaseconstant.h"
#include "databasecorrelation.h"
#include "programfolder.h"
#include "testenv.h"

#include <QFile>
#include <QtTest>

#include <sqlite3.h>

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshStartCreatesEmptyTables()
    {
        TestEnv env;
        QVERIFY(!QFile::exists(env.file(QStringLiteral("system.db"))));
        QVERIFY(DataBaseCorrelation::createTables());
        QVERIFY(QFile::exists(env.file(QStringLiteral("system.db"))));
        QCOMPARE(DataBaseCorrelation::getDatabFromSQL(QStringLiteral("SELECT * FROM setup")).size(),
                 0);
        QCOMPARE(
            DataBaseCorrelation::getDatabFromSQL(QStringLiteral("SELECT * FROM format")).size(), 0);
        QCOMPARE(DataBaseCorrelation::getDataTableLastId(QStringLiteral("format")), 0);
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Width), 1300);
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::AnalyLevel), QStringLiteral("5|0|0|0"));
    }

    void defaultComesBackInItsOwnType()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QVariant missing = DataBaseCorrelation::getDatabSetup(QStringLiteral("X"), 364);
        QCOMPARE(missing.typeId(), int(QMetaType::Int));
        QCOMPARE(missing.toInt(), 364);
        DataBaseCorrelation::updateDbSetup(QStringLiteral("X"), 364);
        const QVariant stored = DataBaseCorrelation::getDatabSetup(QStringLiteral("X"), 1);
        QCOMPARE(stored.typeId(), int(QMetaType::QString));
        QCOMPARE(stored.toString(), QStringLiteral("364"));
    }

    void writeInsertsOnceThenUpdates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("D:\\Rock'n'Roll");
        QTest::newRow("injection") << QStringLiteral("x'); DROP TABLE setup; --");
        QTest::newRow("chinese") << QStringLiteral("E:/音乐|F:/歌单");
        QTest::newRow("empty") << QString();
    }
    void writeInsertsOnceThenUpdates()
    {
        QFETCH(QString, value);
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::updateDbSetup(QStringLiteral("LikesPath"), QStringLiteral("first"));
        DataBaseCorrelation::updateDbSetup(QStringLiteral("LikesPath"), value);
        QCOMPARE(DataBaseCorrelation::getDatabSetup(QStringLiteral("LikesPath"),
                                                    QStringLiteral("default"))
                     .toString(),
                 value);
        const SqlRows rows = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT COUNT(*) FROM setup WHERE name = ?"),
            { QStringLiteral("LikesPath") });
        QCOMPARE(rows.first().first().toInt(), 1);
    }

    void duplicateNamesReadFirstWriteAll()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        for (const char *v : { "a", "b" })
            QVERIFY(DataBaseCorrelation::setDatabFromSQL(
                QStringLiteral("INSERT INTO setup (name, value) VALUES (?, ?)"),
                { QStringLiteral("Dup"), QString::fromLatin1(v) }));
        QCOMPARE(DataBaseCorrelation::getDatabSetup(QStringLiteral("Dup")).toString(),
                 QStringLiteral("a"));
        DataBaseCorrelation::updateDbSetup(QStringLiteral("Dup"), QStringLiteral("c"));
        const SqlRows rows = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT value FROM setup WHERE name = ?"), { QStringLiteral("Dup") });
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).first().toString(), QStringLiteral("c"));
        QCOMPARE(rows.at(1).first().toString(), QStringLiteral("c"));
    }

    void numericSettingHoldingText()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::updateDbSetup(QStringLiteral("ErrCount"), QStringLiteral("abc"));
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::ErrCount), 0);
        DataBaseCorrelation::updateDbSetup(QStringLiteral("Width"), QStringLiteral(" 900 "));
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Width), 900);
    }

    void nullValueGivesDefault()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        QVERIFY(DataBaseCorrelation::setDatabFromSQL(
            QStringLiteral("INSERT INTO setup (name, value) VALUES (?, NULL)"),
            { QStringLiteral("Volume") }));
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Volume), 80);
    }

    void defaultTemplates()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        QVERIFY(DataBaseCorrelation::insertDefaultTemplates());
        const SqlRows rows = DataBaseCorrelation::getDatabFromSQL(QStringLiteral(
            "SELECT id, name, extension, describe, sort, content FROM format ORDER BY id"));
        QCOMPARE(rows.size(), 7);
        QCOMPARE(DataBaseCorrelation::getDataTableLastId(QStringLiteral("format")), 7);
        const QStringList ext { QStringLiteral("m3u"), QStringLiteral("wpl"),
                                QStringLiteral("pls"), QStringLiteral("m3u8"),
                                QStringLiteral("m3u"), QStringLiteral("txt"),
                                QStringLiteral("xls") };
        const QList<int> sort { 1, 2, 3, 4, 6, 7, 8 };
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(rows.at(i).at(0).toInt(), i + 1);
            QCOMPARE(rows.at(i).at(2).toString(), ext.at(i));
            QCOMPARE(rows.at(i).at(4).toInt(), sort.at(i));
        }
        // The stored template of m3u is the one with the lowest id: row 1.
        const SqlRows m3u = DataBaseCorrelation::getDatabFromSQL(
            QStringLiteral("SELECT content FROM format WHERE extension = ? ORDER BY id LIMIT 1"),
            { QStringLiteral("m3u") });
        QCOMPARE(m3u.first().first().toString(), QStringLiteral("[!Path2]"));

        const QString pls = rows.at(2).at(5).toString();
        QCOMPARE(
            pls,
            QStringLiteral("[playlist]\n{{---\nFile[!Index]=[!Path2]\nTitle[!Index]=[!Title]\n"
                           "Length[!Index]=[!Lenght]---}}\nNumberOfEntries=[!Count]\nVersion=2\n"));
        const QString wpl = rows.at(1).at(5).toString();
        QVERIFY(wpl.startsWith(
            QStringLiteral("<?wpl version=\"1.0\"?>\n<smil>\n    <head>\n        <meta")));
        QVERIFY(wpl.contains(
            QStringLiteral("\n{{---            <media src=\"[!Path2]\"/>---}}\n        </seq>")));
        QVERIFY(wpl.endsWith(QStringLiteral("    </body>\n</smil>")));
        const QString xls = rows.at(6).at(5).toString();
        QVERIFY(xls.contains(QStringLiteral("(づ￣3￣)づ \n")));
        QVERIFY(xls.contains(QStringLiteral("\n合计\t[!Count]\n")));
        QVERIFY(
            xls.endsWith(QStringLiteral("{{---[!Index]\t[!Path]\t[!ExtName]\t[!Title]\t[!Atrist]\t"
                                        "[!Album]\t[!Lenght]\t[!Size]\n---}}")));
        QCOMPARE(rows.at(4).at(5).toString(),
                 QStringLiteral("#EXTM3U\n{{---\n#EXTINF:[!Lenght],[!Title]-[!Atrist]《[!Album]"
                                "》\n[!Path2]\n---}}"));
    }

    void notADatabase()
    {
        TestEnv env;
        env.writeFile(QStringLiteral("system.db"), QByteArray(4096, 'x'));
        QVERIFY(!DataBaseCorrelation::createTables());
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Height), 720);
        DataBaseCorrelation::updateDbSetup(QStringLiteral("Height"), 1);
        QCOMPARE(DataBaseCorrelation::getDatabSetup(QStringLiteral("Height"), QStringLiteral("d"))
                     .toString(),
                 QStringLiteral("d"));
        QVERIFY(
            DataBaseCorrelation::getDatabFromSQL(QStringLiteral("SELECT * FROM format")).isEmpty());
        QVERIFY(!DataBaseCorrelation::setDatabFromSQL(QStringLiteral("DELETE FROM setup")));
        QCOMPARE(DataBaseCorrelation::getDataTableLastId(QStringLiteral("setup")), 0);
        // The file is left as it was: nothing of the user's is overwritten.
        QFile f(env.file(QStringLiteral("system.db")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray(4096, 'x'));
    }

    void lockedDatabaseFailsInsteadOfHanging()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(env.file(QStringLiteral("system.db"))).constData(),
                              &other),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(!DataBaseCorrelation::setDatabFromSQL(
            QStringLiteral("INSERT INTO setup (name, value) VALUES (?, ?)"),
            { QStringLiteral("a"), 1 }));
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Similarity), 70);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        DataBaseCorrelation::updateDbSetup(QStringLiteral("Similarity"), 55);
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::Similarity), 55);
    }

    void tableNameIsNeverPastedFromInput()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::updateDbSetup(QStringLiteral("a"), 1,
                                           QStringLiteral("setup; DROP TABLE format"));
        QCOMPARE(DataBaseCorrelation::getDatabFromSQL(QStringLiteral("SELECT COUNT(*) FROM format"))
                     .size(),
                 1);
        QCOMPARE(DataBaseCorrelation::sqlEscapeCharacter(QStringLiteral("it's")),
                 QStringLiteral("it''s"));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
