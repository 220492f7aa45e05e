// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis files with a picture field are read from their Ogg pages
// without the tag library. What that gives (fields, lyrics, length, bit
// rate) must be what the tag library's own Vorbis file gives on the same
// bytes, for real encodes of several rates, channel counts and lengths and
// for files whose pages or comment packet are laid out oddly, cut short or
// damaged; and a write through such an object must keep the pictures.
#include "fixtures.h"
#include "testenv.h"

#include "musicfile.h"
#include "musicformats.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace {

const char *const kKeys[] = { "TITLE", "ARTIST", "ALBUM", "DATE", "GENRE" };

struct Reading
{
    bool opened = false;
    bool view = false;
    // Whether the tag library's file was there when asked for.
    bool tagLibFile = false;
    QStringList fields;
    double length = 0;
    long long bitrate = 0;
    OptText synced;
    OptText unsynced;
};

// What Cantorel reads. With `throughTagLib`, the tag library's file is
// asked for first, so the object answers as the tag library's file does.
Reading cantorel(const QString &path, bool throughTagLib)
{
    Reading r;
    const std::unique_ptr<MusicFile> m = MusicFile::open(path, QStringLiteral("ogg"));
    if (!m)
        return r;
    r.opened = true;
    r.view = MusicFormats::isOggReadView(*m);
    if (throughTagLib)
        r.tagLibFile = m->tagLibFile() != nullptr;
    for (int i = 1; i <= 5; ++i)
        r.fields << m->field(i);
    r.length = m->length();
    r.bitrate = m->bitrate();
    const EmbeddedLyrics lyrics = m->lyrics();
    r.synced = lyrics.synced;
    r.unsynced = lyrics.unsynced;
    return r;
}

// What a plain Vorbis file of the tag library reads: the first value of
// each key, the length in milliseconds as seconds, the bit rate in bit/s.
Reading tagLib(const QString &path)
{
    Reading r;
    TagLib::Ogg::Vorbis::File f(QFile::encodeName(path).constData());
    if (!f.isValid())
        return r;
    r.opened = true;
    const TagLib::Ogg::FieldListMap map = f.tag()->fieldListMap();
    for (const char *key : kKeys) {
        const auto it = map.find(key);
        r.fields << (it == map.end() || it->second.isEmpty()
                         ? QString()
                         : QString::fromStdString(it->second.front().to8Bit(true)));
    }
    if (const TagLib::AudioProperties *p = f.audioProperties()) {
        r.length = qMax(0, p->lengthInMilliseconds()) / 1000.0;
        r.bitrate = p->bitrate() * 1000LL;
    }
    return r;
}

QString describe(const Reading &r)
{
    return QStringLiteral(
               "opened %1 view %2 fields [%3] length %4 bitrate %5 synced %6 unsynced %7")
        .arg(r.opened)
        .arg(r.view)
        .arg(r.fields.join(QLatin1Char('|')))
        .arg(r.length)
        .arg(r.bitrate)
        .arg(r.synced.value_or(QStringLiteral("-")), r.unsynced.value_or(QStringLiteral("-")));
}

bool same(const Reading &a, const Reading &b, bool lyrics)
{
    return a.opened == b.opened && a.fields == b.fields && a.length == b.length
        && a.bitrate == b.bitrate
        && (!lyrics || (a.synced == b.synced && a.unsynced == b.unsynced));
}

// The image bytes of a base64 FLAC picture block; empty when it is not one.
QByteArray pictureBlockData(const QString &value)
{
    const QByteArray b = QByteArray::fromBase64(value.toLatin1());
    qsizetype pos = 4;
    const auto length = [&b, &pos]() -> qsizetype {
        if (pos + 4 > b.size())
            return -1;
        const qsizetype n = qFromBigEndian<quint32>(b.constData() + pos);
        pos += 4;
        return n;
    };
    for (int text = 0; text < 2; ++text) {
        const qsizetype n = length();
        if (n < 0)
            return QByteArray();
        pos += n;
    }
    pos += 16;
    const qsizetype n = length();
    return n < 0 || pos + n != b.size() ? QByteArray() : b.mid(pos, n);
}

