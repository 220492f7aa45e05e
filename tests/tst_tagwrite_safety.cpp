// SPDX-License-Identifier: GPL-3.0-or-later
// Tag and lyrics writes that cannot lose a music file: a full volume (tmpfs
// and a FAT image) leaves the file byte-identical with the reason on the
// command line; a kill -9 in the middle of a long write leaves the old or
// the new file, judged by flac and mutagen; in-place and copy saves keep
// the file's mode, owner and symbolic link.
#include "fixtures.h"
#include "testenv.h"

#include "musicinfo.h"
#include "musiclyrics.h"
#include "musicwritestream.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QByteArray sha1(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("missing");
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result().toHex();
}

int run(const QString &program, const QStringList &args, QByteArray *out = nullptr, int ms = 300000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(ms))
        return -1;
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name,
                                          { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                            QStringLiteral("/usr/bin"), QStringLiteral("/bin") });
}

// mutagen's view of a file's title, or "unreadable".
QString mutagenTitle(const QString &path)
{
    QByteArray out;
    const QString script = QStringLiteral(
        "import sys, mutagen\n"
        "f = mutagen.File(sys.argv[1])\n"
        "if f is None or f.tags is None: print('unreadable'); sys.exit(0)\n"
        "t = f.tags.get('TIT2') or f.tags.get('title')\n"
        "v = (t.text if hasattr(t, 'text') else t) if t else ['']\n"
        "sys.stdout.buffer.write(('%d:' % len(v[0])).encode() + v[0][:20].encode('utf-8'))\n");
    if (run(kPython, { QStringLiteral("-c"), script, path }, &out) != 0)
        return QStringLiteral("unreadable");
    return QString::fromUtf8(out);
}

// A small volume of the given kind mounted in a folder of its own; tmpfs,
// or a FAT image (loop-mounted, or through fusefat where the kernel has no
// FAT driver). Mounting needs root; why() says what stopped it, for a QSKIP.
// Unmounted when it goes.
class Volume
{
public:
    explicit Volume(const QString &kind)
        : m_kind(kind)
    {
        if (geteuid() != 0) {
            m_log = "mounting a small volume needs root";
            return;
        }
        m_point = m_dir.filePath(QStringLiteral("mnt"));
        QDir().mkpath(m_point);
        if (kind == QLatin1String("tmpfs")) {
            m_mounted = run(QStringLiteral("mount"),
                            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                              QStringLiteral("size=1m"), QStringLiteral("tmpfs"), m_point },
                            &m_log)
                == 0;
            return;
        }
        const QString image = m_dir.filePath(QStringLiteral("fat.img"));
        const QString mkfs = tool(QStringLiteral("mkfs.vfat"));
        if (mkfs.isEmpty()
            || run(mkfs, { QStringLiteral("-C"), image, QStringLiteral("2048") }, &m_log) != 0)
            return;
        m_mounted = run(QStringLiteral("mount"),
                        { QStringLiteral("-o"), QStringLiteral("loop"), image, m_point }, &m_log)
            == 0;
        if (!m_mounted && !tool(QStringLiteral("fusefat")).isEmpty()) {
            m_mounted = run(tool(QStringLiteral("fusefat")),
                            { QStringLiteral("-o"), QStringLiteral("rw+"), image, m_point }, &m_log)
                == 0;
        }
    }
    ~Volume()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), { m_point });
    }
    bool mounted() const { return m_mounted; }
    QString why() const
    {
        return QStringLiteral("cannot mount a %1 volume here: %2")
            .arg(m_kind, QString::fromUtf8(m_log));
    }
    QString path(const QString &name) const { return m_point + QLatin1Char('/') + name; }
    // Copies `source` onto the volume as `name`; its path there, or empty.
    QString put(const QString &source, const QString &name) const
    {
        return QFile::copy(source, path(name)) ? path(name) : QString();
    }
    QString point() const { return m_point; }

    // Writes a filler file until the volume takes no more bytes.
    void fill() const
    {
        QFile f(path(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray big(64 * 1024, 'f');
        while (f.write(big) == big.size()) { }
        const QByteArray small(512, 'f');
        while (f.write(small) == small.size()) { }
        f.close();
    }

private:
    QString m_kind;
    QTemporaryDir m_dir;
    QString m_point;
    QByteArray m_log;
    bool m_mounted = false;
};

} // namespace

class TestTagWriteSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;

    QString made(const QString &name) const
    {
        return m_made.filePath(QStringLiteral("small/") + name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(kPython).isExecutable(), "the judge needs /usr/bin/python3");
        QVERIFY2(run(kPython, { QStringLiteral("-c"), QStringLiteral("import mutagen") }) == 0,
                 "the judge needs python3-mutagen");
        QVERIFY(Fixtures::makeMusic(m_made.filePath(QStringLiteral("small")),
                                    QStringLiteral("mp3,flac")));
    }

    // A save that needs more room than the volume has leaves the music file
    // byte-identical, leaves no temporary file, and says why (exit 1).
    void fullVolume_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("args"); // FILE stands for the music file
        const QString longTitle(6000, QLatin1Char('t'));
        for (const QString &kind : { QStringLiteral("tmpfs"), QStringLiteral("fat") }) {
            for (const QString &file : { QStringLiteral("mp3.mp3"), QStringLiteral("flac.flac") }) {
                QTest::addRow("%s %s tags write", qPrintable(kind), qPrintable(file))
                    << kind << file
                    << QStringList { QStringLiteral("tags"), QStringLiteral("write"),
                                     QStringLiteral("FILE"), QStringLiteral("--title"), longTitle };
                QTest::addRow("%s %s lyrics write", qPrintable(kind), qPrintable(file))
                    << kind << file
                    << QStringList { QStringLiteral("lyrics"), QStringLiteral("write"),
                                     QStringLiteral("FILE"), QStringLiteral("--unsynced"),
                                     QStringLiteral("LYRICS") };
                QTest::addRow("%s %s picture-set", qPrintable(kind), qPrintable(file))
                    << kind << file
                    << QStringList { QStringLiteral("tags"), QStringLiteral("picture-set"),
                                     QStringLiteral("FILE"), QStringLiteral("--type"),
                                     QStringLiteral("3"),    QStringLiteral("IMAGE") };
            }
        }
    }
    void fullVolume()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QStringList, args);
        Volume volume(kind);
        if (!volume.mounted())
            QSKIP(qPrintable(volume.why()));
        TestEnv env;
        const QString music = volume.put(made(file), file);
        QVERIFY(!music.isEmpty());
        // Lyrics of 40 000 characters and a noisy picture do not fit any padding.
        const QString lyrics
            = env.writeFile(QStringLiteral("lyrics.txt"), QString(20000, QChar(0x6b4c)).toUtf8());
        QImage noise(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(
                    x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x + y * 31) % 256));
        const QString image = env.file(QStringLiteral("noise.png"));
        QVERIFY(noise.save(image));
        volume.fill();
        const QByteArray before = sha1(music);
        const QStringList entries
            = QDir(volume.point())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        args.replaceInStrings(QRegularExpression(QStringLiteral("^FILE$")), music);
        args.replaceInStrings(QRegularExpression(QStringLiteral("^LYRICS$")), lyrics);
        args.replaceInStrings(QRegularExpression(QStringLiteral("^IMAGE$")), image);
        const TestEnv::CliResult r = env.cli(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("磁盘空间不足")),
                 r.err.constData());
        QCOMPARE(sha1(music), before);
        QCOMPARE(
            QDir(volume.point()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            entries);
        QVERIFY(!mutagenTitle(music).startsWith(QLatin1String("unreadable")));
    }

    // With room on the volume, a save that grows the tag replaces the file
    // by its new copy, on tmpfs and on FAT alike (rename over a file).
    void growingSaveWithRoom_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        for (const QString &kind : { QStringLiteral("tmpfs"), QStringLiteral("fat") })
            for (const QString &file : { QStringLiteral("mp3.mp3"), QStringLiteral("flac.flac") })
                QTest::addRow("%s %s", qPrintable(kind), qPrintable(file)) << kind << file;
    }
    void growingSaveWithRoom()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        Volume volume(kind);
        if (!volume.mounted())
            QSKIP(qPrintable(volume.why()));
        TestEnv env;
        const QString music = volume.put(made(file), file);
        QVERIFY(!music.isEmpty());
        const QString title(6000, QLatin1Char('r'));
        const TestEnv::CliResult r = env.cli({ QStringLiteral("tags"), QStringLiteral("write"),
                                               music, QStringLiteral("--title"), title });
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(mutagenTitle(music), QStringLiteral("6000:") + title.left(20));
        if (file.endsWith(QLatin1String(".flac"))) {
            QByteArray out;
            QVERIFY2(run(tool(QStringLiteral("flac")),
                         { QStringLiteral("-t"), QStringLiteral("-s"), music }, &out)
                         == 0,
                     out.constData());
        }
        QCOMPARE(QDir(volume.point()).entryList(QDir::Files | QDir::Hidden), QStringList { file });
    }

    // A write that fails part way (the file size limit of the process stops
    // the copy with EFBIG after the free-space check passed) leaves the file
    // byte-identical and no temporary file, and says why.
    void writeFailsPartWay_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("command");
        QTest::newRow("mp3 tags") << QStringLiteral("mp3.mp3") << QStringLiteral("tags");
        QTest::newRow("flac tags") << QStringLiteral("flac.flac") << QStringLiteral("tags");
        QTest::newRow("mp3 lyrics") << QStringLiteral("mp3.mp3") << QStringLiteral("lyrics");
        QTest::newRow("flac lyrics") << QStringLiteral("flac.flac") << QStringLiteral("lyrics");
    }
    void writeFailsPartWay()
    {
        QFETCH(QString, file);
        QFETCH(QString, command);
        TestEnv env;
        QTemporaryDir dir;
        const QString music = dir.filePath(file);
        QVERIFY(QFile::copy(made(file), music));
        const QByteArray before = sha1(music);
        const QString text(40000, QLatin1Char('w'));
        const QString lyrics = env.writeFile(QStringLiteral("lyrics.txt"), text.toUtf8());
        QStringList args { QStringLiteral("-c"),
                           QStringLiteral("trap '' XFSZ; ulimit -f 48; exec \"$0\" \"$@\""),
                           TestEnv::cliPath(), QStringLiteral("--db"),
                           env.file(QStringLiteral("system.db")) };
        if (command == QLatin1String("tags"))
            args << QStringLiteral("tags") << QStringLiteral("write") << music
                 << QStringLiteral("--title") << text;
        else
            args << QStringLiteral("lyrics") << QStringLiteral("write") << music
                 << QStringLiteral("--unsynced") << lyrics;
        QProcess p;
        p.start(QStringLiteral("/bin/bash"), args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("写入文件失败")), qPrintable(err));
        QCOMPARE(sha1(music), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { file });
    }

    // A save that fits the tag's padding is written in place (same inode);
    // one that grows the tag replaces the file by a complete copy (a new
    // inode) with the old mode and owner, through a symbolic link without
    // replacing the link.
    void writeKinds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp3") << QStringLiteral("mp3.mp3");
        QTest::newRow("flac") << QStringLiteral("flac.flac");
    }
    void writeKinds()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString music = dir.filePath(file);
        QVERIFY(QFile::copy(made(file), music));
        const QString link = dir.filePath(QStringLiteral("link-") + file);
        QVERIFY(QFile::link(music, link));
        const auto save = [&](const QString &title) {
            musicInfo info(link);
            const MusicObject m = info.openMusic(1);
            if (!m)
                return false;
            info.writeMusic_title(m, title);
            return info.saveMusicInfo(m);
        };
        const auto inode = [](const QString &path) {
            struct stat st;
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
        };
        // The first save gives the tag this program's layout.
        QVERIFY(save(QStringLiteral("First")));
        QVERIFY(
            QFile::setPermissions(music, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        if (geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(music).constData(), 4321, 4322), 0);

        const qint64 first = inode(music);
        QVERIFY(save(QStringLiteral("Other")));
        QCOMPARE(inode(music), first);
        QCOMPARE(mutagenTitle(music), QStringLiteral("5:Other"));

        const QString grown(30000, QLatin1Char('g'));
        QVERIFY(save(grown));
        QVERIFY(inode(music) != first);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(mutagenTitle(music), QStringLiteral("30000:") + grown.left(20));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(music).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0604);
        if (geteuid() == 0) {
            QCOMPARE(int(st.st_uid), 4321);
            QCOMPARE(int(st.st_gid), 4322);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A save by copy through symbolic links replaces the real file and
    // leaves every link as it was: a link to the file, a link to that link,
    // and a link to the folder that holds the file.
    void copyThroughLinks_data()
    {
        QTest::addColumn<QString>("via");
        QTest::newRow("link to the file") << QStringLiteral("file-link.flac");
        QTest::newRow("link to a link") << QStringLiteral("link-link.flac");
        QTest::newRow("link to the folder") << QStringLiteral("folder-link/x.flac");
    }
    void copyThroughLinks()
    {
        QFETCH(QString, via);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString music = dir.filePath(QStringLiteral("real/x.flac"));
        QVERIFY(QFile::copy(made(QStringLiteral("flac.flac")), music));
        QVERIFY(QFile::setPermissions(
            music, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        const QStringList links
            = { QStringLiteral("file-link.flac"), QStringLiteral("link-link.flac"),
                QStringLiteral("folder-link") };
        QVERIFY(QFile::link(music, dir.filePath(links.at(0))));
        QVERIFY(QFile::link(dir.filePath(links.at(0)), dir.filePath(links.at(1))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(links.at(2))));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(music).constData(), &before), 0);

        const QString grown(30000, QLatin1Char('l'));
        musicInfo info(dir.filePath(via));
        const MusicObject m = info.openMusic(1);
        QVERIFY(m);
        info.writeMusic_title(m, grown);
        QVERIFY2(info.saveMusicInfo(m), qPrintable(info.saveError()));

        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(music).constData(), &after), 0);
        QVERIFY2(after.st_ino != before.st_ino, "the save did not write a copy");
        QCOMPARE(int(after.st_mode & 0777), 0644);
        QCOMPARE(mutagenTitle(music), QStringLiteral("30000:") + grown.left(20));
        QCOMPARE(QFileInfo(dir.filePath(links.at(0))).symLinkTarget(), music);
        QCOMPARE(QFileInfo(dir.filePath(links.at(1))).symLinkTarget(), dir.filePath(links.at(0)));
        QVERIFY(QFileInfo(dir.filePath(links.at(2))).isSymLink());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList { QStringLiteral("x.flac") });
    }

    // What interrupted saves left beside a file (hidden partial copies) goes
    // with that file's next save by copy, also when an earlier save in this
    // process already looked at the folder; another file's leftovers and
    // other hidden files stay.
    void leftoversGoWithTheirFile()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.flac"));
        const QString b = dir.filePath(QStringLiteral("b.flac"));
        QVERIFY(QFile::copy(made(QStringLiteral("flac.flac")), a));
        QVERIFY(QFile::copy(made(QStringLiteral("flac.flac")), b));
        QFile::setPermissions(a, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(b, QFile::ReadOwner | QFile::WriteOwner);
        const QStringList others
            = { QStringLiteral(".other"), QStringLiteral(".a.flac.flac.cantorel-tag-c0ffee") };
        for (const QString &name : QStringList { QStringLiteral(".a.flac.cantorel-tag-1a2b3c"),
                                                 QStringLiteral(".a.flac.cantorel-tag-4d5e"),
                                                 QStringLiteral(".b.flac.cantorel-tag-777") }
                 + others) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("partial");
        }
        const auto grow = [&](const QString &path) {
            musicInfo info(path);
            const MusicObject m = info.openMusic(1);
            if (!m)
                return false;
            info.writeMusic_title(m, QString(30000, QLatin1Char('t')));
            return info.saveMusicInfo(m);
        };
        const auto files = [&] {
            QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            names.sort();
            return names;
        };
        QVERIFY(grow(a));
        QStringList want = QStringList { QStringLiteral(".b.flac.cantorel-tag-777"),
                                         QStringLiteral("a.flac"), QStringLiteral("b.flac") }
            + others;
        want.sort();
        QCOMPARE(files(), want);
        QVERIFY(grow(b));
        want.removeOne(QStringLiteral(".b.flac.cantorel-tag-777"));
        QCOMPARE(files(), want);
        QCOMPARE(mutagenTitle(b), QStringLiteral("30000:") + QString(20, QLatin1Char('t')));
    }

    // kill -9 at several points of a long write that grows the tag of a
    // ~200 MB file: each time the file is the old or the new one, byte for
    // byte, and an independent reader (flac -t, mutagen) accepts it. The
    // next save removes what an interrupted one left.
    void killDuringGrowingWrite_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("flac") << QStringLiteral("flac");
        QTest::newRow("mp3") << QStringLiteral("mp3");
    }
    void killDuringGrowingWrite()
    {
        QFETCH(QString, ext);
        TestEnv env;
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.") + ext);
        QByteArray out;
        if (ext == QLatin1String("flac")) {
            const QString wav = dir.filePath(QStringLiteral("noise.wav"));
            QVERIFY2(run(tool(QStringLiteral("sox")),
                         { QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                           QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                           QStringLiteral("16"), wav, QStringLiteral("synth"),
                           QStringLiteral("1150"), QStringLiteral("whitenoise") },
                         &out)
                         == 0,
                     out.constData());
            QVERIFY2(run(tool(QStringLiteral("flac")),
                         { QStringLiteral("-0"), QStringLiteral("-s"), QStringLiteral("-f"),
                           QStringLiteral("-T"), QStringLiteral("TITLE=Old"), wav,
                           QStringLiteral("-o"), old },
                         &out)
                         == 0,
                     out.constData());
            QFile::remove(wav);
        } else {
            // Frames of a real lame encoding, repeated to the size wanted;
            // mutagen gives the file its ID3v2 tag.
            const QString wav = dir.filePath(QStringLiteral("noise.wav"));
            const QString part = dir.filePath(QStringLiteral("part.mp3"));
            QVERIFY(run(tool(QStringLiteral("sox")),
                        { QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                          QStringLiteral("-c"), QStringLiteral("2"), wav, QStringLiteral("synth"),
                          QStringLiteral("10"), QStringLiteral("whitenoise") })
                    == 0);
            QVERIFY(run(tool(QStringLiteral("lame")),
                        { QStringLiteral("--quiet"), QStringLiteral("-t"), QStringLiteral("-b"),
                          QStringLiteral("320"), wav, part })
                    == 0);
            const QString script = QStringLiteral(
                "import sys\nfrom mutagen.id3 import ID3, TIT2\n"
                "data = open(sys.argv[1], 'rb').read()\n"
                "with open(sys.argv[2], 'wb') as f:\n"
                "    for i in range(200 * 1024 * 1024 // len(data)): f.write(data)\n"
                "t = ID3(); t.add(TIT2(encoding=3, text=['Old'])); t.save(sys.argv[2], "
                "v2_version=3)\n");
            QVERIFY2(run(kPython, { QStringLiteral("-c"), script, part, old }, &out) == 0,
                     out.constData());
            QFile::remove(wav);
            QFile::remove(part);
        }
        QVERIFY(QFileInfo(old).size() > 150 * 1024 * 1024);
        const QByteArray oldSum = sha1(old);
        const QString grown(100000, QLatin1Char('n'));
        const QStringList args { QStringLiteral("--db"),
                                 env.file(QStringLiteral("system.db")),
                                 QStringLiteral("tags"),
                                 QStringLiteral("write"),
                                 QString(),
                                 QStringLiteral("--title"),
                                 grown };

        // The new file, written without interruption; its time sets the
        // points at which the other runs are killed.
        const QString work = dir.filePath(QStringLiteral("work.") + ext);
        QVERIFY(QFile::copy(old, work));
        QStringList a = args;
        a[4] = work;
        // A first run warms the caches, so that the timed one is as fast
        // as the runs that are killed.
        QCOMPARE(run(TestEnv::cliPath(), a), 0);
        QFile::remove(work);
        QVERIFY(QFile::copy(old, work));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(TestEnv::cliPath(), a), 0);
        const qint64 full = clock.elapsed();
        const QByteArray newSum = sha1(work);
        QVERIFY(newSum != oldSum);

        int killed = 0;
        int keptOld = 0;
        for (const double at : { 0.1, 0.25, 0.4, 0.55, 0.7, 0.85 }) {
            QFile::remove(work);
            QVERIFY(QFile::copy(old, work));
            QProcess p;
            p.start(TestEnv::cliPath(), a);
            QVERIFY(p.waitForStarted(10000));
            QThread::msleep(qMax<qint64>(1, qint64(full * at)));
            p.kill();
            QVERIFY(p.waitForFinished(60000));
            if (p.exitStatus() == QProcess::CrashExit)
                ++killed;
            const QByteArray sum = sha1(work);
            keptOld += sum == oldSum ? 1 : 0;
            QVERIFY2(sum == oldSum || sum == newSum,
                     qPrintable(
                         QStringLiteral("killed at %1 of the write: neither old nor new").arg(at)));
            if (ext == QLatin1String("flac")) {
                QVERIFY2(run(tool(QStringLiteral("flac")),
                             { QStringLiteral("-t"), QStringLiteral("-s"), work }, &out)
                             == 0,
                         out.constData());
            }
            const QString title = mutagenTitle(work);
            QVERIFY2(title == QStringLiteral("3:Old")
                         || title == QStringLiteral("100000:") + grown.left(20),
                     qPrintable(title));
        }
        qInfo("%d of 6 runs killed during a write of %lld ms; %d left the old file, the others the "
              "new",
              killed, full, keptOld);
        QVERIFY2(killed >= 2, "the kills came too late to interrupt a write");

        // What the killed runs left (a partial hidden copy) goes with the
        // next save; the folder then holds only the music files.
        QCOMPARE(run(TestEnv::cliPath(), a), 0);
        QCOMPARE(sha1(work), newSum);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left,
                 (QStringList { QStringLiteral("old.") + ext, QStringLiteral("work.") + ext }));
    }
};

QTEST_GUILESS_MAIN(TestTagWriteSafety)
#include "tst_tagwrite_safety.moc"
