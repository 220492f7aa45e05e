// SPDX-License-Identifier: GPL-3.0-or-later
// Music tags and pictures on real files made by Debian's encoders and tagged
// by mutagen; mutagen and ffprobe judge what musicInfo wrote.
#include "fixtures.h"
#include "musicinfo.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray runTool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return QByteArray();
    }
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

// What mutagen sees in one file.
QJsonObject judge(const QString &path)
{
    return Fixtures::mutagen(path);
}

QStringList judgeField(const QJsonObject &j, const QString &key)
{
    QStringList out;
    const QJsonObject fields = j.value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) {
            for (const QJsonValue &v : it.value().toArray())
                out << v.toString();
        }
    }
    return out;
}

// ffprobe's complaints (empty for a file that decodes) and its duration.
QByteArray ffprobeErrors(const QString &path)
{
    return runTool(QStringLiteral("ffprobe"),
                   { QStringLiteral("-v"), QStringLiteral("error"), path })
        .trimmed();
}

double ffprobeDuration(const QString &path)
{
    return runTool(QStringLiteral("ffprobe"),
                   { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                     QStringLiteral("format=duration"), QStringLiteral("-of"),
                     QStringLiteral("csv=p=0"), path })
        .trimmed()
        .toDouble();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray pngBytes(int w, int h, bool alpha = false)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(10, 200, 10, 100) : QColor(10, 200, 10));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return out;
}

const QStringList kFields
    = { QStringLiteral("晴天 Sunny"), QStringLiteral("周杰伦"), QStringLiteral("叶惠美"),
        QStringLiteral("2003"), QStringLiteral("Pop") };
