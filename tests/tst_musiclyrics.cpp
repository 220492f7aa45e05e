// SPDX-License-Identifier: GPL-3.0-or-later
// Lyrics inside music files: round trips per format judged by mutagen, the
// reading rules, removal by key prefixes, the WMA record bytes, the LRC to
// frame conversions, legacy encodings and the `lyrics` commands.
#include "fixtures.h"
#include "musiclyrics.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <QtTest>

namespace {

const QString kNone = QStringLiteral("<none>");
const QString kLrc = QStringLiteral("[ti:x]\n[00:05.00][00:20.00]副歌\n[01:02.345]Hello\n");
const QString kPlain = QStringLiteral("纯文本歌词\n第二行");
const QString kPython = QStringLiteral("/usr/bin/python3");

QString show(const OptText &t)
{
    return t ? *t : kNone;
}

// The lyrics-related content of a file as mutagen, an independent reader,
// sees it, one line per frame or field, plus whether audio is still there.
const char *kJudge = R"PY(
import sys, json, mutagen
from mutagen.id3 import ID3
from mutagen.wave import WAVE
from mutagen.apev2 import APEv2
p, ext = sys.argv[1], sys.argv[2]
out = []
if ext in ('mp3', 'wav'):
    try:
        tags = ID3(p) if ext == 'mp3' else WAVE(p).tags
    except Exception:
        tags = None
    if tags is None:
        out.append('no tag')
    else:
        out.append('v2.%d' % tags.version[1])
        for f in tags.getall('SYLT'):
            out.append('SYLT %s|%s|fmt%d|type%d|enc%d|%s' % (f.lang, f.desc, f.format, f.type,
                       f.encoding, json.dumps(f.text, ensure_ascii=False)))
        for f in tags.getall('USLT'):
            out.append('USLT %s|%s|enc%d|%s' % (f.lang, f.desc, f.encoding, f.text))
        for f in tags.getall('TEXT'):
            out.append('TEXT %s' % f.text[0])
        for f in tags.getall('TIT2'):
            out.append('TIT2 %s' % f.text[0])
elif ext in ('flac', 'ogg'):
    for k, v in mutagen.File(p).tags:
        k = k.lower()
        if 'lyric' in k or 'sync' in k or k.startswith('text') or k == 'title':
            out.append('%s=%s' % (k, v))
elif ext == 'ape':
    for k, v in APEv2(p).items():
        if 'lyric' in k.lower() or k == 'Title':
            out.append('%s=%s' % (k, v))
elif ext == 'wma':
    tags = mutagen.File(p).tags
    for k in sorted(tags.keys()):
        if k.startswith('WM/Lyrics') or k == 'Title':
            v = tags[k][0].value
            out.append('%s=%s' % (k, v.hex() if isinstance(v, bytes) else v))
info = mutagen.File(p).info
out.append('audio' if info.length > 0 else 'no audio')
print(json.dumps(out, ensure_ascii=False))
)PY";

QByteArray le64(quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    return QByteArray(b, 8);
}

QByteArray utf16le(const QString &s)
{
    QByteArray out;
    for (const QChar c : s) {
        char b[2];
        qToLittleEndian<quint16>(c.unicode(), b);
        out.append(b, 2);
    }
    return out;
}

QByteArray record(quint64 time, const QString &text)
{
    return le64(time) + utf16le(text) + QByteArray(2, '\0');
}

QByteArray sha1(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

} // namespace

