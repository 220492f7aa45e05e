// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tag tool on real files made by Debian's encoders: each step of
// the fixed order, renaming from tags, the failures, the progress window and
// the form's exclusive choices. mutagen judges what the tool wrote.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "fixtures.h"
#include "id3modifier.h"
#include "progresswindow.h"
#include "tagtoolcorrelation.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The five fields as mutagen reads them (first value of each key).
QStringList judgeFields(const QString &path)
{
    const QJsonObject j = Fixtures::mutagen(path);
    const QJsonObject fields = j.value(QStringLiteral("fields")).toObject();
    const bool id3 = j.value(QStringLiteral("kind")).toString() == QLatin1String("id3");
    const QStringList keys = id3
        ? QStringList { QStringLiteral("TIT2"), QStringLiteral("TPE1"), QStringLiteral("TALB"),
                        QStringLiteral("TYER"), QStringLiteral("TCON") }
        : QStringList { QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album"),
                        QStringLiteral("date"), QStringLiteral("genre") };
    QStringList out;
    for (const QString &key : keys) {
        QString value;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.key().compare(key, Qt::CaseInsensitive) == 0 && !it.value().toArray().isEmpty())
                value = it.value().toArray().first().toString();
        }
        out << value;
    }
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An editor as the tool sees it: rows of paths and shown fields, and a
// record of every callback.
struct FakeEditor
{
    QStringList paths;
    QList<QStringList> infos;
    QList<int> selected;
    QMap<int, QStringList> updatedInfos;
    QMap<int, QString> updatedNames;
    int saveTips = 0;
    QStringList messages;
    int closedTold = 0;
    std::function<void()> onUpdate;

    Id3Modifier::Owner owner()
    {
        Id3Modifier::Owner o;
        o.getSelectedMusicRows = [this] { return selected; };
        o.getMusicsFromTable = [this](const QList<int> &rows) {
            QStringList out;
            for (int r : rows)
                out << paths.at(r);
            return out;
        };
        o.getMusicInfos
            = [this](int row) { return row < infos.size() ? infos.at(row) : QStringList(); };
        o.updateMusicInfos_id3 = [this](int row, const QStringList &info) {
            updatedInfos[row] = info;
            if (onUpdate)
                onUpdate();
        };
        o.updateMusicFilename = [this](int row, const QString &name) { updatedNames[row] = name; };
        o.setSaveTip = [this] { ++saveTips; };
        o.showMessage = [this](const QString &m) { messages << m; };
        o.setId3WindowIsNone = [this] { ++closedTold; };
        return o;
    }
};

// Sets the form's widgets from "objectName=value" entries, in order, the way
// a user would: check boxes, group boxes and radio buttons take 1/0, combo
// boxes their text (or "#n" for an index), line edits their text.
void applyChoices(QWidget *tool, const QStringList &choices)
{
    for (const QString &choice : choices) {
        const qsizetype eq = choice.indexOf(QLatin1Char('='));
        const QString name = choice.left(eq);
        const QString value = choice.mid(eq + 1);
        QObject *o = tool->findChild<QObject *>(name);
        QVERIFY2(o, qPrintable(name));
        if (auto *g = qobject_cast<QGroupBox *>(o))
            g->setChecked(value == QLatin1String("1"));
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            b->setChecked(value == QLatin1String("1"));
        else if (auto *c = qobject_cast<QComboBox *>(o)) {
            if (value.startsWith(QLatin1Char('#')))
                c->setCurrentIndex(value.mid(1).toInt());
            else if (c->isEditable())
                c->setCurrentText(value);
            else {
                QVERIFY2(c->findText(value) >= 0, qPrintable(choice));
                c->setCurrentIndex(c->findText(value));
            }
        } else if (auto *l = qobject_cast<QLineEdit *>(o))
            l->setText(value);
    }
}

const QStringList kFixture
    = { QStringLiteral("晴天 Sunny"), QStringLiteral("周杰伦"), QStringLiteral("叶惠美"),
        QStringLiteral("2003"), QStringLiteral("Pop") };
} // namespace

