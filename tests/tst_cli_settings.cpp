// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli: version, usage and the settings group.
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestCliSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionAndUsage()
    {
        TestEnv env;
        auto r = env.cli({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("Cantorel V5.5.0\n"));
        r = env.cli({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("settings"));
        r = env.cli({QStringLiteral("nosuchgroup")});
        QCOMPARE(r.exitCode, 2);
        r = env.cli({QStringLiteral("settings"), QStringLiteral("get")});
        QCOMPARE(r.exitCode, 2);
    }

    void getAndSet()
    {
        TestEnv env;
        auto r = env.cli({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("Similarity"),
                          QStringLiteral("70")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("70")); // exactly the text, no line feed
        r = env.cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("LikesPath"),
                     QStringLiteral("E:/音乐|D:\\Rock'n'Roll")});
        QCOMPARE(r.exitCode, 0);
        r = env.cli({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("LikesPath")});
        QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("E:/音乐|D:\\Rock'n'Roll"));
    }

    void templates()
    {
        TestEnv env;
        auto r = env.cli({QStringLiteral("settings"), QStringLiteral("templates")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("[]\n"));
        r = env.cli({QStringLiteral("settings"), QStringLiteral("templates"), QStringLiteral("--defaults")});
        QCOMPARE(r.exitCode, 0);
        QJsonArray rows = QJsonDocument::fromJson(r.out).array();
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("[!Path2]"));
        QCOMPARE(rows.at(4).toObject().value(QStringLiteral("sort")).toInt(), 6);
        QCOMPARE(rows.at(6).toObject().value(QStringLiteral("extension")).toString(), QStringLiteral("xls"));
        // Asking again inserts nothing more.
        r = env.cli({QStringLiteral("settings"), QStringLiteral("templates"), QStringLiteral("--defaults")});
        QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 7);
    }

    void unusableDatabase()
    {
        TestEnv env;
        env.writeFile(QStringLiteral("system.db"), QByteArray(1024, 'z'));
        auto r = env.cli({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("Volume"),
                          QStringLiteral("80")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("80"));
        r = env.cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Volume"), QStringLiteral("5")});
        QCOMPARE(r.exitCode, 1);
        r = env.cli({QStringLiteral("settings"), QStringLiteral("templates"), QStringLiteral("--defaults")});
        QCOMPARE(r.exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TestCliSettings)
#include "tst_cli_settings.moc"
