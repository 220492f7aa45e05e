// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program as a process: its command line, and the error log
// shared by copies of it that run at the same time.
#include "databasecorrelation.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

QString programPath()
{
    return TestEnv::binDir() + QStringLiteral("/cantorel");
}

// An environment without any display: a program that tries to start its
// GUI here fails.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// A copy of the program with its own program folder (system.db, errLog.txt).
struct Copy
{
    QTemporaryDir dir;
    QString program;

    Copy()
    {
        program = dir.filePath(QStringLiteral("cantorel"));
        QFile::copy(programPath(), program);
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
        QDir().mkpath(dir.filePath(QStringLiteral("resour")));
        const QDir resour(TestEnv::binDir() + QStringLiteral("/resour"));
        for (const QString &f : resour.entryList(QDir::Files))
            QFile::copy(resour.filePath(f), dir.filePath(QStringLiteral("resour/") + f));
    }
    QString file(const QString &name) const { return dir.filePath(name); }

    // The start counter each start of the main window raises.
    int starts() const
    {
        DataBaseCorrelation::setDefaultDatabase(file(QStringLiteral("system.db")));
        return DataBaseCorrelation::getSetting(Setting::ErrCount);
    }

    void start(QProcess &p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, {});
    }
};

void stop(QProcess &p)
{
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(10000);
    }
}

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --help and --version answer without a display; anything else that
    // looks like an option is bad usage.
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("--version")
            << QStringList { "--version" } << 0 << QByteArray("Cantorel V5.5.0\n");
        QTest::newRow("--help") << QStringList { "--help" } << 0
                                << QByteArray("Usage: cantorel [FILE...]");
        QTest::newRow("-h after a file")
            << QStringList { "x.m3u", "-h" } << 0 << QByteArray("Usage: cantorel [FILE...]");
    }
    void answersWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QTemporaryDir home;
        QProcess p;
        p.setProcessEnvironment(withoutDisplay());
        p.setWorkingDirectory(home.path());
        p.start(programPath(), args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(p.readAllStandardOutput().startsWith(out), "usage or version expected");
        QCOMPARE(p.readAllStandardError(), QByteArray());
    }

    void unknownOptionIsBadUsage()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        Copy copy;
        p.start(copy.program, { QStringLiteral("--fulll"), QStringLiteral("x.m3u") });
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("unknown option: --fulll"));
    }

    // Two copies run at once: the second one leaves the first one's log as
    // it is. Once both ended (one killed), the next start resets it.
    void secondCopyKeepsTheErrorLog()
    {
        Copy copy;
        QVERIFY(copy.dir.isValid());
        // No welcome window: the copies run straight to their main window.
        DataBaseCorrelation::setDefaultDatabase(copy.file(QStringLiteral("system.db")));
        QVERIFY(DataBaseCorrelation::createTables());
        DataBaseCorrelation::setSetting(Setting::Welcome, 0);
        DataBaseCorrelation::setSetting(Setting::ErrCount, 0);

        const QString log = copy.file(QStringLiteral("errLog.txt"));
        QProcess first;
        copy.start(first);
        QTRY_COMPARE_WITH_TIMEOUT(copy.starts(), 1, 60000);
        QFile f(log);
        QVERIFY(f.open(QIODevice::Append));
        f.write("record of the first copy\n");
        f.close();

        QProcess second;
        copy.start(second);
        QTRY_COMPARE_WITH_TIMEOUT(copy.starts(), 2, 60000);
        QVERIFY(QFile::exists(log));
        QFile check(log);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QVERIFY(check.readAll().contains("record of the first copy"));
        check.close();

        stop(second);
        stop(first); // killed: its lock stays behind, stale
        QVERIFY(QFile::exists(log));
        QProcess third;
        copy.start(third);
        QTRY_COMPARE_WITH_TIMEOUT(copy.starts(), 3, 60000);
        QVERIFY(!QFile::exists(log));
        stop(third);
    }
};

QTEST_GUILESS_MAIN(TestApp)
#include "tst_app.moc"
