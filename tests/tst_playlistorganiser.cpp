// SPDX-License-Identifier: GPL-3.0-or-later
// Batch renames of playlists (numbering) that are killed halfway, names at
// the file system's limit, and what older versions left behind.
#include "playlistorganiser.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the folder: its name and its content.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name, readAll(folder + QLatin1Char('/') + name));
    return out;
}

} // namespace

class TestPlaylistOrganiser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // kill -9 at several points of numbering 3,000 playlists; then the next
    // analysis or numbering gives every playlist a playlist name again:
    // none is lost, none left under a temporary name.
    void killedNumberingIsRecovered_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("recovery");
        for (int ms : { 40, 90, 140, 220 }) {
            QTest::addRow("%d ms, analysis", ms) << ms << QStringLiteral("analyse");
            QTest::addRow("%d ms, next numbering", ms) << ms << QStringLiteral("number");
        }
    }
    void killedNumberingIsRecovered()
    {
        QFETCH(int, delayMs);
        QFETCH(QString, recovery);
        TestEnv env;
        const QString folder = env.file(QStringLiteral("lists"));
        QStringList files;
        QList<QByteArray> originals;
        for (int i = 0; i < 3000; ++i) {
            const QByteArray content = "song-" + QByteArray::number(i) + ".mp3\r\n";
            files << env.writeFile(QStringLiteral("lists/p%1.m3u").arg(i), content);
            originals << content;
        }
        QProcess p;
        p.start(TestEnv::cliPath(),
                QStringList { QStringLiteral("--db"), env.file(QStringLiteral("system.db")),
                              QStringLiteral("playlist"), QStringLiteral("number") }
                    + files);
        QVERIFY(p.waitForStarted());
        QTest::qWait(delayMs);
        const qint64 pid = p.processId();
        if (pid > 0 && p.state() == QProcess::Running)
            ::kill(pid_t(pid), SIGKILL);
        p.waitForFinished();

        if (recovery == QLatin1String("analyse")) {
            const auto r = env.cli({ QStringLiteral("analyse"), folder });
            QCOMPARE(r.exitCode, 0);
        } else {
            QStringList now;
            for (const QString &name :
                 QDir(folder).entryList({ QStringLiteral("*.m3u") }, QDir::Files))
                now << folder + QLatin1Char('/') + name;
            const auto r = env.cli(
                QStringList { QStringLiteral("playlist"), QStringLiteral("number") } + now);
            QCOMPARE(r.exitCode, 0);
        }
        const QMap<QString, QByteArray> after = contents(folder);
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(it.key().endsWith(QLatin1String(".m3u")), qPrintable(it.key()));
        QList<QByteArray> found = after.values();
        std::sort(found.begin(), found.end());
        std::sort(originals.begin(), originals.end());
        QCOMPARE(found.size(), originals.size());
        QVERIFY(found == originals);
    }

    // The temporary name is short, so a name near the limit of 255 bytes
    // numbers whenever the numbered name still fits.
    void longNamesNumber_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("numbered");
        for (int n : { 242, 250, 253 })
            QTest::addRow("%d bytes", n) << n << true;
        QTest::newRow("254 bytes: the numbered name is too long") << 254 << false;
    }
    void longNamesNumber()
    {
        QFETCH(int, bytes);
        QFETCH(bool, numbered);
        TestEnv env;
        const QString name = QString(bytes - 4, QLatin1Char('n')) + QStringLiteral(".m3u");
        const QString path = env.writeFile(name, "a.mp3\r\n");
        if (!numbered)
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^rename:.*File name too long")));
        const QList<PlaylistOrganiser::Rename> r = PlaylistOrganiser::numberPlaylists({ path });
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().ok, numbered);
        const QString now = numbered ? env.file(QStringLiteral("1 ") + name) : path;
        QCOMPARE(readAll(now), QByteArray("a.mp3\r\n"));
        QCOMPARE(QDir(env.path()).entryList({ QStringLiteral("*.m3u") }, QDir::Files).size(), 1);
        QCOMPARE(QDir(env.path())
                     .entryList({ QStringLiteral(".cantorel-*") }, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // Files older versions left as "NAME.renaming-K-N" get their name back
    // on the next analysis, unless that name has been taken since.
    void oldLeftoversAreRestored()
    {
        TestEnv env;
        env.writeFile(QStringLiteral("l/p1.m3u.renaming-0-0"), "one");
        env.writeFile(QStringLiteral("l/p2.m3u.renaming-17-1"), "two");
        env.writeFile(QStringLiteral("l/p3.m3u.renaming-2-0"), "three, old");
        env.writeFile(QStringLiteral("l/p3.m3u"), "three, new");
        const auto r = env.cli({ QStringLiteral("analyse"), env.file(QStringLiteral("l")) });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(env.file(QStringLiteral("l/p1.m3u"))), QByteArray("one"));
        QCOMPARE(readAll(env.file(QStringLiteral("l/p2.m3u"))), QByteArray("two"));
        QCOMPARE(readAll(env.file(QStringLiteral("l/p3.m3u"))), QByteArray("three, new"));
        QCOMPARE(readAll(env.file(QStringLiteral("l/p3.m3u.renaming-2-0"))),
                 QByteArray("three, old"));
        // The analysis lists the restored playlists.
        QVERIFY2(r.out.contains("p1.m3u") && r.out.contains("p2.m3u"), r.out.constData());
    }

    // A finished batch leaves no journal and no temporary name behind, and
    // swaps of names inside one batch work.
    void finishedBatchLeavesNothing()
    {
        TestEnv env;
        const QString a = env.writeFile(QStringLiteral("1 a.m3u"), "a");
        const QString b = env.writeFile(QStringLiteral("2 b.m3u"), "b");
        const QList<PlaylistOrganiser::Rename> r
            = PlaylistOrganiser::renameAll({ { a, env.file(QStringLiteral("2 b.m3u")) },
                                             { b, env.file(QStringLiteral("1 a.m3u")) } });
        QVERIFY(r.at(0).ok && r.at(1).ok);
        QCOMPARE(readAll(env.file(QStringLiteral("2 b.m3u"))), QByteArray("a"));
        QCOMPARE(readAll(env.file(QStringLiteral("1 a.m3u"))), QByteArray("b"));
        QCOMPARE(QDir(env.path())
                     .entryList({ QStringLiteral(".cantorel-*") }, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPlaylistOrganiser)
#include "tst_playlistorganiser.moc"