class TestId3Modifier : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;
    QTemporaryDir m_bare;
    QTemporaryDir m_work;

    // A private copy of a made fixture under a new file name.
    QString copyAs(const QString &kind, const QString &name, bool bare = false,
                   const QTemporaryDir *dir = nullptr)
    {
        const QString ext = kind.section(QLatin1Char('_'), 0, 0);
        const QString from = (bare ? m_bare : m_made).filePath(kind + QLatin1Char('.') + ext);
        const QString to = (dir ? *dir : m_work).filePath(name);
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return QString();
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(Fixtures::python()), "the judges need Debian's /usr/bin/python3");
        QVERIFY(Fixtures::makeMusic(m_made.path(), QStringLiteral("mp3,flac"), false));
        QVERIFY(Fixtures::makeMusic(m_bare.path(), QStringLiteral("mp3"), true));
    }

    // The steps alone, in the fixed order, on five fields.
    void steps_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("expected");
        const QString song = QStringLiteral("/m/歌手甲-晨光.mp3");
        const QStringList base = { QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("L"),
                                   QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("split artist-title")
            << song << base << QStringList { QStringLiteral("groupBox_filename=1") }
            << QStringList { QStringLiteral("晨光"), QStringLiteral("歌手甲"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("split single piece changes only the first part")
            << QStringLiteral("/m/晨光.mp3") << base
            << QStringList { QStringLiteral("groupBox_filename=1") }
            << QStringList { QStringLiteral("T"), QStringLiteral("晨光"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("split three parts, underscore, trimmed")
            << QStringLiteral("/m/ 专辑 _歌手_ 歌名 _多余.flac") << base
            << QStringList { QStringLiteral("groupBox_filename=1"),
                             QStringLiteral("comboBox_filenameSeparator=_"),
                             QStringLiteral("comboBox_firstFilename=专辑"),
                             QStringLiteral("comboBox_secondFilename=艺术家"),
                             QStringLiteral("comboBox_thirdFilename=标题") }
            << QStringList { QStringLiteral("歌名"), QStringLiteral("歌手"), QStringLiteral("专辑"),
                             QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("split at dots, extension left out")
            << QStringLiteral("/m.d/歌手.标题.mp3") << base
            << QStringList { QStringLiteral("groupBox_filename=1"),
                             QStringLiteral("comboBox_filenameSeparator=.") }
            << QStringList { QStringLiteral("标题"), QStringLiteral("歌手"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("swap title and album")
            << song << base
            << QStringList { QStringLiteral("groupBox_exchange=1"),
                             QStringLiteral("radio_title_album=1") }
            << QStringList { QStringLiteral("L"), QStringLiteral("A"), QStringLiteral("T"),
                             QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("append artist")
            << song << base
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_artist=1"),
                             QStringLiteral("comboBox_artist=B") }
            << QStringList { QStringLiteral("T"), QStringLiteral("A&B"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("append artist to an empty artist")
            << song
            << QStringList { QStringLiteral("T"), QString(), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") }
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_artist=1"),
                             QStringLiteral("comboBox_artist=B") }
            << QStringList { QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("set album, year, genre; artist replaced")
            << song << base << QStringList { QStringLiteral("groupBox_exchange=0"),
                                             QStringLiteral("groupBox_album=1"),
                                             QStringLiteral("comboBox_album=新专辑"),
                                             QStringLiteral("groupBox_artist=1"),
                                             QStringLiteral("checkBox_artist_add=0"),
                                             QStringLiteral("comboBox_artist=乙"),
                                             QStringLiteral("groupBox_year=1"),
                                             QStringLiteral("comboBox_year=2024"),
                                             QStringLiteral("groupBox_gener=1"),
                                             QStringLiteral("comboBox_gener=Rock") }
            << QStringList { QStringLiteral("T"), QStringLiteral("乙"), QStringLiteral("新专辑"),
                             QStringLiteral("2024"), QStringLiteral("Rock") };
        QTest::newRow("T2S and Chinese numeral to digits (11)")
            << song
            << QStringList { QStringLiteral("頭髮"), QStringLiteral("A"), QStringLiteral("十年"),
                             QStringLiteral("二〇二四"), QStringLiteral("G") }
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_convert=1"), QStringLiteral("checkBox_T2S=1"),
                             QStringLiteral("comboBox_convert=#11") }
            << QStringList { QStringLiteral("头发"), QStringLiteral("A"), QStringLiteral("十年"),
                             QStringLiteral("2024"), QStringLiteral("G") };
        QTest::newRow("digits to Chinese numerals (10)")
            << song
            << QStringList { QStringLiteral("Track 12"), QStringLiteral("12"), QString(),
                             QStringLiteral("101"), QStringLiteral("G") }
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_convert=1"), QStringLiteral("checkBox_T2S=0"),
                             QStringLiteral("comboBox_convert=#10") }
            << QStringList { QStringLiteral("Track 12"), QStringLiteral("一十二"), QString(),
                             QStringLiteral("一百零一"), QStringLiteral("G") };
        QTest::newRow("digits to Roman (12); letters and zero stay")
            << song
            << QStringList { QStringLiteral("Song 4"), QStringLiteral("0"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") }
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_convert=1"), QStringLiteral("checkBox_T2S=0"),
                             QStringLiteral("comboBox_convert=#12") }
            << QStringList { QStringLiteral("Song 4"), QStringLiteral("0"), QStringLiteral("L"),
                             QStringLiteral("MCMXCIV"), QStringLiteral("G") };
        QTest::newRow("S2T then title case")
            << song
            << QStringList { QStringLiteral("hello wORLD"), QStringLiteral("头发"), QString(),
                             QString(), QStringLiteral("pop-rock") }
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_convert=1"), QStringLiteral("checkBox_S2T=1"),
                             QStringLiteral("comboBox_convert=#3") }
            << QStringList { QStringLiteral("Hello World"), QStringLiteral("頭髮"), QString(),
                             QString(), QStringLiteral("Pop-Rock") };
        QTest::newRow("plain replace of every occurrence, title only")
            << song
            << QStringList { QStringLiteral("a.b.c"), QStringLiteral("a.b"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") }
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_replace=1"),
                             QStringLiteral("checkBox_Regular=0"),
                             QStringLiteral("lineEdit_Find=."),
                             QStringLiteral("lineEdit_replace=-") }
            << QStringList { QStringLiteral("a-b-c"), QStringLiteral("a.b"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") };
        QTest::newRow("regex replace with a group, three fields")
            << song
            << QStringList { QStringLiteral("  Intro"), QStringLiteral(" A"), QStringLiteral("  L"),
                             QStringLiteral("  1994"), QStringLiteral("G") }
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_replace=1"),
                             QStringLiteral("checkBox_Regular=1"),
                             QStringLiteral("checkBox_replaceArtist=1"),
                             QStringLiteral("checkBox_replaceAlbum=1"),
                             QStringLiteral("lineEdit_Find=^\\s+(\\w)"),
                             QStringLiteral("lineEdit_replace=\\1") }
            << QStringList { QStringLiteral("Intro"), QStringLiteral("A"), QStringLiteral("L"),
                             QStringLiteral("  1994"), QStringLiteral("G") };
        QTest::newRow("invalid regex changes nothing")
            << song << base
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_replace=1"),
                             QStringLiteral("checkBox_Regular=1"),
                             QStringLiteral("lineEdit_Find=(T"),
                             QStringLiteral("lineEdit_replace=x") }
            << base;
        QTest::newRow("order: swap before set before replace")
            << song << base << QStringList { QStringLiteral("groupBox_exchange=1"),
                                             QStringLiteral("radio_title_artist=1"),
                                             QStringLiteral("groupBox_artist=1"),
                                             QStringLiteral("checkBox_artist_add=1"),
                                             QStringLiteral("comboBox_artist=B"),
                                             QStringLiteral("groupBox_replace=1"),
                                             QStringLiteral("checkBox_Regular=0"),
                                             QStringLiteral("checkBox_replaceArtist=1"),
                                             QStringLiteral("lineEdit_Find=&"),
                                             QStringLiteral("lineEdit_replace=+") }
            << QStringList { QStringLiteral("A"), QStringLiteral("T+B"), QStringLiteral("L"),
                             QStringLiteral("1994"), QStringLiteral("G") };
    }
    void steps()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, expected);
        TestEnv env;
        DataBaseCorrelation::createTables();
        FakeEditor editor;
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        QVERIFY(tool->formLoaded());
        applyChoices(tool, choices);
        const TagToolOptions o = tool->options();
        QCOMPARE(TagToolCorrelation::applySteps(fields, path, o, TagToolCorrelation::findRegex(o)),
                 expected);
        tool->close();
    }

    // The tool on real files, judged by mutagen.
    void appliesToFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("mp3 split file name")
            << QStringLiteral("mp3") << QStringLiteral("歌手甲-晨光.mp3") << QStringList()
            << QStringList { QStringLiteral("groupBox_filename=1") }
            << QStringList { QStringLiteral("晨光"), QStringLiteral("歌手甲"), kFixture.at(2),
                             kFixture.at(3), kFixture.at(4) };
        QTest::newRow("flac append artist")
            << QStringLiteral("flac") << QStringLiteral("a.flac") << QStringList()
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_artist=1"),
                             QStringLiteral("comboBox_artist=B") }
            << QStringList { kFixture.at(0), QStringLiteral("周杰伦&B"), kFixture.at(2),
                             kFixture.at(3), kFixture.at(4) };
        QTest::newRow("mp3 T2S and numerals, then replace")
            << QStringLiteral("mp3") << QStringLiteral("b.mp3")
            << QStringList { QStringLiteral("頭髮 頭髮"), QStringLiteral("歌手"),
                             QStringLiteral("乾淨"), QStringLiteral("二〇二四"),
                             QStringLiteral("Pop") }
            << QStringList { QStringLiteral("groupBox_exchange=0"),
                             QStringLiteral("groupBox_convert=1"),
                             QStringLiteral("checkBox_T2S=1"),
                             QStringLiteral("comboBox_convert=#11"),
                             QStringLiteral("groupBox_replace=1"),
                             QStringLiteral("checkBox_Regular=0"),
                             QStringLiteral("lineEdit_Find=头发"),
                             QStringLiteral("lineEdit_replace=长发") }
            << QStringList { QStringLiteral("长发 长发"), QStringLiteral("歌手"),
                             QStringLiteral("干净"), QStringLiteral("2024"),
                             QStringLiteral("Pop") };
    }
    void appliesToFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QStringList, before);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, expected);
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString file = copyAs(kind, name);
        QVERIFY(!file.isEmpty());
        if (!before.isEmpty())
            QVERIFY(TagToolCorrelation::writeInfoToMusic(file, before));
        FakeEditor editor;
        editor.paths = { file };
        editor.selected = { 0 };
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        QVERIFY(tool->formLoaded());
        applyChoices(tool, choices);
        QCOMPARE(tool->applyHandleMusicInfos(), 1);
        QCOMPARE(judgeFields(file), expected);
        QCOMPARE(editor.updatedInfos.value(0), expected);
        QCOMPARE(editor.messages, QStringList { QStringLiteral("已成功修改1首音乐的 ID3 信息！") });
        QCOMPARE(editor.saveTips, 0);
        tool->close();
        QCOMPARE(editor.closedTold, 1);
    }

    // A file without a tag block cannot take fields: it is not counted, its
    // row is not touched and its bytes stay; the other file still counts.
    void unwritableFileIsNotCounted()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString bare = copyAs(QStringLiteral("mp3"), QStringLiteral("bare.mp3"), true);
        const QString good = copyAs(QStringLiteral("mp3"), QStringLiteral("good.mp3"));
        const QString locked = copyAs(QStringLiteral("mp3"), QStringLiteral("locked.mp3"));
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner));
        const QByteArray bareBytes = fileBytes(bare);
        const QByteArray lockedBytes = fileBytes(locked);
        FakeEditor editor;
        editor.paths = { bare, good, locked };
        editor.selected = { 0, 1, 2 };
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        applyChoices(
            tool,
            { QStringLiteral("groupBox_exchange=1"), QStringLiteral("radio_title_artist=1") });
        QCOMPARE(tool->applyHandleMusicInfos(), 1);
        QCOMPARE(fileBytes(bare), bareBytes);
        QCOMPARE(fileBytes(locked), lockedBytes);
        QVERIFY(!editor.updatedInfos.contains(0));
        QVERIFY(!editor.updatedInfos.contains(2));
        QCOMPARE(judgeFields(good).mid(0, 2), (QStringList { kFixture.at(1), kFixture.at(0) }));
        QCOMPARE(editor.messages.last(), QStringLiteral("已成功修改1首音乐的 ID3 信息！"));
        // The files left as they were are named with their reasons.
        QVERIFY(!Dialogs::asked().isEmpty());
        const Dialogs::Asked warned = Dialogs::asked().last();
        QCOMPARE(warned.kind, QStringLiteral("warning"));
        QCOMPARE(warned.title, QStringLiteral("修改音乐信息"));
        QVERIFY2(
            warned.text.startsWith(QStringLiteral("有2首音乐的信息未能保存，这些文件保持原样：")),
            qPrintable(warned.text));
        QVERIFY2(warned.text.contains(bare + QStringLiteral("：文件没有 ID3 标签")),
                 qPrintable(warned.text));
        QVERIFY2(warned.text.contains(locked + QStringLiteral("：文件只读")),
                 qPrintable(warned.text));
        tool->close();
    }

    void renamesFromTags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("expected"); // empty: not renamed
        const QStringList fields
            = { QStringLiteral("晨光"), QStringLiteral("歌手甲"), QStringLiteral("专辑乙"),
                QStringLiteral("2003"), QStringLiteral("Pop") };
        QTest::newRow("artist - title") << QStringLiteral("x.mp3") << fields
                                        << QStringList { QStringLiteral("groupBox_rename=1") }
                                        << QStringLiteral("歌手甲 - 晨光.mp3");
        QTest::newRow("already so named")
            << QStringLiteral("歌手甲 - 晨光.mp3") << fields
            << QStringList { QStringLiteral("groupBox_rename=1") } << QString();
        QTest::newRow("three parts, extension case kept")
            << QStringLiteral("y.MP3") << fields
            << QStringList { QStringLiteral("groupBox_rename=1"),
                             QStringLiteral("comboBox_renameSepatator=_"),
                             QStringLiteral("comboBox_firstRename=专辑"),
                             QStringLiteral("comboBox_secondRename=标题"),
                             QStringLiteral("comboBox_thirdRename=艺术家") }
            << QStringLiteral("专辑乙_晨光_歌手甲.MP3");
        QTest::newRow("a separator in a tag is refused")
            << QStringLiteral("z.mp3")
            << QStringList { QStringLiteral("../晨光"), QStringLiteral("AC/DC"), QString(),
                             QString(), QString() }
            << QStringList { QStringLiteral("groupBox_rename=1") } << QString();
        QTest::newRow("no tags to build a name from")
            << QStringLiteral("w.mp3")
            << QStringList { QString(), QString(), QString(), QString(), QString() }
            << QStringList { QStringLiteral("groupBox_rename=1") } << QString();
    }
    void renamesFromTags()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, choices);
        QFETCH(QString, expected);
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QTemporaryDir folder;
        const QString file = copyAs(QStringLiteral("mp3"), name, false, &folder);
        QVERIFY(TagToolCorrelation::writeInfoToMusic(file, fields));
        FakeEditor editor;
        editor.paths = { file };
        editor.selected = { 0 };
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        applyChoices(tool, choices);
        const int count = tool->applyHandleMusicInfos();
        if (expected.isEmpty()) {
            QCOMPARE(count, 0);
            QVERIFY(QFile::exists(file));
            QVERIFY(editor.updatedNames.isEmpty());
            QCOMPARE(editor.saveTips, 0);
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { name });
        } else {
            QCOMPARE(count, 1);
            QVERIFY(!QFile::exists(file));
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { expected });
            QCOMPARE(judgeFields(folder.filePath(expected)).first(), fields.first());
            QCOMPARE(editor.updatedNames.value(0), expected);
            QCOMPARE(editor.saveTips, 1);
        }
        QCOMPARE(editor.messages.last(), QStringLiteral("已成功修改%1首音乐文件名！").arg(count));
        tool->close();
    }

    // A name that is taken is not overwritten and not reported as renamed.
    void renameOntoTakenNameFails()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString file = copyAs(QStringLiteral("mp3"), QStringLiteral("one.mp3"));
        const QString taken = copyAs(QStringLiteral("flac"), QStringLiteral("歌手甲 - 晨光.mp3"));
        QVERIFY(TagToolCorrelation::writeInfoToMusic(
            file,
            { QStringLiteral("晨光"), QStringLiteral("歌手甲"), QString(), QString(), QString() }));
        const QByteArray takenBytes = fileBytes(taken);
        FakeEditor editor;
        editor.paths = { file };
        editor.selected = { 0 };
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        applyChoices(tool, { QStringLiteral("groupBox_rename=1") });
        QCOMPARE(tool->applyHandleMusicInfos(), 0);
        QVERIFY(QFile::exists(file));
        QCOMPARE(fileBytes(taken), takenBytes);
        QVERIFY(editor.updatedNames.isEmpty());
        tool->close();
        QFile::remove(file);
        QFile::remove(taken);
    }

    void progressWindowFromTwentyRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("shown");
        QTest::newRow("19 rows") << 19 << false;
        QTest::newRow("20 rows") << 20 << true;
    }
    void progressWindowFromTwentyRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, shown);
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString file = copyAs(QStringLiteral("mp3"), QStringLiteral("p.mp3"));
        FakeEditor editor;
        for (int i = 0; i < rows; ++i) {
            editor.paths << file;
            editor.selected << i;
        }
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        applyChoices(tool, { QStringLiteral("groupBox_exchange=1") });
        QList<bool> seen;
        QString title;
        editor.onUpdate = [&] {
            auto *p = tool->findChild<ProgressWindow *>();
            seen << (p && p->isVisible());
            if (p)
                title = p->windowTitle();
        };
        QCOMPARE(tool->applyHandleMusicInfos(), rows);
        QCOMPARE(seen.size(), rows);
        QCOMPARE(seen.count(true), shown ? rows : 0);
        if (shown)
            QCOMPARE(title, QStringLiteral("修改音乐的 ID3 信息..."));
        // An even number of swaps gives the fields back.
        QCOMPARE(judgeFields(file).first(), rows % 2 ? kFixture.at(1) : kFixture.at(0));
        QVERIFY(!tool->findChild<ProgressWindow *>());
        tool->close();
    }

    // Cancelling the progress window stops before the next file; the files
    // done stay done and are counted.
    void cancelStopsBeforeNextFile()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        const QString file = copyAs(QStringLiteral("mp3"), QStringLiteral("c.mp3"));
        FakeEditor editor;
        for (int i = 0; i < 25; ++i) {
            editor.paths << file;
            editor.selected << i;
        }
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        applyChoices(tool, { QStringLiteral("groupBox_exchange=1") });
        editor.onUpdate = [&] {
            if (editor.updatedInfos.size() == 3) {
                Dialogs::answer(int(QMessageBox::Yes));
                tool->findChild<ProgressWindow *>()->close();
            }
        };
        QCOMPARE(tool->applyHandleMusicInfos(), 3);
        QCOMPARE(editor.messages.last(), QStringLiteral("已成功修改3首音乐的 ID3 信息！"));
        tool->close();
    }

    void exclusiveChoices()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        FakeEditor editor;
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        auto box = [tool](const char *n) { return tool->findChild<QGroupBox *>(QLatin1String(n)); };
        auto check
            = [tool](const char *n) { return tool->findChild<QCheckBox *>(QLatin1String(n)); };
        QVERIFY(box("groupBox_exchange")->isChecked()); // the default
        box("groupBox_convert")->setChecked(true);
        box("groupBox_filename")->setChecked(true);
        for (const char *n :
             { "groupBox_exchange", "groupBox_album", "groupBox_artist", "groupBox_year",
               "groupBox_gener", "groupBox_convert", "groupBox_replace", "groupBox_rename" })
            QVERIFY2(!box(n)->isChecked(), n);
        box("groupBox_rename")->setChecked(true);
        QVERIFY(!box("groupBox_filename")->isChecked());
        box("groupBox_exchange")->setChecked(true);
        QVERIFY(!box("groupBox_rename")->isChecked());
        QVERIFY(!box("groupBox_filename")->isChecked());

        check("checkBox_T2S")->setChecked(true);
        check("checkBox_S2T")->setChecked(true);
        QVERIFY(!check("checkBox_T2S")->isChecked());

        check("checkBox_replaceArtist")->setChecked(false);
        check("checkBox_replaceAlbum")->setChecked(false);
        check("checkBox_replaceTitle")->setChecked(false);
        QVERIFY(check("checkBox_replaceTitle")->isChecked());
        tool->close();
    }

    void partCombos()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        FakeEditor editor;
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        auto combo
            = [tool](const char *n) { return tool->findChild<QComboBox *>(QLatin1String(n)); };
        auto items = [](QComboBox *c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        for (const char *group : { "Filename", "Rename" }) {
            QComboBox *first = combo(QByteArray("comboBox_first").append(group).constData());
            QComboBox *second = combo(QByteArray("comboBox_second").append(group).constData());
            QComboBox *third = combo(QByteArray("comboBox_third").append(group).constData());
            QCOMPARE(first->currentText(), QStringLiteral("艺术家"));
            QCOMPARE(second->currentText(), QStringLiteral("标题"));
            QCOMPARE(third->currentText(), QStringLiteral("无"));
            QCOMPARE(items(third), (QStringList { QStringLiteral("无"), QStringLiteral("专辑") }));
            first->setCurrentIndex(2); // 专辑
            QCOMPARE(items(second),
                     (QStringList { QStringLiteral("无"), QStringLiteral("标题"),
                                    QStringLiteral("艺术家") }));
            QCOMPARE(second->currentText(), QStringLiteral("标题"));
            QVERIFY(third->isEnabled());
            second->setCurrentIndex(0);
            QVERIFY(!third->isEnabled());
            QCOMPARE(items(third),
                     (QStringList { QStringLiteral("无"), QStringLiteral("标题"),
                                    QStringLiteral("艺术家") }));
        }
        QCOMPARE(combo("comboBox_filenameSeparator")->currentText(), QStringLiteral("-"));
        QCOMPARE(combo("comboBox_renameSepatator")->currentText(), QStringLiteral(" - "));
        tool->close();
    }

    void valueListsFollowTheSelection()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        FakeEditor editor;
        editor.paths = { QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c") };
        editor.infos = { { QStringLiteral("t1"), QStringLiteral("甲"), QStringLiteral("专辑"),
                           QString(), QStringLiteral("Pop") },
                         { QStringLiteral("t2"), QStringLiteral("乙"), QStringLiteral("专辑"),
                           QString(), QString() },
                         { QStringLiteral("t3"), QStringLiteral("丙"), QString(),
                           QStringLiteral("2001"), QString() } };
        editor.selected = { 0, 1 };
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        auto combo
            = [tool](const char *n) { return tool->findChild<QComboBox *>(QLatin1String(n)); };
        auto items = [](QComboBox *c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        QCOMPARE(items(combo("comboBox_artist")),
                 (QStringList { QStringLiteral("甲"), QStringLiteral("乙") }));
        QCOMPARE(items(combo("comboBox_album")), QStringList { QStringLiteral("专辑") });
        QCOMPARE(items(combo("comboBox_year")), QStringList());
        QCOMPARE(items(combo("comboBox_gener")), QStringList { QStringLiteral("Pop") });
        combo("comboBox_artist")->setCurrentText(QStringLiteral("自己输入"));
        editor.selected = { 2 };
        // The tool takes the new selection when it gains focus.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(tool, &activate);
        QCOMPARE(items(combo("comboBox_artist")),
                 (QStringList { QStringLiteral("自己输入"), QStringLiteral("丙") }));
        QCOMPARE(items(combo("comboBox_year")), QStringList { QStringLiteral("2001") });
        QCOMPARE(items(combo("comboBox_album")), QStringList());
        tool->close();
    }

    // The seventeen settings are written when the tool applies its work and
    // restored by the next tool.
    void settingsAreRemembered()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        FakeEditor editor;
        auto *tool = new Id3Modifier(nullptr, editor.owner());
        const QStringList choices
            = { QStringLiteral("groupBox_album=1"),      QStringLiteral("groupBox_year=1"),
                QStringLiteral("groupBox_gener=1"),      QStringLiteral("groupBox_artist=1"),
                QStringLiteral("checkBox_artist_add=0"), QStringLiteral("groupBox_convert=1"),
                QStringLiteral("checkBox_S2T=1"),        QStringLiteral("comboBox_convert=#9"),
                QStringLiteral("groupBox_replace=1"),    QStringLiteral("checkBox_Regular=0"),
                QStringLiteral("radio_artist_album=1"),  QStringLiteral("lineEdit_Find=找"),
                QStringLiteral("lineEdit_replace=换") };
        applyChoices(tool, choices);
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::ModifyAlb), 0); // nothing stored yet
        tool->applyHandleMusicInfos();
        tool->close();
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::ExchgMode), 2);
        QCOMPARE(DataBaseCorrelation::getSetting(Setting::CovtT2S), 0);
        auto *again = new Id3Modifier(nullptr, editor.owner());
        const TagToolOptions o = again->options();
        QVERIFY(o.modifyAlbum && o.modifyYear && o.modifyGenre && o.modifyArtist && o.convert
                && o.replace);
        QVERIFY(!o.artistAdd && o.s2t && !o.t2s && !o.regular);
        QVERIFY(o.exchange); // checking the other groups does not touch the swap group
        QCOMPARE(o.exchangeMode, 2);
        QCOMPARE(o.otherConvert, 9);
        QCOMPARE(o.findText, QStringLiteral("找"));
        QCOMPARE(o.replText, QStringLiteral("换"));
        QVERIFY(!o.split && !o.rename);
        again->close();
    }
};

QTEST_MAIN(TestId3Modifier)
#include "tst_id3modifier.moc"
