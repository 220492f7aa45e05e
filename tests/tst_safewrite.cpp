// SPDX-License-Identifier: GPL-3.0-or-later
// Every file writer on a real full and a real read-only file system: the old
// file stays byte for byte, no half-written or empty file is left, no
// temporary file stays behind, and the caller is told why.
#include "databasecorrelation.h"
#include "filecorrelation.h"
#include "fixtures.h"
#include "musicinfo.h"
#include "playlistcorrelation.h"
#include "playlistorganiser.h"
#include "safefile.h"
#include "smallvolume.h"
#include "testenv.h"
#include "textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList leftovers(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QLatin1String(".cantorel-")))
            found << name;
    }
    return found;
}

// Each file of a folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        found.insert(name, readAll(folder + QLatin1Char('/') + name));
    return found;
}

QString withCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

} // namespace

class TestSafeWrite : public QObject
{
    Q_OBJECT

    enum Operation { SaveText, SaveSmallText, CopySmall, CopyLarge, Picture, Merge, Move, Convert };
    enum Fault { Full, ReadOnly };

    // The rows of one case on a full and on a read-only drive.
    template<typename T> static void addFaultRows(const char *name, const T &value)
    {
        QTest::addRow("%s, full", name) << value << int(Full);
        QTest::addRow("%s, read-only", name) << value << int(ReadOnly);
    }

