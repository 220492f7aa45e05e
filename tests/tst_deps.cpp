// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/deps.sh, the one place packages are installed: with everything
// present it runs no package tool and needs no rights; a package that an
// installed one provides counts as present; a user who cannot install is
// told what to ask an administrator for.
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString script()
{
    return TestEnv::sourceDir() + QStringLiteral("/scripts/deps.sh");
}

// The package names the script asks for, read from its list.
QStringList wantedPackages()
{
    QFile f(script());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("PACKAGES=("));
    const qsizetype end = text.indexOf(QLatin1Char(')'), start);
    if (start < 0 || end < 0)
        return {};
    return text.mid(start + 10, end - start - 10)
        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// A folder of stand-ins for the tools the script may run: each records its
// call in calls.log. `uid` is what `id -u` answers; `sudoWorks` whether
// `sudo -n true` succeeds.
class Stubs
{
public:
    Stubs(int uid, bool sudoWorks)
    {
        write(QStringLiteral("apt-get"), QStringLiteral("echo \"apt-get $*\" >> %1\n").arg(log()));
        write(QStringLiteral("sudo"),
              QStringLiteral("echo \"sudo $*\" >> %1\n"
                             "if [ \"$1\" = -n ]; then exit %2; fi\n"
                             "exec \"$@\"\n")
                  .arg(log())
                  .arg(sudoWorks ? 0 : 1));
        write(QStringLiteral("id"),
              QStringLiteral("if [ \"$1\" = -u ]; then echo %1; else /usr/bin/id \"$@\"; fi\n")
                  .arg(uid));
    }
    // A package database holding `lines` (state|name|provides).
    void setDatabase(const QStringList &lines)
    {
        QFile f(m_dir.filePath(QStringLiteral("db.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + "\n");
        f.close();
        write(QStringLiteral("dpkg-query"),
              QStringLiteral("cat %1\n").arg(m_dir.filePath(QStringLiteral("db.txt"))));
        m_fakeDatabase = true;
    }
    // A package database that cannot be read.
    void setFailingDatabase()
    {
        write(QStringLiteral("dpkg-query"),
              QStringLiteral("echo 'dpkg-query: error' >&2\nexit 2\n"));
        m_fakeDatabase = true;
    }
    QString log() const { return m_dir.filePath(QStringLiteral("calls.log")); }
    QStringList calls() const
    {
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    struct Result
    {
        int exitCode = -1;
        QString err;
    };
    Result run() const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   m_dir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        if (m_fakeDatabase)
            env.insert(QStringLiteral("DPKG_QUERY"), m_dir.filePath(QStringLiteral("dpkg-query")));
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice()); // no terminal to ask a password on
        p.start(QStringLiteral("/bin/bash"), { script() });
        if (!p.waitForFinished(120000))
            return {};
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                 QString::fromUtf8(p.readAllStandardError()) };
    }

private:
    void write(const QString &name, const QString &body)
    {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/bash\n" + body.toUtf8());
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }

    QTemporaryDir m_dir;
    bool m_fakeDatabase = false;
};

} // namespace

class TestDeps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(wantedPackages().size() > 10, "package list not found"); }

    // This machine has built the program, so everything is there: as root
    // and as a user without sudo, nothing is installed and nothing asked.
    void presentOnThisMachine_data()
    {
        QTest::addColumn<int>("uid");
        QTest::newRow("root") << 0;
        QTest::newRow("user without sudo") << 1000;
    }
    void presentOnThisMachine()
    {
        QFETCH(int, uid);
        Stubs stubs(uid, false);
        const Stubs::Result r = stubs.run();
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(stubs.calls(), QStringList());
    }

    // The package database decides; what is missing is installed (root,
    // or a user with sudo) or named for an administrator.
    void database_data()
    {
        QTest::addColumn<QString>("drop"); // a wanted package left out of the database
        QTest::addColumn<QStringList>("extra"); // further database lines
        QTest::addColumn<int>("uid");
        QTest::addColumn<bool>("sudoWorks");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message"); // expected on stderr

        const QStringList none;
        QTest::newRow("virtual package provided by another")
            << "libqt6svg6-dev"
            << QStringList { QStringLiteral("ii |qt6-svg-dev|libqt6svg6-dev (= 6.4.2-2), foo") }
            << 1000 << false << 0 << none << QString();
        QTest::newRow("multi-arch name")
            << "libblkid-dev" << QStringList { QStringLiteral("ii |libblkid-dev:amd64|") } << 1000
            << false << 0 << none << QString();
        QTest::newRow("removed package, root installs it")
            << "libblkid-dev" << QStringList { QStringLiteral("rc |libblkid-dev|") } << 0 << false
            << 0
            << QStringList { QStringLiteral("apt-get update -qq"),
                             QStringLiteral("apt-get install -y -qq --no-install-recommends "
                                            "libblkid-dev") }
            << QString();
        QTest::newRow("provided only by a removed package")
            << "libqt6svg6-dev" << QStringList { QStringLiteral("rc |qt6-svg-dev|libqt6svg6-dev") }
            << 1000 << false << 1 << QStringList { QStringLiteral("sudo -n true") }
            << "apt-get install libqt6svg6-dev";
        QTest::newRow("user with sudo")
            << "sox" << none << 1000 << true << 0
            << QStringList { QStringLiteral("sudo -n true"),
                             QStringLiteral("sudo apt-get update -qq"),
                             QStringLiteral("apt-get update -qq"),
                             QStringLiteral(
                                 "sudo apt-get install -y -qq --no-install-recommends sox"),
                             QStringLiteral("apt-get install -y -qq --no-install-recommends sox") }
            << QString();
    }
    // Without a package database nothing is installed blindly.
    void noDatabase()
    {
        Stubs stubs(0, false);
        stubs.setFailingDatabase();
        const Stubs::Result r = stubs.run();
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(stubs.calls(), QStringList());
        QVERIFY2(r.err.contains(QStringLiteral("Cannot read the package database")),
                 qPrintable(r.err));
    }

    void database()
    {
        QFETCH(QString, drop);
        QFETCH(QStringList, extra);
        QFETCH(int, uid);
        QFETCH(bool, sudoWorks);
        QFETCH(int, exitCode);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        Stubs stubs(uid, sudoWorks);
        QStringList db;
        for (const QString &p : wantedPackages()) {
            if (p != drop)
                db << QStringLiteral("ii |") + p + QLatin1Char('|');
        }
        stubs.setDatabase(db + extra);
        const Stubs::Result r = stubs.run();
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(stubs.calls(), calls);
        if (!message.isEmpty())
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_MAIN(TestDeps)
#include "tst_deps.moc"