// The fields mutagen sees, keys in upper case.
QMap<QString, QStringList> mutagenFields(const QString &path)
{
    QMap<QString, QStringList> out;
    const QJsonObject fields = Fixtures::mutagen(path).value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        for (const QJsonValue &v : it.value().toArray())
            out[it.key().toUpper()] << v.toString();
    return out;
}

} // namespace

class TestOggVorbis : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QMap<QString, QString> m_files;

    QString fixture(const QString &name) const { return m_files.value(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess p;
        p.start(Fixtures::python(),
                { Fixtures::script(QStringLiteral("make_ogg.py")), m_dir.path() });
        QVERIFY(p.waitForFinished(300000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QJsonArray files
            = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("files").toArray();
        for (const QJsonValue &f : files)
            m_files.insert(f[QStringLiteral("name")].toString(),
                           f[QStringLiteral("path")].toString());
        QVERIFY(!m_files.isEmpty());
    }

    // `view`: whether the file is read from its pages (an Ogg Vorbis file
    // whose comment the tag library would walk into a picture field);
    // `vorbis`: whether the tag library's Vorbis file parses it.
    void readsAsTheTagLibraryDoes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("view");
        QTest::addColumn<bool>("vorbis");
        const auto row = [](const char *name, bool view, bool vorbis = true) {
            QTest::newRow(name) << QString::fromLatin1(name) << view << vorbis;
        };
        row("rate44k_stereo", true);
        row("rate8k_mono_long", true);
        row("rate48k_6ch", true);
        row("rate96k_mono_short", true);
        row("rate32k_ffmpeg", true);
        row("cover_many_pages", true);
        row("cover_2mb", true);
        row("chinese", true);
        row("lowercase_picture", true);
        row("bad_base64", true);
        row("odd_fields", true);
        // The tag library reads no field at all of this comment.
        row("count_too_large", false);
        row("count_little_large", true);
        row("entry_past_end", true);
        row("segment_pages", true);
        row("exact_255", true);
        row("shared_first_page", true);
        row("short_id_header", true);
        row("rate_zero", true);
        row("rate_zero_nominal0", true);
        row("granule_negative", true);
        row("truncated_last_page", true);
        row("truncated_last_head", true);
        row("cut_in_comment", false);
        row("junk_straddle", true);
        row("junk_fake_page", true);
        row("no_picture", false);
        row("opus_picture", false, false);
        row("oggflac_picture", false, false);
    }

    void readsAsTheTagLibraryDoes()
    {
        QFETCH(QString, name);
        QFETCH(bool, view);
        QFETCH(bool, vorbis);
        const QString path = fixture(name);
        QVERIFY2(QFile::exists(path), qPrintable(name));

        const Reading own = cantorel(path, false);
        const Reading plain = tagLib(path);
        const Reading today = cantorel(path, true);
        QVERIFY(own.opened);
        QCOMPARE(own.view, view);
        QVERIFY(today.tagLibFile);
        QCOMPARE(plain.opened, vorbis);
        qInfo().noquote() << name << describe(own);
        if (vorbis)
            QVERIFY2(same(own, plain, false),
                     qPrintable(describe(own) + QStringLiteral("\n  vs ") + describe(plain)));
        QVERIFY2(same(own, today, true),
                 qPrintable(describe(own) + QStringLiteral("\n  vs ") + describe(today)));
    }

    // Every cut and every flipped byte of two files with pictures: whatever
    // the own reading makes of them is what the tag library makes of them,
    // and nothing crashes.
    void damagedCopiesAgree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("chinese") << QStringLiteral("chinese");
        QTest::newRow("segment_pages") << QStringLiteral("segment_pages");
    }

    void damagedCopiesAgree()
    {
        QFETCH(QString, name);
        QFile source(fixture(name));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const qsizetype head = qMin<qsizetype>(bytes.size(), 6000);
        QList<QPair<QString, QByteArray>> copies;
        for (qsizetype n = 0; n < head; n += 37)
            copies.append({ QStringLiteral("cut at %1").arg(n), bytes.left(n) });
        for (qsizetype n = qMax<qsizetype>(0, bytes.size() - 400); n < bytes.size(); n += 7)
            copies.append({ QStringLiteral("cut at %1").arg(n), bytes.left(n) });
        for (qsizetype at = 0; at < head; at += 29) {
            QByteArray flipped = bytes;
            flipped[at] = char(flipped[at] ^ 0xA5);
            copies.append({ QStringLiteral("byte %1 flipped").arg(at), flipped });
        }
        const QString path = m_dir.filePath(QStringLiteral("damaged.ogg"));
        int views = 0;
        for (const auto &[what, copy] : std::as_const(copies)) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(out.write(copy), copy.size());
            out.close();
            const Reading own = cantorel(path, false);
            const Reading today = cantorel(path, true);
            const QString where = what + QStringLiteral(": ");
            QVERIFY2(
                same(own, today, true),
                qPrintable(where + describe(own) + QStringLiteral("\n  vs ") + describe(today)));
            if (own.view) {
                ++views;
                QVERIFY2(today.tagLibFile, qPrintable(where));
                const Reading plain = tagLib(path);
                QVERIFY2(same(own, plain, false),
                         qPrintable(where + describe(own) + QStringLiteral("\n  vs ")
                                    + describe(plain)));
            }
        }
        // The own reading did its work on many of them.
        QVERIFY2(views > copies.size() / 4, qPrintable(QString::number(views)));
    }

    // A write through the object of a file read from its pages goes through
    // the tag library's file, which keeps the pictures; mutagen judges.
    void writesKeepPictures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("title") << "title"
                               << "TITLE" << QStringList { QStringLiteral("新的标题") };
        QTest::newRow("lyrics") << "lyrics"
                                << "LYRICS:ZH" << QStringList { QStringLiteral("新的歌词") };
        QTest::newRow("remove lyrics") << "remove"
                                       << "LYRICS:ZH" << QStringList();
    }

    void writesKeepPictures()
    {
        QFETCH(QString, change);
        QFETCH(QString, key);
        QFETCH(QStringList, values);
        const QString path = m_dir.filePath(QStringLiteral("write-%1.ogg").arg(change));
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture(QStringLiteral("chinese")), path));
        const QMap<QString, QStringList> before = mutagenFields(path);
        QVERIFY(!before.value(QStringLiteral("METADATA_BLOCK_PICTURE")).isEmpty());
        QVERIFY(!before.value(QStringLiteral("COVERART")).isEmpty());
        {
            std::unique_ptr<MusicFile> m = MusicFile::open(path, QStringLiteral("ogg"));
            QVERIFY(m && MusicFormats::isOggReadView(*m));
            QCOMPARE(m->field(1), QStringLiteral("七里香"));
            if (change == QLatin1String("title")) {
                m->setField(1, values.first());
                // A pending change reads back before the save.
                QCOMPARE(m->field(1), values.first());
                QVERIFY2(m->save(), qPrintable(m->errorString()));
            } else if (change == QLatin1String("lyrics")) {
                LyricsEdit edit;
                edit.unsynced = values.first();
                QVERIFY2(m->saveLyrics(edit), qPrintable(m->errorString()));
            } else {
                QVERIFY2(m->removeLyrics(), qPrintable(m->errorString()));
            }
        }
        // The tag library writes the old-style COVERART picture as a picture
        // block after the other one; its image bytes stay.
        const QMap<QString, QStringList> after = mutagenFields(path);
        const QStringList blocks = after.value(QStringLiteral("METADATA_BLOCK_PICTURE"));
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks.first(), before.value(QStringLiteral("METADATA_BLOCK_PICTURE")).first());
        QCOMPARE(
            pictureBlockData(blocks.last()),
            QByteArray::fromBase64(before.value(QStringLiteral("COVERART")).first().toLatin1()));
        QCOMPARE(after.value(key), values);
        for (const QString &other : { QStringLiteral("ALBUM"), QStringLiteral("DATE"),
                                      QStringLiteral("TITLE"), QStringLiteral("LYRICS:ZH") }) {
            if (other != key)
                QCOMPARE(after.value(other), before.value(other));
        }
        // Read again from its pages, the file says what was written.
        const Reading own = cantorel(path, false);
        QVERIFY(own.view);
        QVERIFY(same(own, cantorel(path, true), true));
        QVERIFY(same(own, tagLib(path), false));
        if (change == QLatin1String("title"))
            QCOMPARE(own.fields.first(), values.first());
        else
            QCOMPARE(own.unsynced,
                     change == QLatin1String("remove") ? OptText() : OptText(values.first()));
    }
};

QTEST_GUILESS_MAIN(TestOggVorbis)
#include "tst_oggvorbis.moc"