const QStringList kNewFields
    = { QStringLiteral("七里香 Qi Li Xiang"), QStringLiteral("Jay Chou"), QStringLiteral("七里香"),
        QStringLiteral("2004"), QStringLiteral("华语流行") };

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class TestTags : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made; // tagged fixtures
    QTemporaryDir m_madeBare; // untagged fixtures

    // A private copy of a made fixture for one test to change.
    QString copyOf(const QString &kind, const QString &ext, QTemporaryDir &dir, bool bare = false)
    {
        const QString from = (bare ? m_madeBare : m_made).filePath(kind + QLatin1Char('.') + ext);
        const QString to = dir.filePath(kind + QLatin1Char('.') + ext);
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return QString();
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }

    static bool make(const QString &dir, const QString &formats, bool untagged)
    {
        return Fixtures::makeMusic(dir, formats, untagged);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(Fixtures::python()), "the judges need Debian's /usr/bin/python3");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty(),
                 "ffprobe is missing");
        QVERIFY(make(m_made.path(),
                     QStringLiteral("mp3,flac,wav,wma,m4a,ogg,aac,m4r,ape,mp3_apev2,mp3_twotitle,"
                                    "mp3_onechar,mp3_id3v1,flac_badpic"),
                     false));
        QVERIFY(make(m_madeBare.path(), QStringLiteral("mp3,wav,aac,ape,flac"), true));
    }

    void readsWhatMutagenWrote_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<int>>("pictureTypes");
        QTest::addColumn<QString>("firstMime");
        const QList<int> frontBack { 3, 4 };
        QTest::newRow("mp3") << "mp3"
                             << "mp3" << kFields[0] << frontBack << "image/png";
        QTest::newRow("flac") << "flac"
                              << "flac" << kFields[0] << frontBack << "image/png";
        QTest::newRow("wav") << "wav"
                             << "wav" << kFields[0] << frontBack << "image/png";
        QTest::newRow("wma") << "wma"
                             << "wma" << kFields[0] << QList<int>() << "";
        QTest::newRow("m4a") << "m4a"
                             << "m4a" << kFields[0] << QList<int>() << "";
        QTest::newRow("ogg") << "ogg"
                             << "ogg" << kFields[0] << QList<int>() << "";
        QTest::newRow("aac") << "aac"
                             << "aac" << kFields[0] << QList<int>() << "";
        QTest::newRow("m4r") << "m4r"
                             << "m4r" << kFields[0] << QList<int>() << "";
        // Another program's APE picture name: read as webp, data unchanged.
        QTest::newRow("ape") << "ape"
                             << "ape" << kFields[0] << QList<int> { 3 } << "image/webp";
        QTest::newRow("mp3 with only APEv2") << "mp3_apev2"
                                             << "mp3" << kFields[0] << QList<int>() << "";
        QTest::newRow("two-value title") << "mp3_twotitle"
                                         << "mp3"
                                         << "Ab" << frontBack << "image/png";
        QTest::newRow("one-character first value") << "mp3_onechar"
                                                   << "mp3"
                                                   << "A/Bc" << frontBack << "image/png";
    }
    void readsWhatMutagenWrote()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ext);
        QFETCH(QString, title);
        QFETCH(QList<int>, pictureTypes);
        QFETCH(QString, firstMime);
        const QString path = m_made.filePath(kind + QLatin1Char('.') + ext);
        musicInfo info(path);
        const MusicObject music = info.openMusic(0);
        QVERIFY(music);
        QCOMPARE(info.getMusic_title(music), title);
        QCOMPARE(info.getMusic_artist(music), kFields[1]);
        QCOMPARE(info.getMusic_album(music), kFields[2]);
        QCOMPARE(info.getMusic_year(music), kFields[3]);
        QCOMPARE(info.getMusic_gener(music), kFields[4]);
        // The true length also through a view that carries none (mp3
        // lengths differ by the encoder delay that mutagen leaves out).
        const double seconds = info.getMusicLenght(2, music).toDouble();
        const double judged = judge(path).value(QStringLiteral("length")).toDouble();
        QVERIFY2(judged > 0 && qAbs(seconds - judged) < 0.06,
                 qPrintable(QStringLiteral("%1 vs %2").arg(seconds).arg(judged)));
        QVERIFY(info.getMusicBitrate(music).endsWith(QLatin1String(" KB")));
        const MusicPictureList pictures = info.getMusic_pictures(music);
        QList<int> types;
        for (const MusicPicture &p : pictures)
            types << p.type;
        QCOMPARE(types, pictureTypes);
        if (!pictures.isEmpty()) {
            QCOMPARE(pictures.first().mime, firstMime);
            QCOMPARE(pictures.first().width, 4u);
            QCOMPARE(pictures.first().height, 2u);
            QVERIFY(pictures.first().data.startsWith("\x89PNG"));
        }
    }

    void readsIdv1OnlyAndTagOnlyApe()
    {
        musicInfo v1(m_made.filePath(QStringLiteral("mp3_id3v1.mp3")));
        const MusicObject m1 = v1.openMusic(0);
        QVERIFY(m1);
        QVERIFY(v1.hasId3);
        QCOMPARE(v1.getMusic_title(m1), QStringLiteral("Sunny"));
        QCOMPARE(v1.getMusic_year(m1), QStringLiteral("2003"));
        QCOMPARE(v1.getMusic_gener(m1), QStringLiteral("Pop"));

        musicInfo ape(m_made.filePath(QStringLiteral("mp3_apev2.mp3")));
        const MusicObject m2 = ape.openMusic(0);
        QVERIFY(m2);
        QVERIFY(!ape.hasId3);
        QVERIFY(ape.hasApeV2);
        QVERIFY(m2->isTagOnly());
        QCOMPARE(m2->length(), 0.0);
    }

    void writeReadsBackThroughMutagen_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("kindOfTag");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("version");
        const QStringList id3v23 { "TIT2", "TPE1", "TALB", "TYER", "TCON" };
        const QStringList id3v24 { "TIT2", "TPE1", "TALB", "TDRC", "TCON" };
        const QStringList xiph { "Title", "Artist", "Album", "DATE", "Genre" };
        const QStringList ape { "Title", "Artist", "Album", "Year", "Genre" };
        QTest::newRow("mp3") << "mp3"
                             << "id3" << id3v23 << "2.3";
        QTest::newRow("wav") << "wav"
                             << "id3" << id3v24 << "2.4";
        QTest::newRow("flac") << "flac"
                              << "vorbis" << xiph << "";
        QTest::newRow("ogg") << "ogg"
                             << "vorbis" << xiph << "";
        QTest::newRow("wma") << "wma"
                             << "asf"
                             << QStringList { "Title", "Author", "WM/AlbumTitle", "WM/Year",
                                              "WM/Genre" }
                             << "";
        const QStringList mp4 { "\u00a9nam", "\u00a9ART", "\u00a9alb", "\u00a9day", "\u00a9gen" };
        QTest::newRow("m4a") << "m4a"
                             << "mp4" << mp4 << "";
        QTest::newRow("m4r") << "m4r"
                             << "mp4" << mp4 << "";
        QTest::newRow("aac") << "aac"
                             << "apev2"
                             << QStringList { "Title", "Artist", "Album", "Year", "GENRE" } << "";
        QTest::newRow("ape") << "ape"
                             << "apev2" << ape << "";
    }
    void writeReadsBackThroughMutagen()
    {
        QFETCH(QString, ext);
        QFETCH(QString, kindOfTag);
        QFETCH(QStringList, keys);
        QFETCH(QString, version);
        QTemporaryDir dir;
        const QString path = copyOf(ext, ext, dir);
        QVERIFY(!path.isEmpty());
        const double before = ffprobeDuration(path);
        const double judgedBefore = judge(path).value(QStringLiteral("length")).toDouble();
        const double ourBefore = musicInfo(path).getMusicLenght(2).toDouble();

        musicInfo info(path);
        const MusicObject music = info.openMusic(1);
        QVERIFY(music);
        for (int i = 0; i < 5; ++i)
            info.writeMusic_info(music, i + 1, kNewFields[i]);
        QVERIFY(info.saveMusicInfo(music));

        const QJsonObject j = judge(path);
        QCOMPARE(j.value(QStringLiteral("kind")).toString(), kindOfTag);
        if (!version.isEmpty())
            QCOMPARE(j.value(QStringLiteral("version")).toString(), version);
        // Each key holds exactly the one new value: old values are replaced.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(judgeField(j, keys[i]), QStringList { kNewFields[i] });
        if (kindOfTag == QLatin1String("id3")) {
            QCOMPARE(j.value(QStringLiteral("pictures")).toArray().size(), 2);
        }
        // mutagen estimates the length of raw AAC from the file size.
        if (ext != QLatin1String("aac"))
            QCOMPARE(j.value(QStringLiteral("length")).toDouble(), judgedBefore);
        QCOMPARE(ffprobeErrors(path), QByteArray());
        // ffprobe estimates the length of ASF files from their size.
        QVERIFY(qAbs(ffprobeDuration(path) - before) < 0.01);

        musicInfo again(path);
        const MusicObject m = again.openMusic(0);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(again.getMusic_info(i + 1, m), kNewFields[i]);
        QCOMPARE(again.getMusicLenght(2, m).toDouble(), ourBefore);
    }

    void writeWithoutTagBlockFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("bare");
        QTest::newRow("mp3 without tags") << "mp3"
                                          << "mp3" << true;
        QTest::newRow("wav without ID3 chunk") << "wav"
                                               << "wav" << true;
        QTest::newRow("aac without APEv2") << "aac"
                                           << "aac" << true;
        QTest::newRow("ape without APEv2") << "ape"
                                           << "ape" << true;
        QTest::newRow("mp3 with only APEv2") << "mp3_apev2"
                                             << "mp3" << false;
    }
    void writeWithoutTagBlockFails()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ext);
        QFETCH(bool, bare);
        QTemporaryDir dir;
        const QString path = copyOf(kind, ext, dir, bare);
        QVERIFY(!path.isEmpty());
        const QByteArray old = fileBytes(path);
        musicInfo info(path);
        const MusicObject music = info.openMusic(1);
        QVERIFY(music);
        info.writeMusic_title(music, QStringLiteral("new"));
        QVERIFY(!info.saveMusicInfo(music));
        MusicPictureList pictures;
        pictures << musicInfo::bytes_to_Picture(pngBytes(3, 3), 3);
        QVERIFY(!info.writeMusic_pictures(pictures, music));
        QCOMPARE(fileBytes(path), old);
        if (bare) {
            // Nothing to read either.
            musicInfo reader(path);
            QCOMPARE(reader.getMusic_title(), QString());
        }
    }

    void picturesRoundTrip_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("mp3") << "mp3" << QList<int> { 1, 3, 8 };
        QTest::newRow("wav") << "wav" << QList<int> { 1, 3, 8 };
        QTest::newRow("flac") << "flac" << QList<int> { 1, 3, 8 };
        QTest::newRow("ape") << "ape" << QList<int> { 3, 6, 8 };
    }
    void picturesRoundTrip()
    {
        QFETCH(QString, ext);
        QFETCH(QList<int>, types);
        QTemporaryDir dir;
        const QString path = copyOf(ext, ext, dir);
        const double before = ffprobeDuration(path);
        const QString image = dir.filePath(QStringLiteral("new.png"));
        {
            QFile f(image);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes(6, 5));
        }
        musicInfo info(path);
        const MusicObject music = info.openMusic(1);
        MusicPictureList pictures = info.getMusic_pictures(music);
        musicInfo::deletePicture(pictures, 4);
        for (int type : types) {
            if (type != 3)
                QVERIFY(musicInfo::replacePicture_file(pictures, image, type));
        }
        // Field changes pending on the same object are saved with the pictures.
        info.writeMusic_album(music, QStringLiteral("新专辑"));
        QVERIFY(info.writeMusic_pictures(pictures, music));

        musicInfo again(path);
        const MusicPictureList back = again.getMusic_pictures();
        QList<int> backTypes;
        for (const MusicPicture &p : back)
            backTypes << p.type;
        QCOMPARE(backTypes, types);
        const MusicPicture added = back.at(types.indexOf(8));
        QCOMPARE(added.width, 6u);
        QCOMPARE(added.mime, QStringLiteral("image/png"));
        QCOMPARE(added.data, pngBytes(6, 5));
        QCOMPARE(again.getMusic_album(), QStringLiteral("新专辑"));

        const QJsonObject j = judge(path);
        const QJsonArray judged = j.value(QStringLiteral("pictures")).toArray();
        QCOMPARE(judged.size(), 3);
        if (ext == QLatin1String("ape")) {
            // The front cover came from another program and reads as webp.
            QMap<QString, QString> names;
            for (const QJsonValue &v : judged)
                names.insert(v[QStringLiteral("key")].toString(),
                             v[QStringLiteral("name")].toString());
            const QStringList keys = names.keys();
            QCOMPARE(names.value(QStringLiteral("Cover Art (Front)")), QStringLiteral("hello"));
            QCOMPARE(names.value(QStringLiteral("Artist Picture")), QStringLiteral("hello.png"));
            QVERIFY(!keys.contains(QStringLiteral("Cover Art (Back)")));
            QVERIFY(keys.contains(QStringLiteral("Artist Picture")));
            QVERIFY(keys.contains(QStringLiteral("Cover Art (Disc)")));
        }
        QCOMPARE(ffprobeErrors(path), QByteArray());
        QVERIFY(qAbs(ffprobeDuration(path) - before) < 0.01);
    }

    void mp3PictureKeys()
    {
        QTemporaryDir dir;
        const QString path = copyOf(QStringLiteral("mp3"), QStringLiteral("mp3"), dir);
        MusicPicture first = musicInfo::bytes_to_Picture(pngBytes(2, 2), 3);
        MusicPicture second = musicInfo::bytes_to_Picture(pngBytes(7, 7), 3);
        // Types without a description of their own must not push each other out.
        MusicPicture other0 = musicInfo::bytes_to_Picture(pngBytes(3, 3), 0);
        MusicPicture other5 = musicInfo::bytes_to_Picture(pngBytes(4, 4), 5);
        QVERIFY(musicInfo(path).writeMusic_pictures({ first, other0, second, other5 }));
        const MusicPictureList back = musicInfo(path).getMusic_pictures();
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(0).type, 0);
        QCOMPARE(back.at(1).type, 3);
        QCOMPARE(back.at(1).width, 7u);
        QCOMPARE(back.at(2).type, 5);
        const QJsonObject j = judge(path);
        QCOMPARE(j.value(QStringLiteral("version")).toString(), QStringLiteral("2.3"));
        QCOMPARE(j.value(QStringLiteral("pictures")).toArray().size(), 3);
        QCOMPARE(ffprobeErrors(path), QByteArray());
    }

    void corruptPictureSurvivesSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ext");
        QTest::newRow("flac") << "flac_badpic"
                              << "flac";
        QTest::newRow("mp3") << "mp3"
                             << "mp3";
    }
    void corruptPictureSurvivesSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ext);
        QTemporaryDir dir;
        const QString path = copyOf(kind, ext, dir);
        const QByteArray broken("\x89PNG\r\n\x1a\nbroken");
        MusicPictureList pictures = musicInfo(path).getMusic_pictures();
        if (kind != QLatin1String("flac_badpic")) {
            pictures.prepend(musicInfo::bytes_to_Picture(broken, 1));
            pictures << musicInfo::bytes_to_Picture(pngBytes(5, 5), 8);
            QVERIFY(musicInfo(path).writeMusic_pictures(pictures));
            pictures = musicInfo(path).getMusic_pictures();
        }
        QVERIFY(pictures.size() >= 2);
        QVERIFY(musicInfo::picture_to_image(pictures.first()).isNull());
        QCOMPARE(pictures.first().width, 0u);
        // A save of the list as read keeps every picture, the broken one too.
        musicInfo info(path);
        const MusicObject music = info.openMusic(1);
        info.writeMusic_title(music, QStringLiteral("again"));
        QVERIFY(info.writeMusic_pictures(info.getMusic_pictures(music), music));
        const MusicPictureList back = musicInfo(path).getMusic_pictures();
        QCOMPARE(back.size(), pictures.size());
        for (int i = 0; i < back.size(); ++i)
            QCOMPARE(back.at(i).data, pictures.at(i).data);
    }

    // Pictures an APE file cannot hold: a format without an item name, and
    // the file icon, whose item name is not a valid APEv2 key.
    void apeRefusesPicturesItCannotHold_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ext");
        QTest::newRow("bmp") << 4 << "bmp";
        QTest::newRow("file icon") << 1 << "png";
        QTest::newRow("unmanaged type") << 0 << "png";
    }
    void apeRefusesPicturesItCannotHold()
    {
        QFETCH(int, type);
        QFETCH(QString, ext);
        QTemporaryDir dir;
        const QString path = copyOf(QStringLiteral("ape"), QStringLiteral("ape"), dir);
        const QByteArray old = fileBytes(path);
        MusicPictureList pictures = musicInfo(path).getMusic_pictures();
        pictures << musicInfo::bytes_to_Picture(pngBytes(2, 2), type, ext);
        QVERIFY(!musicInfo(path).writeMusic_pictures(pictures));
        QCOMPARE(fileBytes(path), old);
    }

    void badInputGivesEmptyResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("copyFrom");
        QTest::newRow("zero-length mp3") << "zero.mp3" << QByteArray() << "";
        QTest::newRow("zero-length flac") << "zero.flac" << QByteArray() << "";
        QTest::newRow("text named m4a") << "text.m4a" << QByteArray("just some words\n") << "";
        QTest::newRow("text named ape") << "text.ape" << QByteArray("MAC") << "";
        QTest::newRow("flac named mp3") << "flac.mp3" << QByteArray() << "flac.flac";
        QTest::newRow("mp3 named aac") << "mp3.aac" << QByteArray() << "mp3.mp3";
        QTest::newRow("midi") << "song.mid" << QByteArray("MThd\0\0\0\6", 8) << "";
        QTest::newRow("missing") << "" << QByteArray() << "";
    }
    void badInputGivesEmptyResults()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, copyFrom);
        QTemporaryDir dir;
        QString path = dir.filePath(name.isEmpty() ? QStringLiteral("nothing.mp3") : name);
        if (!copyFrom.isEmpty())
            QVERIFY(QFile::copy(m_made.filePath(copyFrom), path));
        else if (!name.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QByteArray old = fileBytes(path);
        musicInfo info(path);
        QVERIFY(!info.openMusic(0));
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(info.getMusic_info(i), QString());
        QCOMPARE(info.getMusicLenght(2).toDouble(), 0.0);
        QCOMPARE(info.getMusicLenght(0), QVariant(QString()));
        QCOMPARE(info.getMusicBitrate(), QString());
        QVERIFY(info.getMusic_pictures().isEmpty());
        const MusicObject music = info.openMusic(1);
        QVERIFY(!music);
        info.writeMusic_title(music, QStringLiteral("x"));
        QVERIFY(!info.saveMusicInfo(music));
        QVERIFY(!info.writeMusic_pictures({}));
        QCOMPARE(fileBytes(path), old);
    }

    // Damaged copies of real files: whatever is read, nothing crashes and a
    // save either works (leaving a file that still reads) or reports false.
    void damagedFilesDoNotCrash_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        for (const char *f : { "mp3.mp3", "flac.flac", "wav.wav", "wma.wma", "m4a.m4a", "ogg.ogg",
                               "aac.aac", "ape.ape" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1 truncated").arg(QLatin1String(f))))
                << QString::fromLatin1(f) << "truncate";
            QTest::newRow(qPrintable(QStringLiteral("%1 bit-flipped").arg(QLatin1String(f))))
                << QString::fromLatin1(f) << "flip";
            QTest::newRow(qPrintable(QStringLiteral("%1 header only").arg(QLatin1String(f))))
                << QString::fromLatin1(f) << "head";
        }
    }
    void damagedFilesDoNotCrash()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QTemporaryDir dir;
        QByteArray bytes = fileBytes(m_made.filePath(file));
        QVERIFY(!bytes.isEmpty());
        if (damage == QLatin1String("truncate"))
            bytes.truncate(bytes.size() / 2);
        else if (damage == QLatin1String("head"))
            bytes.truncate(qMin<qsizetype>(bytes.size(), 40));
        else
            for (qsizetype i = 5; i < bytes.size(); i += 97)
                bytes[i] = char(bytes[i] ^ 0x5a);
        const QString path = dir.filePath(file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        musicInfo info(path);
        const MusicObject music = info.openMusic(0);
        for (int i = 1; i <= 5; ++i)
            info.getMusic_info(i, music);
        const double seconds = info.getMusicLenght(2, music).toDouble();
        QVERIFY(seconds >= 0.0);
        info.getMusicBitrate(music);
        const MusicPictureList pictures = info.getMusic_pictures(music);
        for (const MusicPicture &p : pictures)
            musicInfo::picture_to_image(p);
        const MusicObject writable = info.openMusic(1);
        info.writeMusic_title(writable, QStringLiteral("after damage"));
        if (info.writeMusic_pictures(pictures, writable))
            QCOMPARE(musicInfo(path).getMusic_title(), QStringLiteral("after damage"));
    }

    void readOnlyFileIsNotSaved()
    {
        QTemporaryDir dir;
        const QString path = copyOf(QStringLiteral("flac"), QStringLiteral("flac"), dir);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
        const QByteArray old = fileBytes(path);
        musicInfo info(path);
        const MusicObject music = info.openMusic(1);
        QVERIFY(music);
        info.writeMusic_title(music, QStringLiteral("x"));
        QVERIFY(!info.saveMusicInfo(music));
        QCOMPARE(fileBytes(path), old);
    }

    void removedWhileOpenIsNotSaved_data()
    {
        QTest::addColumn<QString>("ext");
        for (const char *e : { "mp3", "flac", "wav", "wma", "m4a", "ogg", "aac", "ape" })
            QTest::newRow(e) << QString::fromLatin1(e);
    }
    void removedWhileOpenIsNotSaved()
    {
        QFETCH(QString, ext);
        QTemporaryDir dir;
        const QString path = copyOf(ext, ext, dir);
        musicInfo info(path);
        const MusicObject music = info.openMusic(1);
        QVERIFY(music);
        QVERIFY(QFile::remove(path));
        info.writeMusic_title(music, QStringLiteral("gone"));
        QVERIFY(!info.saveMusicInfo(music));
        QVERIFY(!QFile::exists(path));
    }

    void bitrateRounding_data()
    {
        QTest::addColumn<qlonglong>("bps");
        QTest::addColumn<QString>("text");
        QTest::newRow("320000") << 320000LL << "320 KB";
        QTest::newRow("128000") << 128000LL << "128 KB";
        QTest::newRow("127500 up to even") << 127500LL << "128 KB";
        QTest::newRow("126500 down to even") << 126500LL << "126 KB";
        QTest::newRow("126501") << 126501LL << "127 KB";
    }
    void bitrateRounding()
    {
        QFETCH(qlonglong, bps);
        QFETCH(QString, text);
        QCOMPARE(musicInfo::bitrateText(bps), text);
    }

    void lengthModes()
    {
        musicInfo info(m_made.filePath(QStringLiteral("flac.flac")));
        QCOMPARE(info.getMusicLenght(2).toDouble(), 0.5);
        QCOMPARE(info.getMusicLenght(2, MusicObject(), 0).toInt(), 0);
        QCOMPARE(info.getMusicLenght(0).toString(), QStringLiteral("00:500"));
        QCOMPARE(info.getMusicLenght(1).toString(), QStringLiteral("00:00:00:500"));
        QCOMPARE(info.getMusicLenght(0, MusicObject(), 0).toString(), QStringLiteral("00"));
    }

    void pictureChoice_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("exact");
        QTest::addColumn<int>("index"); // -1: nothing
        QTest::newRow("icon falls back to back cover") << QList<int> { 8, 4 } << 1 << 0 << 1;
        QTest::newRow("exact finds nothing") << QList<int> { 8, 4 } << 1 << 1 << -1;
        QTest::newRow("first of the wanted type") << QList<int> { 3, 1, 3 } << 3 << 0 << 0;
        QTest::newRow("fallback to type 0 late") << QList<int> { 2, 0 } << 3 << 0 << 1;
        QTest::newRow("wanted unmanaged type first") << QList<int> { 3, 7 } << 7 << 0 << 1;
        QTest::newRow("empty list") << QList<int> {} << 3 << 0 << -1;
    }
    void pictureChoice()
    {
        QFETCH(QList<int>, types);
        QFETCH(int, wanted);
        QFETCH(int, exact);
        QFETCH(int, index);
        MusicPictureList list;
        for (int i = 0; i < types.size(); ++i) {
            MusicPicture p;
            p.type = types[i];
            p.data = QByteArray::number(i);
            list << p;
        }
        const std::optional<MusicPicture> p = musicInfo::getPicture_type(list, wanted, exact);
        QCOMPARE(p.has_value(), index >= 0);
        if (p)
            QCOMPARE(p->data, QByteArray::number(index));
    }

    void replaceAndSize()
    {
        MusicPictureList list;
        list << musicInfo::bytes_to_Picture(QByteArray(10, 'a'), 3)
             << musicInfo::bytes_to_Picture(QByteArray(20, 'b'), 4)
             << musicInfo::bytes_to_Picture(QByteArray(30, 'c'), 3);
        QCOMPARE(musicInfo::getPictureSize(list), 60);
        QCOMPARE(musicInfo::getPictureSize(list, 3), 10);
        QCOMPARE(musicInfo::getPictureSize(list, 6), 0);
        musicInfo::replacePicture(list, musicInfo::bytes_to_Picture(QByteArray(5, 'd'), 8), 3);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.last().type, 3);
        QCOMPARE(list.last().data, QByteArray(5, 'd'));
        QCOMPARE(musicInfo::getPictureSize(list), 25);
    }

    void reducePicture_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("boxW");
        QTest::addColumn<int>("boxH");
        QTest::addColumn<QSize>("result");
        QTest::addColumn<QString>("mime");
        QTest::newRow("1000x500 into 300x300")
            << 1000 << 500 << "png" << 300 << 300 << QSize(300, 150) << "image/png";
        QTest::newRow("jpeg keeps its format")
            << 400 << 500 << "jpg" << 100 << 500 << QSize(100, 125) << "image/jpeg";
        QTest::newRow("gif cannot be written: png")
            << 500 << 500 << "gif" << 400 << 200 << QSize(200, 200) << "image/png";
        QTest::newRow("fits already")
            << 200 << 100 << "png" << 300 << 300 << QSize(200, 100) << "image/png";
    }
    void reducePicture()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QString, ext);
        QFETCH(int, boxW);
        QFETCH(int, boxH);
        QFETCH(QSize, result);
        QFETCH(QString, mime);
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray data;
        QBuffer b(&data);
        b.open(QIODevice::WriteOnly);
        image.save(&b, ext == QLatin1String("gif") ? "PNG" : ext.toUpper().toLatin1().constData());
        const MusicPicture picture = musicInfo::bytes_to_Picture(data, 3, ext);
        const MusicPicture small = musicInfo::reducePicture(picture, boxW, boxH);
        QCOMPARE(QSize(int(small.width), int(small.height)), result);
        QCOMPARE(musicInfo::getImageSize_bytes(small.data), result);
        QCOMPARE(small.mime, mime);
        QCOMPARE(small.type, 3);
        // The given record is left as it was.
        QCOMPARE(QSize(int(picture.width), int(picture.height)), QSize(w, h));
        QCOMPARE(picture.data, data);
    }

    void extensionOfPicture_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("ext");
        QTest::newRow("jpeg") << "image/jpeg" << 0 << "jpg";
        QTest::newRow("jpeg kept") << "image/jpeg" << 1 << "jpeg";
        QTest::newRow("empty") << "" << 0 << "jpg";
        QTest::newRow("webp") << "image/webp" << 0 << "webp";
        QTest::newRow("not an image type") << "application/x" << 1 << "jpeg";
    }
    void extensionOfPicture()
    {
        QFETCH(QString, mime);
        QFETCH(int, keep);
        QFETCH(QString, ext);
        MusicPicture p;
        p.mime = mime;
        QCOMPARE(musicInfo::getExtension_picture(p, keep), ext);
    }

    void pictureToFile_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("ok");
        QTest::newRow("png to jpg") << pngBytes(8, 4) << "out.jpg" << true;
        QTest::newRow("png to webp") << pngBytes(8, 4) << "out.webp" << true;
        QTest::newRow("transparent to jpg") << pngBytes(8, 4, true) << "out.jpg" << false;
        QTest::newRow("undecodable") << QByteArray("\x89PNGbroken") << "out.png" << false;
        QTest::newRow("unknown format") << pngBytes(8, 4) << "out.xyz" << false;
    }
    void pictureToFile()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, target);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        const QString path = dir.filePath(target);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const MusicPicture p = musicInfo::bytes_to_Picture(data, 3);
        QCOMPARE(musicInfo::picture_to_file(p, path), ok);
        if (ok)
            QCOMPARE(QImage(path).size(), QSize(8, 4));
        else
            QCOMPARE(fileBytes(path), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestTags)
#include "tst_tags.moc"
