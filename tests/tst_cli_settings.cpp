// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli: version, usage and the settings group.
#include "databasecorrelation.h"
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Starts `count` command-line runs of `settings set KEY VALUEi` at once.
std::vector<std::unique_ptr<QProcess>> startSets(const TestEnv &env, const QString &key, int count)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(TestEnv::cliPath(),
                 { QStringLiteral("--db"), env.file(QStringLiteral("system.db")),
                   QStringLiteral("settings"), QStringLiteral("set"), key,
                   QStringLiteral("v%1").arg(i) });
        runs.push_back(std::move(p));
    }
    return runs;
}

qint64 rowsOf(const QString &key)
{
    const SqlRows rows = DataBaseCorrelation::getDatabFromSQL(
        QStringLiteral("SELECT COUNT(*) FROM setup WHERE name = ?"), { key });
    return rows.isEmpty() ? -1 : rows.first().first().toLongLong();
}

} // namespace

class TestCliSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionAndUsage()
    {
        TestEnv env;
        auto r = env.cli({ QStringLiteral("--version") });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("Cantorel V5.5.0\n"));
        r = env.cli({ QStringLiteral("--help") });
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("settings"));
        r = env.cli({ QStringLiteral("nosuchgroup") });
        QCOMPARE(r.exitCode, 2);
        r = env.cli({ QStringLiteral("settings"), QStringLiteral("get") });
        QCOMPARE(r.exitCode, 2);
    }

    void getAndSet()
    {
        TestEnv env;
        auto r = env.cli({ QStringLiteral("settings"), QStringLiteral("get"),
                           QStringLiteral("Similarity"), QStringLiteral("70") });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("70")); // exactly the text, no line feed
        r = env.cli({ QStringLiteral("settings"), QStringLiteral("set"),
                      QStringLiteral("LikesPath"), QStringLiteral("E:/音乐|D:\\Rock'n'Roll") });
        QCOMPARE(r.exitCode, 0);
        r = env.cli(
            { QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("LikesPath") });
        QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("E:/音乐|D:\\Rock'n'Roll"));
    }

    void templates()
    {
        TestEnv env;
        auto r = env.cli({ QStringLiteral("settings"), QStringLiteral("templates") });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("[]\n"));
        r = env.cli({ QStringLiteral("settings"), QStringLiteral("templates"),
                      QStringLiteral("--defaults") });
        QCOMPARE(r.exitCode, 0);
        QJsonArray rows = QJsonDocument::fromJson(r.out).array();
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("[!Path2]"));
        QCOMPARE(rows.at(4).toObject().value(QStringLiteral("sort")).toInt(), 6);
        QCOMPARE(rows.at(6).toObject().value(QStringLiteral("extension")).toString(),
                 QStringLiteral("xls"));
        // Asking again inserts nothing more.
        r = env.cli({ QStringLiteral("settings"), QStringLiteral("templates"),
                      QStringLiteral("--defaults") });
        QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 7);
    }

    void unusableDatabase()
    {
        TestEnv env;
        env.writeFile(QStringLiteral("system.db"), QByteArray(1024, 'z'));
        auto r = env.cli({ QStringLiteral("settings"), QStringLiteral("get"),
                           QStringLiteral("Volume"), QStringLiteral("80") });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("80"));
        r = env.cli({ QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Volume"),
                      QStringLiteral("5") });
        QCOMPARE(r.exitCode, 1);
        r = env.cli({ QStringLiteral("settings"), QStringLiteral("templates"),
                      QStringLiteral("--defaults") });
        QCOMPARE(r.exitCode, 1);
    }

    // Many programs setting one new key at once: one row, every run
    // succeeds, and the value is one of those written.
    void parallelSetsOfANewKey()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        for (const QString &key :
             { QStringLiteral("NewKeyA"), QStringLiteral("NewKeyB"), QStringLiteral("NewKeyC") }) {
            auto runs = startSets(env, key, 20);
            for (auto &p : runs) {
                QVERIFY(p->waitForFinished(60000));
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            }
            QCOMPARE(rowsOf(key), 1);
            QVERIFY(
                DataBaseCorrelation::getDatabSetup(key).toString().startsWith(QLatin1Char('v')));
        }
    }

    // The desktop program writing the key while command-line runs do.
    void programAndCommandLineTogether()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        const QString key = QStringLiteral("SharedKey");
        auto runs = startSets(env, key, 12);
        int failed = 0;
        for (int i = 0; i < 40; ++i) {
            if (!DataBaseCorrelation::updateDbSetup(key, QStringLiteral("gui%1").arg(i)))
                ++failed;
        }
        for (auto &p : runs) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        QCOMPARE(failed, 0);
        QCOMPARE(rowsOf(key), 1);
    }

    // A database that already holds a key twice (written by an older
    // version) still opens and takes new values.
    void duplicateRowsStillWork()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        QVERIFY(DataBaseCorrelation::setDatabFromSQL(QStringLiteral(
            "INSERT INTO setup (name, value) VALUES ('Twice', 'a'), ('Twice', 'b')")));
        const auto r = env.cli({ QStringLiteral("settings"), QStringLiteral("set"),
                                 QStringLiteral("Twice"), QStringLiteral("c") });
        QCOMPARE(r.exitCode, 0);
        const auto got = env.cli(
            { QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("Twice") });
        QCOMPARE(got.out, QByteArray("c"));
    }

    // --db naming a file that cannot be opened is a failure with its reason.
    void unopenableDatabase_data()
    {
        QTest::addColumn<QString>("db");
        QTest::newRow("folder missing") << QStringLiteral("nowhere/x.db");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }
    void unopenableDatabase()
    {
        QFETCH(QString, db);
        TestEnv env;
        QDir().mkpath(env.file(QStringLiteral("folder")));
        QProcess p;
        p.start(TestEnv::cliPath(),
                { QStringLiteral("--db"), env.file(db), QStringLiteral("settings"),
                  QStringLiteral("get"), QStringLiteral("TextCode") });
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QVERIFY(p.readAllStandardError().contains("--db"));
    }
};

QTEST_GUILESS_MAIN(TestCliSettings)
#include "tst_cli_settings.moc"