    // Makes the fault on the volume: no byte left, or mounted read-only.
    static bool makeFault(const SmallVolume &volume, int fault)
    {
        if (fault == Full) {
            volume.fill();
            return true;
        }
        return volume.remountReadOnly();
    }

private Q_SLOTS:
    // Operations x faults: each writes over an existing file or a new one on
    // the small volume, after the fault was made.
    void writersOnFaultyDrive_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("fault");
        const QList<QPair<const char *, Operation>> operations {
            { "save text", SaveText },        { "save text under 16 KiB", SaveSmallText },
            { "copy small file", CopySmall }, { "copy large file", CopyLarge },
            { "export picture", Picture },    { "merge playlists", Merge },
            { "move playlist", Move },        { "convert playlist", Convert }
        };
        for (const auto &[name, op] : operations)
            addFaultRows(name, int(op));
    }
    void writersOnFaultyDrive()
    {
        QFETCH(int, operation);
        QFETCH(int, fault);
        SmallVolume volume(QStringLiteral("256k"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.why()));
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        QVERIFY(DataBaseCorrelation::insertDefaultTemplates());

        // What exists on the volume before the fault.
        const QByteArray oldList("a.mp3\r\nb.mp3\r\n");
        const QString list = volume.write(QStringLiteral("lists/pl.m3u"), oldList);
        const QString old = volume.write(QStringLiteral("lists/old.bin"), QByteArray(3000, 'o'));
        const QString picture = volume.write(QStringLiteral("lists/cover.png"), "old picture");
        // What comes from elsewhere (the computer's disk).
        const QString small = env.writeFile(QStringLiteral("small.bin"), QByteArray(5000, 's'));
        const QString large = env.writeFile(QStringLiteral("large.bin"), QByteArray(600000, 'l'));
        const QString other = env.writeFile(QStringLiteral("other/pl.m3u"), "c.mp3\r\n");
        QVERIFY(QDir().mkpath(volume.file(QStringLiteral("sub"))));

        QVERIFY(makeFault(volume, fault));

        QString error;
        QString created; // a file that must not appear
        QByteArray keptBefore;
        QString kept; // a file that must stay as it was
        bool ok = true;
        switch (Operation(operation)) {
        case SaveText:
            kept = list;
            ok = FileCorrelation::saveTextFile(list, QString(40000, QLatin1Char('x')),
                                               QStringLiteral("UTF-8"), &error);
            break;
        case SaveSmallText:
            kept = list;
            ok = FileCorrelation::saveTextFile(list, QStringLiteral("c.mp3\n"),
                                               QStringLiteral("UTF-8"), &error);
            break;
        case CopySmall:
            kept = old;
            ok = FileCorrelation::copyFileWithDirs(small, old, &error);
            break;
        case CopyLarge:
            kept = old;
            ok = FileCorrelation::copyFileWithDirs(large, old, &error);
            break;
        case Picture: {
            kept = picture;
            MusicPicture p;
            p.mime = QStringLiteral("image/png");
            p.data = Fixtures::imageBytes(8, 8, Qt::red, "PNG");
            ok = musicInfo::picture_to_file(p, picture, &error);
            break;
        }
        case Merge: {
            kept = list;
            const PlaylistCorrelation::MergeResult r
                = PlaylistCorrelation::mergePlaylists(list, other, QChar(u'\\'), 1);
            ok = r.saved;
            error = r.error;
            break;
        }
        case Move: {
            // Into a folder of the stick where no playlist of that name is.
            created = volume.file(QStringLiteral("sub/pl.m3u"));
            kept = other;
            const std::optional<bool> moved = PlaylistCorrelation::movePlaylists(
                other, volume.file(QStringLiteral("sub")), QChar(u'\\'), &error);
            QVERIFY(moved.has_value());
            ok = *moved;
            break;
        }
        case Convert: {
            kept = list;
            created = volume.file(QStringLiteral("lists/pl.wpl"));
            ok = PlaylistOrganiser::convertPlaylist(list, created, QStringLiteral("wpl"),
                                                    QChar(u'\\'), &error)
                == PlaylistOrganiser::ConvertResult::Ok;
            break;
        }
        }
        QVERIFY2(!ok, "a write on a full or read-only drive reported success");
        QVERIFY2(!error.isEmpty(), "the reason did not reach the caller");
        if (fault == Full)
            QVERIFY2(error.contains(QStringLiteral("No space")), qPrintable(error));
        if (fault == ReadOnly)
            QVERIFY2(error.contains(QStringLiteral("Read-only")), qPrintable(error));
        if (kept == list)
            QCOMPARE(readAll(list), oldList);
        if (kept == old)
            QCOMPARE(readAll(old), QByteArray(3000, 'o'));
        if (kept == picture)
            QCOMPARE(readAll(picture), QByteArray("old picture"));
        if (!created.isEmpty())
            QVERIFY2(!QFileInfo::exists(created), qPrintable(created));
        QCOMPARE(readAll(other), QByteArray("c.mp3\r\n"));
        QCOMPARE(leftovers(volume.file(QStringLiteral("lists"))), QStringList());
        QCOMPARE(leftovers(volume.file(QStringLiteral("sub"))), QStringList());
    }

    // The command line on a full and a read-only stick: exit 1 with the
    // system's reason, and the stick holds exactly what it held before.
    void commandsOnFaultyDrive_data()
    {
        QTest::addColumn<QStringList>("args"); // @ is the stick, # the computer's folder
        QTest::addColumn<int>("fault");
        const QList<QPair<const char *, QStringList>> commands {
            { "convert", { "playlist", "convert", "@/lists/pl.m3u", "--to", "wpl" } },
            { "merge", { "playlist", "merge", "@/lists/pl.m3u", "#/other.m3u" } },
            { "move", { "playlist", "move", "#/other.m3u", "@/lists" } },
            { "number", { "playlist", "number", "@/lists/pl.m3u", "@/lists/q.m3u" } },
            { "copy", { "copy", "#/other.m3u", "@/lists" } },
        };
        for (const auto &[name, args] : commands)
            addFaultRows(name, args);
    }
    void commandsOnFaultyDrive()
    {
        QFETCH(QStringList, args);
        QFETCH(int, fault);
        SmallVolume volume(QStringLiteral("256k"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.why()));
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        QVERIFY(DataBaseCorrelation::insertDefaultTemplates());
        volume.write(QStringLiteral("lists/pl.m3u"), "a.mp3\r\nb.mp3\r\n");
        volume.write(QStringLiteral("lists/q.m3u"), "q.mp3\r\n");
        env.writeFile(QStringLiteral("other.m3u"), "c.mp3\r\n");
        env.writeFile(QStringLiteral("c.mp3"), QByteArray(9000, 'c'));
        QVERIFY(makeFault(volume, fault));
        const QMap<QString, QByteArray> before = contents(volume.file(QStringLiteral("lists")));

        for (QString &a : args)
            a.replace(QLatin1Char('@'), volume.path()).replace(QLatin1Char('#'), env.path());
        const auto r = env.cli(args);
        QCOMPARE(r.exitCode, 1);
        const QString reason = fault == Full ? QStringLiteral("No space left on device")
                                             : QStringLiteral("Read-only file system");
        QVERIFY2(QString::fromUtf8(r.err).contains(reason), r.err.constData());

        QCOMPARE(contents(volume.file(QStringLiteral("lists"))), before);
        QCOMPARE(readAll(env.file(QStringLiteral("other.m3u"))), QByteArray("c.mp3\r\n"));
    }

    // The same writes succeed once there is room again, with the new bytes.
    void writersSucceedWithRoom()
    {
        SmallVolume volume(QStringLiteral("2m"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.why()));
        TestEnv env;
        const QString list = volume.write(QStringLiteral("pl.m3u"), "old\r\n");
        QString error;
        QVERIFY(FileCorrelation::saveTextFile(list, QStringLiteral("new\n"),
                                              QStringLiteral("UTF-8"), &error));
        QCOMPARE(readAll(list), QByteArray("new\r\n"));
        const QString large = env.writeFile(QStringLiteral("large.bin"), QByteArray(600000, 'l'));
        QVERIFY(FileCorrelation::copyFileWithDirs(large, volume.file(QStringLiteral("d/large.bin")),
                                                  &error));
        QCOMPARE(readAll(volume.file(QStringLiteral("d/large.bin"))), QByteArray(600000, 'l'));
        QCOMPARE(leftovers(volume.path()), QStringList());
        QCOMPARE(leftovers(volume.file(QStringLiteral("d"))), QStringList());
    }

    // Text the encoding cannot hold: the file stays and the reason says so.
    void unencodableTextIsNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("emoji in GBK") << QStringLiteral("a\U0001F3B5.mp3") << QStringLiteral("GBK");
        QTest::newRow("lone surrogate in UTF-8")
            << (QStringLiteral("a") + QChar(0xD800)) << QStringLiteral("UTF-8");
        QTest::newRow("hangul in GB2312") << QStringLiteral("한.mp3") << QStringLiteral("GB2312");
    }
    void unencodableTextIsNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoding);
        TestEnv env;
        const QString list = env.writeFile(QStringLiteral("pl.m3u"), "old\r\n");
        QString error;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("无法以")));
        QVERIFY(!FileCorrelation::saveTextFile(list, text, encoding, &error));
        QVERIFY2(error.contains(encoding), qPrintable(error));
        QCOMPARE(readAll(list), QByteArray("old\r\n"));
        QCOMPARE(leftovers(env.path()), QStringList());
    }

    // The one-pass encoders give exactly the bytes of the general one.
    void encodeCrLfMatchesEncoder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoding");
        const QStringList texts {
            QString(),
            QStringLiteral("\n"),
            QStringLiteral("a\nb\r\nc\rd\n\n"),
            QStringLiteral("#EXTINF:269,周杰伦 - 晴天\n音乐\\周杰伦\\晴天.mp3\n"),
            QStringLiteral("€ £ © ü é ñ ß 〇 ⅱ ＇ ´ ・ \u00A0\u3000"),
            QStringLiteral("\U0001F3B5 \U00020000 x"),
            QString(QChar(0xD800)) + QStringLiteral("x"),
            QStringLiteral("x") + QChar(0xDC00),
            QStringLiteral("한국어 日本語 ελληνικά"),
        };
        int i = 0;
        for (const QString &t : texts) {
            for (const char *code : { "UTF-8", "utf-8", "GBK", "gbk", "GB18030", "BIG5", "UTF-16" })
                QTest::addRow("%d %s", i, code) << t << QString::fromLatin1(code);
            ++i;
        }
    }
    void encodeCrLfMatchesEncoder()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoding);
        bool okFast = false;
        bool okGeneral = false;
        const QByteArray fast = TextCodec::encodeCrLf(text, encoding, &okFast);
        const QByteArray general = TextCodec::encode(withCrLf(text), encoding, &okGeneral);
        QCOMPARE(okFast, okGeneral);
        QCOMPARE(fast, general);
    }

    // Only what an interrupted write left is removed: a write still running
    // (its file locked), our other files and the user's files stay.
    void leftoversOfInterruptedWrites()
    {
        TestEnv env;
        const QString folder = env.path();
        const QString stale
            = env.writeFile(QStringLiteral(".cantorel-abcd1234.part"), "half a song");
        const QString journal
            = env.writeFile(QStringLiteral(".cantorel-renaming-abc123.journal"), "x");
        const QString mine = env.writeFile(QStringLiteral(".cantorel-notes.txt"), "user");
        const QString song = env.writeFile(QStringLiteral("a.flac.HmNXXQ"), "user");
        SafeFile live(env.file(QStringLiteral("live.mp3")));
        QVERIFY(live.open());
        QVERIFY(live.write(QByteArray(100, 'l')));
        QVERIFY(SafeFile::isTemporaryName(QFileInfo(live.temporaryPath()).fileName()));

        QCOMPARE(SafeFile::removeLeftovers(folder), 1);
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(live.temporaryPath()));
        QVERIFY(QFileInfo::exists(journal));
        QVERIFY(QFileInfo::exists(mine));
        QVERIFY(QFileInfo::exists(song));
        QVERIFY(live.commit());
        QCOMPARE(readAll(env.file(QStringLiteral("live.mp3"))), QByteArray(100, 'l'));
    }

    // Replacing keeps what the old file was: its permission bits, and a
    // link stays a link to the new content.
    void replacingKeepsModeAndLinks()
    {
        TestEnv env;
        const QString target = env.writeFile(QStringLiteral("pl.m3u"), "old\r\n");
        QVERIFY(QFile::setPermissions(
            target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        const QString link = env.file(QStringLiteral("link.m3u"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(
            FileCorrelation::saveTextFile(link, QStringLiteral("new\n"), QStringLiteral("UTF-8")));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(target), QByteArray("new\r\n"));
        const QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(target).permissions() & bits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }

    // A playlist this user may not write (another user's, or one marked
    // read-only) is not replaced through its writable folder, as the tags
    // of such a music file are not: the write fails and the file stays,
    // with its owner.
    void notWritableTargetIsKept()
    {
#ifdef Q_OS_WIN
        QSKIP("the read-only mark is the file system's own refusal here");
#else
        TestEnv env;
        if (::geteuid() != 0) {
            const QString target = env.writeFile(QStringLiteral("pl.m3u"), "old\r\n");
            QVERIFY(QFile::setPermissions(
                target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            QString error;
            QVERIFY(!FileCorrelation::saveTextFile(target, QStringLiteral("new\n"),
                                                   QStringLiteral("UTF-8"), &error));
            QVERIFY(!error.isEmpty());
            QCOMPARE(readAll(target), QByteArray("old\r\n"));
            return;
        }
        // Root may write every file: the command line runs as another user
        // on a folder everyone may write, holding root's playlist and its own.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is not installed");
        const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(env.path(), everyone));
        const QString shared = env.file(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QFile::setPermissions(shared, everyone));
        const QString db = shared + QStringLiteral("/system.db");
        const QString roots = env.writeFile(QStringLiteral("shared/root.m3u"), "a.mp3\r\n");
        const QString own = env.writeFile(QStringLiteral("shared/own.m3u"), "a.mp3\r\n");
        const QString append = env.writeFile(QStringLiteral("shared/append.m3u"), "b.mp3\r\n");
        const uid_t nobody = 65534;
        QCOMPARE(::chown(QFile::encodeName(own).constData(), nobody, nobody), 0);
        const auto mergeAsNobody = [&](const QString &target) {
            QProcess p;
            p.start(setpriv,
                    { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups"), TestEnv::cliPath(), QStringLiteral("--db"),
                      db, QStringLiteral("playlist"), QStringLiteral("merge"), target, append });
            p.waitForFinished(60000);
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QCOMPARE(mergeAsNobody(own), 0);
        QVERIFY(readAll(own).contains("b.mp3"));
        QCOMPARE(mergeAsNobody(roots), 1);
        QCOMPARE(readAll(roots), QByteArray("a.mp3\r\n"));
        QCOMPARE(QFileInfo(roots).ownerId(), 0u);
        QCOMPARE(
            QDir(shared).entryList({ QStringLiteral(".cantorel-*") }, QDir::Files | QDir::Hidden),
            QStringList());
#endif
    }
};

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