class TestMusicLyrics : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_fixtures;

    // A fresh copy of a fixture ("tagged" or "plain" folder) in the test's folder.
    QString fixture(const TestEnv &env, const QString &ext, bool tagged = true)
    {
        const QString from
            = m_fixtures.filePath((tagged ? QStringLiteral("tagged/") : QStringLiteral("plain/"))
                                  + ext + QLatin1Char('.') + ext);
        const QString to = env.file(QStringLiteral("song.") + ext);
        QFile::remove(to);
        if (!QFile::copy(from, to))
            qFatal("fixture %s is missing", qPrintable(from));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }

    // Standard output of a Python script; a failure is written to the console
    // and leaves `ok` false.
    static QString python(const QString &script, const QStringList &args, bool *ok = nullptr)
    {
        QProcess p;
        p.start(kPython, QStringList { QStringLiteral("-c"), script } + args);
        const bool good = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit
            && p.exitCode() == 0;
        if (!good)
            qWarning("python3 with mutagen failed: %s", p.readAllStandardError().constData());
        if (ok)
            *ok = good;
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // What mutagen sees; a judge that fails gives a line that matches nothing.
    static QStringList judge(const QString &path, const QString &ext)
    {
        bool ok = false;
        const QString json = python(QString::fromUtf8(kJudge), { path, ext }, &ok);
        if (!ok)
            return { QStringLiteral("the mutagen judge failed") };
        const QJsonArray lines = QJsonDocument::fromJson(json.toUtf8()).array();
        QStringList out;
        for (const QJsonValue &v : lines)
            out << v.toString();
        out.sort();
        return out;
    }

    // Runs mutagen code with `p` bound to the file's path, to build fixtures
    // that other taggers write.
    static bool mutagenEdit(const QString &path, const QString &code)
    {
        bool ok = false;
        python(QStringLiteral(
                   "import sys\nfrom mutagen.id3 import ID3, SYLT, USLT, TEXT\nimport mutagen\n"
                   "from mutagen.wave import WAVE\nfrom mutagen.flac import FLAC\n"
                   "from mutagen.oggvorbis import OggVorbis\nfrom mutagen.apev2 import APEv2\n"
                   "p = sys.argv[1]\n")
                   + code,
               { path }, &ok);
        return ok;
    }

    static bool decodes(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") });
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(kPython).isExecutable(), "the judge needs /usr/bin/python3");
        QProcess check;
        check.start(kPython, { QStringLiteral("-c"), QStringLiteral("import mutagen") });
        QVERIFY2(check.waitForFinished(30000) && check.exitCode() == 0,
                 "the judge needs python3-mutagen");
        const QString maker = Fixtures::script(QStringLiteral("make_music.py"));
        for (const bool tagged : { true, false }) {
            QStringList args {
                maker,
                m_fixtures.filePath(tagged ? QStringLiteral("tagged") : QStringLiteral("plain")),
                QStringLiteral("--formats"), QStringLiteral("mp3,flac,wav,wma,m4a,ogg,ape")
            };
            if (!tagged)
                args << QStringLiteral("--untagged");
            QProcess p;
            p.start(kPython, args);
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("synced");
        QTest::addColumn<QStringList>("judged");
        const QString wma = QString::fromLatin1((record(50000000, QStringLiteral("[00:20.00]副歌"))
                                                 + record(623450000, QStringLiteral("Hello")))
                                                    .toHex());
        QTest::newRow("mp3") << "mp3" << QStringLiteral("[00:05.00][00:20.00]副歌\n[01:02.34]Hello")
                             << QStringList { QStringLiteral(
                                                  "SYLT chi||fmt1|type1|enc1|[[\"[00:20.00]副歌\", "
                                                  "5000], [\"Hello\", 62345]]"),
                                              QStringLiteral("TIT2 晴天 Sunny"),
                                              QStringLiteral("USLT chi||enc1|") + kPlain,
                                              QStringLiteral("audio"), QStringLiteral("v2.3") };
        QTest::newRow("wav")
            << "wav" << QStringLiteral("[00:05.000][00:20.00]副歌\n[01:02.350]Hello")
            << QStringList {
                   QStringLiteral(
                       "SYLT chi||fmt2|type1|enc3|[[\"[00:20.00]副歌\", 500], [\"Hello\", 6235]]"),
                   QStringLiteral("TIT2 晴天 Sunny"), QStringLiteral("USLT chi||enc3|") + kPlain,
                   QStringLiteral("audio"), QStringLiteral("v2.4")
               };
        QTest::newRow("flac") << "flac" << kLrc
                              << QStringList { QStringLiteral("lyrics=") + kPlain,
                                               QStringLiteral("lyricssynced=") + kLrc,
                                               QStringLiteral("title=晴天 Sunny"),
                                               QStringLiteral("audio") };
        QTest::newRow("ogg") << "ogg" << kLrc
                             << QStringList { QStringLiteral("lyrics:zh=") + kPlain,
                                              QStringLiteral("syncedlyrics=") + kLrc,
                                              QStringLiteral("title=晴天 Sunny"),
                                              QStringLiteral("audio") };
        QTest::newRow("ape") << "ape" << kLrc
                             << QStringList { QStringLiteral("LYRICS=") + kPlain,
                                              QStringLiteral("SYNCEDLYRICS=") + kLrc,
                                              QStringLiteral("Title=晴天 Sunny"),
                                              QStringLiteral("audio") };
        QTest::newRow("wma") << "wma"
                             << QStringLiteral("[00:05.00] [00:20.00]副歌\n[01:02.34] Hello")
                             << QStringList { QStringLiteral("Title=晴天 Sunny"),
                                              QStringLiteral("WM/Lyrics=") + kPlain,
                                              QStringLiteral("WM/Lyrics_Synchronised=") + wma,
                                              QStringLiteral("audio") };
    }
    void roundTrip()
    {
        QFETCH(QString, ext);
        QFETCH(QString, synced);
        QFETCH(QStringList, judged);
        TestEnv env;
        const QString music = fixture(env, ext);
        QCOMPARE(musicLyrics::saveLyrics(music, kLrc, kPlain), std::optional<bool>(true));
        const EmbeddedLyrics read = musicLyrics::getLyrics(music);
        QCOMPARE(show(read.synced), synced);
        QCOMPARE(show(read.unsynced), kPlain);
        judged.sort();
        QCOMPARE(judge(music, ext), judged);
        QVERIFY2(decodes(music), "the tagged file no longer decodes");

        // Writing again replaces the lyrics instead of adding more.
        QCOMPARE(musicLyrics::saveLyrics(music, QStringLiteral("[00:01.00]again"),
                                         QStringLiteral("new")),
                 std::optional<bool>(true));
        QCOMPARE(show(musicLyrics::getLyrics(music).unsynced), QStringLiteral("new"));
        QVERIFY(show(musicLyrics::getLyrics(music).synced).contains(QStringLiteral("again")));
        QCOMPARE(judge(music, ext).size(), judged.size());
    }

    void remove_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("extra"); // mutagen code adding more lyrics keys
        QTest::addColumn<QStringList>("left"); // what mutagen sees afterwards
        QTest::newRow("mp3: empty descriptions in any language, and TEXT")
            << "mp3"
            << "t = ID3(p)\nt.add(SYLT(encoding=3, lang='eng', desc='', format=2, type=1, "
               "text=[('e', 10)]))\n"
               "t.add(USLT(encoding=3, lang='chi', desc='note', text='kept'))\n"
               "t.add(TEXT(encoding=3, text=['writer']))\nt.save(v2_version=3)\n"
            << QStringList { QStringLiteral("TIT2 晴天 Sunny"),
                             QStringLiteral("USLT chi|note|enc1|kept"), QStringLiteral("audio"),
                             QStringLiteral("v2.3") };
        QTest::newRow("wav: every lyrics frame")
            << "wav"
            << "w = WAVE(p)\nw.tags.add(USLT(encoding=3, lang='eng', desc='note', text='gone'))\n"
               "w.tags.add(TEXT(encoding=3, text=['writer']))\nw.save()\n"
            << QStringList { QStringLiteral("TIT2 晴天 Sunny"), QStringLiteral("audio"),
                             QStringLiteral("v2.4") };
        QTest::newRow("flac: LYRIC... and SYNCED... fields")
            << "flac"
            << "f = FLAC(p)\nf.tags.append(('LYRICS', 'a'))\nf.tags.append(('SYNCEDLYRICS', 'b'))\n"
               "f.tags.append(('UNSYNCEDLYRICS', 'kept'))\nf.save()\n"
            << QStringList { QStringLiteral("title=晴天 Sunny"),
                             QStringLiteral("unsyncedlyrics=kept"), QStringLiteral("audio") };
        QTest::newRow("ogg: LYRICS..., SYNCEDLYRICS... and TEXT...")
            << "ogg"
            << "f = OggVorbis(p)\nf.tags.append(('LYRICS', 'a'))\nf.tags.append(('TEXT', 'b'))\n"
               "f.tags.append(('UNSYNCEDLYRICS', 'kept'))\nf.save()\n"
            << QStringList { QStringLiteral("title=晴天 Sunny"),
                             QStringLiteral("unsyncedlyrics=kept"), QStringLiteral("audio") };
        QTest::newRow("ape: LYRICS... and SYNCEDLYRICS...")
            << "ape"
            << "a = APEv2(p)\na['Lyrics2'] = 'a'\na['Unsyncedlyrics'] = 'kept'\na.save(p)\n"
            << QStringList { QStringLiteral("Title=晴天 Sunny"),
                             QStringLiteral("Unsyncedlyrics=kept"), QStringLiteral("audio") };
        QTest::newRow("wma: both attributes")
            << "wma" << QString()
            << QStringList { QStringLiteral("Title=晴天 Sunny"), QStringLiteral("audio") };
    }
    void remove()
    {
        QFETCH(QString, ext);
        QFETCH(QString, extra);
        QFETCH(QStringList, left);
        TestEnv env;
        const QString music = fixture(env, ext);
        QCOMPARE(musicLyrics::saveLyrics(music, kLrc, kPlain), std::optional<bool>(true));
        if (!extra.isEmpty())
            QVERIFY(mutagenEdit(music, extra));
        QVERIFY(musicLyrics::removeLyrics(music));
        const EmbeddedLyrics read = musicLyrics::getLyrics(music);
        QCOMPARE(show(read.synced), kNone);
        QCOMPARE(show(read.unsynced), kNone);
        left.sort();
        QCOMPARE(judge(music, ext), left);

        // Nothing left to remove: still a success, and the file is untouched.
        const QByteArray before = sha1(music);
        QVERIFY(musicLyrics::removeLyrics(music));
        QCOMPARE(sha1(music), before);
    }

    // FLAC: unsynchronised lyrics live in LYRICS. LYRICIST is the songwriter;
    // earlier versions wrote lyrics there, which are still read when nothing
    // else holds lyrics and are replaced when lyrics are written, while a
    // one-line credit stays in every case.
    void flacLyricist_data()
    {
        QTest::addColumn<QString>("extra"); // mutagen code making the old file
        QTest::addColumn<QString>("before"); // unsynced lyrics read from it
        QTest::addColumn<QStringList>("written"); // lyric fields after writing "新歌词"
        QTest::addColumn<QStringList>("removed"); // lyric fields after removing
        QTest::newRow("lyrics in LYRICIST and other lyrics in LYRICS")
            << "f = FLAC(p)\nf['LYRICIST'] = '旧歌词\\n第二行'\nf['LYRICS'] = "
               "'别的歌词'\nf.save()\n"
            << QStringLiteral("别的歌词") << QStringList { QStringLiteral("lyrics=新歌词") }
            << QStringList();
        QTest::newRow("lyrics only in LYRICIST")
            << "f = FLAC(p)\nf['LYRICIST'] = '旧歌词\\n第二行'\nf.save()\n"
            << QStringLiteral("旧歌词\n第二行") << QStringList { QStringLiteral("lyrics=新歌词") }
            << QStringList();
        QTest::newRow("timed lyrics in LYRICIST")
            << "f = FLAC(p)\nf['LYRICIST'] = '[00:01.00]一行'\nf.save()\n"
            << QStringLiteral("[00:01.00]一行") << QStringList { QStringLiteral("lyrics=新歌词") }
            << QStringList();
        QTest::newRow("a songwriter credit")
            << "f = FLAC(p)\nf['LYRICIST'] = '方文山'\nf.save()\n"
            << kNone
            << QStringList { QStringLiteral("lyricist=方文山"), QStringLiteral("lyrics=新歌词") }
            << QStringList { QStringLiteral("lyricist=方文山") };
        QTest::newRow("a credit beside lyrics in LYRICS")
            << "f = FLAC(p)\nf['LYRICIST'] = '方文山'\nf['LYRICS'] = '旧歌词'\nf.save()\n"
            << QStringLiteral("旧歌词")
            << QStringList { QStringLiteral("lyricist=方文山"), QStringLiteral("lyrics=新歌词") }
            << QStringList { QStringLiteral("lyricist=方文山") };
        QTest::newRow("one line in LYRICIST that is the new lyrics")
            << "f = FLAC(p)\nf['LYRICIST'] = '新歌词'\nf.save()\n"
            << kNone << QStringList { QStringLiteral("lyrics=新歌词") } << QStringList();
    }
    void flacLyricist()
    {
        QFETCH(QString, extra);
        QFETCH(QString, before);
        QFETCH(QStringList, written);
        QFETCH(QStringList, removed);
        TestEnv env;
        const QString music = fixture(env, QStringLiteral("flac"));
        QVERIFY(mutagenEdit(music, extra));
        QCOMPARE(show(musicLyrics::getLyrics(music).unsynced), before);
        const auto lyricFields = [&] {
            QStringList out;
            for (const QString &line : judge(music, QStringLiteral("flac")))
                if (line.startsWith(QLatin1String("lyric"))
                    || line.contains(QLatin1String("judge")))
                    out << line;
            out.sort();
            return out;
        };
        QCOMPARE(musicLyrics::saveLyrics(music, std::nullopt, QStringLiteral("新歌词")),
                 std::optional<bool>(true));
        QCOMPARE(lyricFields(), written);
        QCOMPARE(show(musicLyrics::getLyrics(music).unsynced), QStringLiteral("新歌词"));
        QVERIFY(musicLyrics::removeLyrics(music));
        QCOMPARE(lyricFields(), removed);
        QCOMPARE(show(musicLyrics::getLyrics(music).unsynced), kNone);
    }

    void id3Reading_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("build"); // mutagen code making the frames
        QTest::addColumn<QString>("synced");
        QTest::addColumn<QString>("unsynced");
        const QString gbkAsLatin1 = QStringLiteral("'周杰伦'.encode('gbk').decode('latin-1')");
        QTest::newRow("mp3 languages in order")
            << "mp3"
            << "t = ID3()\nt.add(USLT(encoding=3, lang='eng', desc='', text='E'))\n"
               "t.add(USLT(encoding=3, lang='zho', desc='', text='Z'))\n"
               "t.add(SYLT(encoding=3, lang='kor', desc='', format=1, type=1, text=[('k', "
               "1000)]))\n"
               "t.add(SYLT(encoding=3, lang='XXX', desc='', format=1, type=1, text=[('x', "
               "62345)]))\n"
               "t.save(p)\n"
            << "[01:02.34]x"
            << "Z";
        QTest::newRow("mp3 descriptions are passed over, TEXT is the fallback")
            << "mp3"
            << "t = ID3()\nt.add(USLT(encoding=3, lang='chi', desc='d', text='no'))\n"
               "t.add(SYLT(encoding=3, lang='chi', desc='d', format=1, type=1, text=[('no', 1)]))\n"
               "t.add(TEXT(encoding=3, text=['writer']))\nt.save(p)\n"
            << kNone << "writer";
        QTest::newRow("mp3 legacy bytes declared Latin-1 are repaired")
            << "mp3"
            << QStringLiteral("t = ID3()\nt.add(TEXT(encoding=0, text=[%1]))\n"
                              "t.add(SYLT(encoding=0, lang='chi', desc='', format=1, type=1, "
                              "text=[(%1, 15600)]))\n"
                              "t.save(p, v2_version=3)\n")
                   .arg(gbkAsLatin1)
            << "[00:15.60]周杰伦"
            << "周杰伦";
        QTest::newRow("mp3 SYLT in format 2 is read as milliseconds")
            << "mp3"
            << "t = ID3()\nt.add(SYLT(encoding=3, lang='eng', desc='', format=2, type=1, "
               "text=[('a', 62345), ('b', 600000)]))\nt.save(p)\n"
            << "[01:02.34]a\n[10:00.00]b" << kNone;
        QTest::newRow("mp3 SYLT of unknown format is passed over")
            << "mp3"
            << "t = ID3()\nt.add(SYLT(encoding=3, lang='chi', desc='', format=0, type=1, "
               "text=[('a', 1)]))\n"
               "t.add(SYLT(encoding=3, lang='eng', desc='', format=1, type=1, text=[('b', "
               "2000)]))\nt.save(p)\n"
            << "[00:02.00]b" << kNone;
        QTest::newRow("wav times are hundredths")
            << "wav"
            << "w = WAVE(p)\nw.add_tags()\n"
               "w.tags.add(SYLT(encoding=3, lang='chi', desc='', format=2, type=1, text=[('a', "
               "1560), ('b', 6235)]))\n"
               "w.tags.add(TEXT(encoding=3, text=['writer']))\nw.save()\n"
            << "[00:15.600]a\n[01:02.350]b"
            << "writer";
    }
    void id3Reading()
    {
        QFETCH(QString, ext);
        QFETCH(QString, build);
        QFETCH(QString, synced);
        QFETCH(QString, unsynced);
        TestEnv env;
        const QString music = fixture(env, ext, false);
        QVERIFY(mutagenEdit(music, build));
        const EmbeddedLyrics read = musicLyrics::getLyrics(music);
        QCOMPARE(show(read.synced), synced);
        QCOMPARE(show(read.unsynced), unsynced);
    }

    void mp3WithoutTag()
    {
        TestEnv env;
        const QString music = fixture(env, QStringLiteral("mp3"), false);
        QCOMPARE(judge(music, QStringLiteral("mp3")), QStringList({ "audio", "no tag" }));
        const EmbeddedLyrics read = musicLyrics::getLyrics(music);
        QVERIFY(!read.synced && !read.unsynced);
        QCOMPARE(musicLyrics::saveLyrics(music, std::nullopt, QStringLiteral("词")),
                 std::optional<bool>(true));
        QCOMPARE(judge(music, QStringLiteral("mp3")),
                 QStringList({ "USLT chi||enc1|词", "audio", "v2.3" }));
    }

    void syltTimesBeyond32BitsAreSkipped()
    {
        TestEnv env;
        const QString music = fixture(env, QStringLiteral("mp3"), false);
        QCOMPARE(musicLyrics::saveLyrics(music, QStringLiteral("[99999:00.00]late\n[00:01.00]ok")),
                 std::optional<bool>(true));
        QCOMPARE(show(musicLyrics::getLyrics(music).synced), QStringLiteral("[00:01.00]ok"));
    }

    void vorbisFieldsInStoredOrder_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("synced");
        QTest::addColumn<QString>("unsynced");
        QTest::newRow("flac plain text under a SYNCED name is unsynchronised")
            << "flac"
            << "f = FLAC(p)\nf.tags.append(('LYRICSSYNCED', 'just words'))\nf.save()\n"
            << kNone << "just words";
        QTest::newRow("flac first field in stored order, not by name")
            << "flac"
            << "f = FLAC(p)\nf.tags.append(('LYRICS_B', 'b'))\nf.tags.append(('LYRICS_A', 'a'))\n"
               "f.tags.append(('lyricsSynced', '[00:01.00]x'))\nf.save()\n"
            << "[00:01.00]x"
            << "b";
        QTest::newRow("ogg TEXT before LYRICS")
            << "ogg"
            << "f = OggVorbis(p)\nf.tags.append(('TEXT', 't'))\nf.tags.append(('LYRICS', 'l'))\n"
               "f.tags.append(('syncedlyrics', 's'))\nf.save()\n"
            << "s"
            << "t";
    }
    void vorbisFieldsInStoredOrder()
    {
        QFETCH(QString, ext);
        QFETCH(QString, build);
        QFETCH(QString, synced);
        QFETCH(QString, unsynced);
        TestEnv env;
        const QString music = fixture(env, ext, false);
        QVERIFY(mutagenEdit(music, build));
        const EmbeddedLyrics read = musicLyrics::getLyrics(music);
        QCOMPARE(show(read.synced), synced);
        QCOMPARE(show(read.unsynced), unsynced);
    }

    void wmaSyncedOnlyKeepsPlainLyrics()
    {
        TestEnv env;
        const QString music = fixture(env, QStringLiteral("wma"));
        QCOMPARE(musicLyrics::saveLyrics(music, std::nullopt, QStringLiteral("old")),
                 std::optional<bool>(true));
        QCOMPARE(musicLyrics::saveLyrics(music, QStringLiteral("[00:01.00]x")),
                 std::optional<bool>(true));
        const EmbeddedLyrics read = musicLyrics::getLyrics(music);
        QCOMPARE(show(read.unsynced), QStringLiteral("old"));
        QCOMPARE(show(read.synced), QStringLiteral("[00:01.00] x"));
    }

    void wmaRecordsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("lrc");
        QTest::newRow("one record") << record(623450000, QStringLiteral("x")) << "[01:02.34] x";
        QTest::newRow("two records")
            << record(0, QStringLiteral("a")) + record(36000000000ULL, QStringLiteral("晴天"))
            << QStringLiteral("[00:00.00] a\n[60:00.00] 晴天");
        QTest::newRow("zero byte at an odd place is no end") << le64(10000000)
                + QByteArray("a\0\0\x01\0\0", 6) << QStringLiteral("[00:01.00] a\u0100");
        QTest::newRow("lone surrogate, later records still read") << le64(0)
                + QByteArray("\x00\xd8"
                             "a\0\0\0",
                             6)
                + record(20000000,
                         QStringLiteral("b")) << QStringLiteral("[00:00.00] \uFFFDa\n[00:02.00] b");
        QTest::newRow("text without its end unit")
            << record(0, QStringLiteral("a")) + le64(1) + QByteArray("b\0", 2) << "[00:00.00] a";
        QTest::newRow("odd byte left over")
            << record(0, QStringLiteral("a")) + QByteArray("\x01", 1) << "[00:00.00] a";
        QTest::newRow("shorter than a time") << QByteArray("\x01\x02\x03", 3) << "";
    }
    void wmaRecordsRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, lrc);
        QCOMPARE(musicLyrics::lrcFromWmaSynced(bytes), lrc);
    }

    void wmaRecordsWritten_data()
    {
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("milliseconds") << "[01:02.345]x" << record(623450000, QStringLiteral("x"));
        QTest::newRow("text after the first bracket, untrimmed")
            << "[00:05.00][00:20.00] Chorus \n[00:06]x"
            << record(50000000, QStringLiteral("[00:20.00] Chorus "))
                + record(60000000, QStringLiteral("x"));
        QTest::newRow("lines not starting with a time are skipped")
            << "[ti:x]\nintro [00:01.00]y\n[00:02]z" << record(20000000, QStringLiteral("z"));
        QTest::newRow("CR LF line ends leave no CR in the text")
            << "[00:01]a\r\n[00:02]b\r\n"
            << record(10000000, QStringLiteral("a")) + record(20000000, QStringLiteral("b"));
        QTest::newRow("seconds with a colon")
            << "[00:12:34]a" << record(123400000, QStringLiteral("a"));
        QTest::newRow("seconds with two points are skipped") << "[00:12.3.4]a" << QByteArray();
    }
    void wmaRecordsWritten()
    {
        QFETCH(QString, lrc);
        QFETCH(QByteArray, bytes);
        QCOMPARE(musicLyrics::wmaSyncedFromLrc(lrc).toHex(), bytes.toHex());
    }

    void lrcToFrameData_data()
    {
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QStringList>("mp3");
        QTest::addColumn<QStringList>("wav");
        QTest::newRow("milliseconds and hundredths")
            << "[01:02.345]Hello" << QStringList { "62345|Hello" } << QStringList { "6235|Hello" };
        QTest::newRow("only the first time tag counts")
            << "[00:05.00][00:20.00]Chorus" << QStringList { "5000|[00:20.00]Chorus" }
            << QStringList { "500|[00:20.00]Chorus" };
        QTest::newRow("tag lines and plain lines are skipped, text trimmed")
            << "[ti:x]\nplain\n  [00:01.00]  padded  \r[00:02]b"
            << QStringList { "1000|padded", "2000|b" } << QStringList { "100|padded", "200|b" };
        QTest::newRow("seconds with two points are skipped")
            << "[00:01.2.3]x\n[00:03]y" << QStringList { "3000|y" } << QStringList { "300|y" };
        QTest::newRow("long minutes") << "[99999:00.00]late" << QStringList { "5999940000|late" }
                                      << QStringList { "599994000|late" };
    }
    void lrcToFrameData()
    {
        QFETCH(QString, lrc);
        QFETCH(QStringList, mp3);
        QFETCH(QStringList, wav);
        QStringList gotMp3;
        for (const auto &p : musicLyrics::getDataFromLrc_mp3(lrc))
            gotMp3 << QString::number(p.first) + QLatin1Char('|') + p.second;
        QStringList gotWav;
        for (const auto &p : musicLyrics::getDataFromLrc_wav(lrc))
            gotWav << QString::number(p.second) + QLatin1Char('|') + p.first;
        QCOMPARE(gotMp3, mp3);
        QCOMPARE(gotWav, wav);
    }

    void cleanNotTimeLyrics_data()
    {
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QString>("clean");
        QTest::newRow("tags and plain lines go") << "[ti:x]\n[00:01]a\nplain\nx [00:02.5]b\r\n"
                                                 << "[00:01]a\nx [00:02.5]b";
        QTest::newRow("nothing timed") << "[ar:y]\nwords"
                                       << "";
    }
    void cleanNotTimeLyrics()
    {
        QFETCH(QString, lrc);
        QFETCH(QString, clean);
        QCOMPARE(musicLyrics::cleanNotTimeLyrics(lrc), clean);
    }

    void convertCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("chinese stays") << QStringLiteral("周杰伦") << QStringLiteral("周杰伦");
        QTest::newRow("ascii stays") << "Hello"
                                     << "Hello";
        QTest::newRow("latin-1 word stays") << QStringLiteral("café") << QStringLiteral("café");
        QTest::newRow("utf-8 bytes read as latin-1")
            << QString::fromLatin1(QStringLiteral("晴天").toUtf8()) << QStringLiteral("晴天");
        // 周杰伦 in GBK.
        QTest::newRow("gbk bytes read as latin-1")
            << QString::fromLatin1("\xd6\xdc\xbd\xdc\xc2\xd7") << QStringLiteral("周杰伦");
        QTest::newRow("empty") << ""
                               << "";
    }
    void convertCode()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(musicLyrics::convertCode(text), result);
    }

    void formatsWithoutLyrics_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("m4a") << "m4a";
        QTest::newRow("upper-case M4A") << "M4A";
    }
    void formatsWithoutLyrics()
    {
        QFETCH(QString, ext);
        TestEnv env;
        const QString plain = fixture(env, QStringLiteral("m4a"));
        const QString music = env.file(QStringLiteral("other.") + ext);
        QVERIFY(QFile::rename(plain, music));
        const QByteArray before = sha1(music);
        QVERIFY(!musicLyrics::saveLyrics(music, kLrc, kPlain).has_value());
        QVERIFY(!musicLyrics::removeLyrics(music));
        const EmbeddedLyrics read = musicLyrics::getLyrics(music);
        QVERIFY(!read.synced && !read.unsynced);
        const auto r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("write"), music,
                                 QStringLiteral("--unsynced"),
                                 env.writeFile(QStringLiteral("u.txt"), "x") });
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(sha1(music), before);
    }

    void missingOrBrokenFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: the file does not exist
        for (const char *ext : { "mp3", "wav", "flac", "ogg", "ape", "wma" })
            QTest::addRow("missing %s", ext)
                << QStringLiteral("gone.") + QLatin1String(ext) << QByteArray();
        for (const char *ext : { "wav", "flac", "ogg", "wma" })
            QTest::addRow("not a %s", ext) << QStringLiteral("text.") + QLatin1String(ext)
                                           << QByteArray("just some text, no music\n");
        // A lyrics tag written into these would be put in front of text, or
        // of a FLAC stream, and the write reported as a success.
        for (const char *ext : { "mp3", "ape" })
            QTest::addRow("text named .%s", ext) << QStringLiteral("text.") + QLatin1String(ext)
                                                 << QByteArray("just some text, no music\n");
        const auto bytesOf = [this](const QString &name) {
            QFile f(m_fixtures.filePath(QStringLiteral("tagged/") + name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("fixture missing");
        };
        QTest::newRow("flac named .mp3")
            << QStringLiteral("flac.mp3") << bytesOf(QStringLiteral("flac.flac"));
        QTest::newRow("mp3 named .ape")
            << QStringLiteral("mp3.ape") << bytesOf(QStringLiteral("mp3.mp3"));
        QTest::newRow("wma named .ogg")
            << QStringLiteral("wma.ogg") << bytesOf(QStringLiteral("wma.wma"));
    }
    void missingOrBrokenFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        TestEnv env;
        const QString music = bytes.isEmpty() ? env.file(name) : env.writeFile(name, bytes);
        const EmbeddedLyrics read = musicLyrics::getLyrics(music);
        QVERIFY(!read.synced && !read.unsynced);
        QCOMPARE(musicLyrics::saveLyrics(music, kLrc, kPlain), std::optional<bool>(false));
        QVERIFY(!musicLyrics::removeLyrics(music));
        if (!bytes.isEmpty()) {
            QFile f(music);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
    }

    // A refused language leaves the file as it was, also when the other
    // kind of lyrics given with it could have been written.
    void badLanguageIsRefused_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("withUnsynced");
        QTest::addColumn<QStringList>("judged");
        const QStringList untagged { QStringLiteral("audio"), QStringLiteral("no tag") };
        QTest::newRow("mp3 synchronised") << "mp3" << false << untagged;
        QTest::newRow("mp3 both kinds") << "mp3" << true << untagged;
        QTest::newRow("wav both kinds") << "wav" << true << untagged;
    }
    void badLanguageIsRefused()
    {
        QFETCH(QString, ext);
        QFETCH(bool, withUnsynced);
        QFETCH(QStringList, judged);
        const OptText unsynced = withUnsynced ? OptText(kPlain) : std::nullopt;
        TestEnv env;
        const QString music = fixture(env, ext, false);
        const QByteArray before = sha1(music);
        QString why;
        QCOMPARE(musicLyrics::saveLyrics(music, kLrc, unsynced, QStringLiteral("chinese"), &why),
                 std::optional<bool>(false));
        QCOMPARE(why, QStringLiteral("语言代码不是三个字母：chinese"));
        QCOMPARE(judge(music, ext), judged);
        QCOMPARE(sha1(music), before);
    }

    // A save that gives no lyrics leaves an existing file byte for byte as
    // it was, and fails on a missing one.
    void writingNothing_data()
    {
        QTest::addColumn<QString>("ext");
        for (const char *ext : { "mp3", "wav", "flac", "ogg", "ape", "wma" })
            QTest::newRow(ext) << QString::fromLatin1(ext);
    }
    void writingNothing()
    {
        QFETCH(QString, ext);
        TestEnv env;
        const QString music = fixture(env, ext);
        QVERIFY(musicLyrics::saveLyrics(music, kLrc, kPlain).value_or(false));
        const QByteArray before = sha1(music);
        QCOMPARE(musicLyrics::saveLyrics(music), std::optional<bool>(true));
        QCOMPARE(sha1(music), before);
        QString why;
        QCOMPARE(musicLyrics::saveLyrics(env.file(QStringLiteral("gone.") + ext), std::nullopt,
                                         std::nullopt, QStringLiteral("chi"), &why),
                 std::optional<bool>(false));
        QCOMPARE(why, QStringLiteral("文件不存在"));
    }

    void cliReadWriteRemove()
    {
        TestEnv env;
        const QString music = fixture(env, QStringLiteral("flac"));
        const QString lrc = env.writeFile(QStringLiteral("s.lrc"), kLrc.toUtf8());
        const QString txt = env.writeFile(QStringLiteral("u.txt"), kPlain.toUtf8());
        auto r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("write"), music,
                           QStringLiteral("--synced"), lrc, QStringLiteral("--unsynced"), txt });
        QVERIFY2(r.exitCode == 0, r.err.constData());
        r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("read"), music });
        QCOMPARE(r.exitCode, 0);
        QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value("synced").toString(), kLrc);
        QCOMPARE(o.value("unsynced").toString(), kPlain);
        r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("remove"), music });
        QCOMPARE(r.exitCode, 0);
        r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("read"), music });
        QCOMPARE(r.out, QByteArray("{\"synced\":null,\"unsynced\":null}\n"));

        r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("read"),
                      env.file(QStringLiteral("gone.mp3")) });
        QCOMPARE(r.exitCode, 1);
        r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("remove"),
                      env.file(QStringLiteral("gone.mp3")) });
        QCOMPARE(r.exitCode, 1);
        r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("write"),
                      env.file(QStringLiteral("gone.mp3")), QStringLiteral("--unsynced"), txt });
        QCOMPARE(r.exitCode, 1);
        r = env.cli({ QStringLiteral("lyrics"), QStringLiteral("write"),
                      env.file(QStringLiteral("gone.mp3")) });
        QCOMPARE(r.exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TestMusicLyrics)
#include "tst_musiclyrics.moc"
