// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged music files through the command line's tag and lyrics readers:
// every fixture cut short at several lengths and with bits flipped. A reader
// may report a failure, but it must not crash or hang, and what it prints on
// success must be the documented JSON.
#include "fixtures.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Generous: a sanitizer build is several times slower than a normal one; a
// reader stuck in a loop on a damaged header still runs into it.
constexpr int kTimeoutMs = 90000;

struct Run
{
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const TestEnv &env, const QStringList &args)
{
    QProcess p;
    p.start(TestEnv::cliPath(),
            QStringList { QStringLiteral("--db"), env.file(QStringLiteral("system.db")) } + args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    p.closeWriteChannel();
    r.finished = p.waitForFinished(kTimeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The damaged copies of one file. Cuts fall in the tag blocks at the start
// (tiny lengths, a header's worth), in the middle and just short of the end
// (a tag or index at the end of the file).
QList<QByteArray> truncations(const QByteArray &whole)
{
    QList<QByteArray> out;
    const qsizetype n = whole.size();
    for (const qsizetype cut : { qsizetype(0), qsizetype(1), qsizetype(4), qsizetype(11),
                                 qsizetype(64), qsizetype(300), n / 10, n / 2, n - 129, n - 1 }) {
        if (cut >= 0 && cut < n)
            out << whole.left(cut);
    }
    return out;
}

// Bit flips from a fixed seed, so a failing copy is made again on the next
// run: some in the first 4 KiB (headers, tags, pictures), some anywhere, and
// a few copies with a run of bytes set to 0xFF (sizes and counts gone huge).
QList<QByteArray> flips(const QByteArray &whole, quint32 seed)
{
    QList<QByteArray> out;
    QRandomGenerator rng(seed);
    const qsizetype n = whole.size();
    if (n == 0)
        return out;
    for (int copy = 0; copy < 8; ++copy) {
        QByteArray b = whole;
        const qsizetype span = copy < 4 ? qMin<qsizetype>(n, 4096) : n;
        const int count = copy % 2 == 0 ? 4 : 48;
        for (int i = 0; i < count; ++i) {
            const qsizetype at = qsizetype(rng.bounded(quint32(span)));
            b[at] = char(b.at(at) ^ char(1u << rng.bounded(8u)));
        }
        out << b;
    }
    for (int copy = 0; copy < 3; ++copy) {
        QByteArray b = whole;
        const qsizetype at = qsizetype(rng.bounded(quint32(qMin<qsizetype>(n, 1024))));
        for (qsizetype i = at; i < qMin(n, at + 4); ++i)
            b[i] = char(0xFF);
        out << b;
    }
    return out;
}

} // namespace

class TestCorruptSweep : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;
    QStringList m_fixtures;

private Q_SLOTS:
    void initTestCase()
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                { Fixtures::script(QStringLiteral("make_music.py")), m_made.path(),
                  QStringLiteral("--formats"),
                  QStringLiteral("mp3,flac,wav,wma,m4a,ogg,aac,m4r,ape,mp3_apev2,mp3_id3v1,"
                                 "mp3_twotitle,flac_badpic") });
        QVERIFY(p.waitForFinished(180000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QJsonArray files = QJsonDocument::fromJson(p.readAllStandardOutput())
                                     .object()
                                     .value(QStringLiteral("files"))
                                     .toArray();
        for (const QJsonValue &f : files)
            m_fixtures << f.toObject().value(QStringLiteral("path")).toString();
        QVERIFY2(m_fixtures.size() == 13, "make_music.py made fewer fixtures than asked for");
    }

    void damagedFilesAreRead_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("flipped");
        for (const QString &f : std::as_const(m_fixtures)) {
            const QString name = QFileInfo(f).fileName();
            QTest::newRow(qPrintable(name + QStringLiteral(" truncated"))) << f << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" bit-flipped"))) << f << true;
        }
    }
    void damagedFilesAreRead()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, flipped);
        TestEnv env;
        const QByteArray whole = readAll(fixture);
        QVERIFY(!whole.isEmpty());
        const QList<QByteArray> copies = flipped
            ? flips(whole, qChecksum(QFileInfo(fixture).fileName().toUtf8()))
            : truncations(whole);
        QVERIFY(!copies.isEmpty());

        // The damaged copies keep the fixture's extension: readers choose by it.
        QStringList paths;
        const QString ext = QFileInfo(fixture).suffix();
        for (int i = 0; i < copies.size(); ++i) {
            const QString path = env.file(QStringLiteral("damaged%1.").arg(i) + ext);
            QVERIFY(writeAll(path, copies.at(i)));
            paths << path;
        }

        const Run tags
            = runCli(env, QStringList { QStringLiteral("tags"), QStringLiteral("read") } + paths);
        QVERIFY2(tags.finished, "tags read did not finish");
        QVERIFY2(!tags.crashed, tags.err.constData());
        QCOMPARE(tags.exitCode, 0);
        const QJsonArray read = QJsonDocument::fromJson(tags.out).array();
        QCOMPARE(read.size(), paths.size());
        for (int i = 0; i < read.size(); ++i) {
            const QJsonObject o = read.at(i).toObject();
            QCOMPARE(o.value(QStringLiteral("path")).toString(), paths.at(i));
            const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
            QVERIFY2(o.value(QStringLiteral("length")).toDouble() >= 0.0, json.constData());
        }

        for (const QString &path : std::as_const(paths)) {
            const Run lyrics
                = runCli(env, { QStringLiteral("lyrics"), QStringLiteral("read"), path });
            const QByteArray where = path.toUtf8() + ": " + lyrics.err;
            QVERIFY2(lyrics.finished, where.constData());
            QVERIFY2(!lyrics.crashed, where.constData());
            // A failure is allowed, with its reason; success prints the JSON.
            QVERIFY2(lyrics.exitCode == 0 || lyrics.exitCode == 1, where.constData());
            if (lyrics.exitCode == 0) {
                const QJsonObject o = QJsonDocument::fromJson(lyrics.out).object();
                QVERIFY2(o.contains(QStringLiteral("synced"))
                             && o.contains(QStringLiteral("unsynced")),
                         where.constData());
            } else {
                QVERIFY2(!lyrics.err.trimmed().isEmpty(), where.constData());
            }
        }
    }

    // The frame count of an mp3's Info/Xing header gone huge: TagLib's
    // length in milliseconds overflows to a negative number, which must not
    // reach the playlists as a negative play length.
    void hugeFrameCount_data()
    {
        QTest::addColumn<quint32>("frames");
        QTest::newRow("0x10000015") << quint32(0x10000015);
        QTest::newRow("0x7FFFFFFF") << quint32(0x7FFFFFFF);
        QTest::newRow("0xFFFFFFFF") << quint32(0xFFFFFFFF);
    }
    void hugeFrameCount()
    {
        QFETCH(quint32, frames);
        TestEnv env;
        QByteArray mp3 = readAll(m_made.filePath(QStringLiteral("mp3.mp3")));
        qsizetype at = mp3.indexOf("Info");
        if (at < 0)
            at = mp3.indexOf("Xing");
        QVERIFY2(at >= 0, "the fixture mp3 has no Info/Xing header");
        QVERIFY(mp3.at(at + 7) & 0x01); // the frame count is present
        for (int i = 0; i < 4; ++i)
            mp3[at + 8 + i] = char(frames >> (24 - 8 * i));
        const QString path = env.file(QStringLiteral("frames.mp3"));
        QVERIFY(writeAll(path, mp3));

        const Run tags = runCli(env, { QStringLiteral("tags"), QStringLiteral("read"), path });
        QVERIFY(tags.finished && !tags.crashed);
        QCOMPARE(tags.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(tags.out).array().at(0).toObject();
        QCOMPARE(o.value(QStringLiteral("title")).toString(), QStringLiteral("晴天 Sunny"));
        QVERIFY2(o.value(QStringLiteral("length")).toDouble() >= 0.0, tags.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestCorruptSweep)
#include "tst_corrupt_sweep.moc"
