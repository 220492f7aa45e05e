// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor's changes to music files: renaming from the name
// cell, tag cells, swapping title and artist, tags from the file name (all
// judged by mutagen) and the sort tool's number prefixes.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "editorfixture.h"
#include "fixtures.h"
#include "mainwindow.h"
#include "musicinfo.h"
#include "playlistwindow.h"
#include "testenv.h"
#include "wrentablewidget.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Title and artist as mutagen reads them from an mp3.
QStringList judgeTitleArtist(const QString &path)
{
    const QJsonObject fields = Fixtures::mutagen(path).value(QStringLiteral("fields")).toObject();
    auto first = [&fields](const char *key) {
        const QJsonArray a = fields.value(QString::fromLatin1(key)).toArray();
        return a.isEmpty() ? QString() : a.first().toString();
    };
    return { first("TIT2"), first("TPE1"), first("TALB") };
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestEditorRename : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;
    QString m_mp3;

    // An editor with a main window for its messages on files of the folder
    // "music" (fake ones unless `real`, then copies of a real mp3).
    struct Fixture : EditorFixture
    {
        Fixture(const QStringList &files, const QStringList &rows,
                const QString &realMp3 = QString())
        {
            for (const QString &f : files) {
                const QString to = env.writeFile(QStringLiteral("music/") + f, QByteArray("x"));
                if (!realMp3.isEmpty()) {
                    QFile::remove(to);
                    QFile::copy(realMp3, to);
                    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
                }
            }
            for (const QString &r : rows)
                paths << folder() + QLatin1Char('/') + r;
            openEditor();
        }
        QString folder() const { return env.file(QStringLiteral("music")); }
        // Types a name into the cell as the user's edit does.
        void type(int row, int column, const QString &text) const
        {
            table()->item(row, column)->setText(text);
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(Fixtures::python()), "the fixtures need Debian's /usr/bin/python3");
        QVERIFY(Fixtures::makeMusic(m_made.path(), QStringLiteral("mp3")));
        m_mp3 = m_made.filePath(QStringLiteral("mp3.mp3"));
        QVERIFY(QFile::exists(m_mp3));
    }

    void cleanup() { Dialogs::clearScript(); }

    void rename_data()
    {
        QTest::addColumn<QStringList>("others"); // files that exist besides old.mp3
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QStringList>("files"); // the folder afterwards
        QTest::addColumn<QString>("cell"); // the name cell afterwards
        QTest::addColumn<QString>("remembered"); // the name on disk of the row
        QTest::addColumn<QString>("message");

        const QString ok
            = QStringLiteral("音乐文件名修改成功。注意，若不保存播放列表会导致音路径错误！");
        const QString failed = QStringLiteral("音乐文件名修改失败！");
        QTest::newRow("extension left out")
            << QStringList {} << "Song" << QVariantList {} << QStringList { "Song.mp3" } << "Song"
            << "Song.mp3" << ok;
        QTest::newRow("another extension typed") << QStringList {} << "a.flac" << QVariantList {}
                                                 << QStringList { "a.flac.mp3" } << "a.flac"
                                                 << "a.flac.mp3" << ok;
        QTest::newRow("extension in other case counts as typed")
            << QStringList {} << "b.MP3" << QVariantList {} << QStringList { "b.MP3" } << "b.MP3"
            << "b.MP3" << ok;
        QTest::newRow("taken, Yes")
            << QStringList { "b.mp3" } << "b" << QVariantList { int(QMessageBox::Yes) }
            << QStringList { "b 2.mp3", "b.mp3" } << "b 2.mp3"
            << "b 2.mp3" << ok;
        QTest::newRow("taken twice, Yes, Yes")
            << QStringList { "b.mp3", "b 2.mp3" } << "b.mp3"
            << QVariantList { int(QMessageBox::Yes), int(QMessageBox::Yes) }
            << QStringList { "b 2 2.mp3", "b 2.mp3", "b.mp3" } << "b 2 2.mp3"
            << "b 2 2.mp3" << ok;
        QTest::newRow("taken, Cancel")
            << QStringList { "b.mp3" } << "b" << QVariantList { int(QMessageBox::Cancel) }
            << QStringList { "b.mp3", "old.mp3" } << "old.mp3"
            << "old.mp3" << QString();
        QTest::newRow("taken, No")
            << QStringList { "b.mp3" } << "b" << QVariantList { int(QMessageBox::No) }
            << QStringList { "b.mp3", "old.mp3" } << "b"
            << "old.mp3" << QString();
        QTest::newRow("a separator is refused") << QStringList {} << "sub/x" << QVariantList {}
                                                << QStringList { "old.mp3" } << "old.mp3"
                                                << "old.mp3" << failed;
        QTest::newRow("an empty name is refused")
            << QStringList {} << " " << QVariantList {} << QStringList { "old.mp3" } << "old.mp3"
            << "old.mp3" << failed;
    }

    void rename()
    {
        QFETCH(QStringList, others);
        QFETCH(QString, typed);
        QFETCH(QVariantList, answers);
        QFETCH(QStringList, files);
        QFETCH(QString, cell);
        QFETCH(QString, remembered);
        QFETCH(QString, message);
        Fixture f(QStringList { "old.mp3" } + others, { "old.mp3" });
        QDir(f.folder()).mkdir(QStringLiteral("sub"));
        for (const QVariant &a : answers)
            Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(a.toInt())));
        f.type(0, 1, typed);

        QCOMPARE(filesIn(f.folder()), files);
        QVERIFY(filesIn(f.folder() + QStringLiteral("/sub")).isEmpty());
        QCOMPARE(f.table()->item(0, 1)->text(), cell);
        QCOMPARE(f.table()->item(0, 1)->data(Qt::UserRole).toString(), remembered);
        // Column 0 always names the file under its name on disk.
        QCOMPARE(f.table()->item(0, 0)->data(Qt::UserRole).toString(),
                 f.folder() + QLatin1Char('/') + remembered);
        QVERIFY(QFile::exists(f.table()->item(0, 0)->data(Qt::UserRole).toString()));
        QCOMPARE(Fixtures::countAsked(QStringLiteral("question")), answers.size());
        QCOMPARE(Dialogs::pendingAnswers(), 0);
        if (!answers.isEmpty())
            QCOMPARE(
                Fixtures::lastAsked(QStringLiteral("question")).section(QLatin1Char('\n'), 0, 0),
                QStringLiteral("音乐文件更名|“%1”文件已存在，是否要自动更名为“%2”？")
                    .arg(answers.size() == 2 ? QStringLiteral("b 2.mp3") : QStringLiteral("b.mp3"),
                         answers.size() == 2 ? QStringLiteral("b 2 2.mp3")
                                             : QStringLiteral("b 2.mp3")));
        if (!message.isEmpty())
            QCOMPARE(f.message(), message);
        QCOMPARE(
            f.w->isSaveTip,
            message
                == QStringLiteral("音乐文件名修改成功。注意，若不保存播放列表会导致音路径错误！"));
    }

    void renameMovesEveryRowOfTheMusic()
    {
        Fixture f({ "old.mp3", "b.mp3" }, { "old.mp3", "b.mp3", "old.mp3" });
        f.type(0, 1, QStringLiteral("new"));
        const QString moved = f.folder() + QStringLiteral("/new.mp3");
        QCOMPARE(f.w->getMusicsFromTable(), (QStringList { moved, f.paths.at(1), moved }));
        QCOMPARE(f.table()->item(2, 1)->text(), QStringLiteral("new.mp3"));
    }

    void renameMissingFileFails()
    {
        Fixture f({ "b.mp3" }, { "old.mp3" });
        f.type(0, 1, QStringLiteral("new"));
        QCOMPARE(f.message(), QStringLiteral("音乐文件名修改失败！"));
        QCOMPARE(f.table()->item(0, 0)->data(Qt::UserRole).toString(), f.paths.at(0));
        QCOMPARE(filesIn(f.folder()), QStringList { "b.mp3" });
    }

    // ---- tags ----

    void tagCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("title") << 7 << QStringLiteral("音乐标题修改成功！");
        QTest::newRow("artist") << 8 << QStringLiteral("音乐艺术家修改成功！");
        QTest::newRow("album") << 9 << QStringLiteral("音乐专辑修改成功！");
    }

    void tagCells()
    {
        QFETCH(int, column);
        QFETCH(QString, message);
        DataBaseCorrelation::setSetting(Setting::ReadInfo, 1);
        Fixture f({ "a.mp3" }, { "a.mp3", "a.mp3" }, m_mp3);
        DataBaseCorrelation::setSetting(Setting::ReadInfo, 1);
        f.type(0, column, QStringLiteral("新的 %1").arg(column));
        QCOMPARE(f.message(), message);
        QCOMPARE(judgeTitleArtist(f.paths.at(0)).at(column - 7),
                 QStringLiteral("新的 %1").arg(column));
        QCOMPARE(f.table()->item(1, column)->text(), QStringLiteral("新的 %1").arg(column));
    }

    void tagCellWriteFails()
    {
        // A file that is no music cannot take tags: the cell shows what the
        // file holds again.
        Fixture f({ "fake.mp3" }, { "fake.mp3" });
        DataBaseCorrelation::setSetting(Setting::ReadInfo, 1);
        f.type(0, 7, QStringLiteral("T"));
        QCOMPARE(f.message(), QStringLiteral("音乐信息写入失败！"));
        QCOMPARE(f.table()->item(0, 7)->text(), QString());
    }

    void exchange()
    {
        Fixture f({ "a.mp3", "b.mp3" }, { "a.mp3", "b.mp3", "a.mp3" }, m_mp3);
        for (int i = 0; i < 2; ++i) {
            musicInfo info(f.paths.at(i));
            const MusicObject m = info.openMusic(1);
            info.writeMusic_title(m, QStringLiteral("Title%1").arg(i));
            info.writeMusic_artist(m, QStringLiteral("Artist%1").arg(i));
            QVERIFY(info.saveMusicInfo(m));
        }
        // Row 0 and its repeat in row 2 are both selected: the file is
        // swapped once.
        f.table()->selectRows({ 0, 1, 2 });
        f.w->exchangeMusicInfo();
        QCOMPARE(judgeTitleArtist(f.paths.at(0)).mid(0, 2), (QStringList { "Artist0", "Title0" }));
        QCOMPARE(judgeTitleArtist(f.paths.at(1)).mid(0, 2), (QStringList { "Artist1", "Title1" }));
        for (int r : { 0, 2 }) {
            QCOMPARE(f.table()->item(r, 7)->text(), QStringLiteral("Artist0"));
            QCOMPARE(f.table()->item(r, 8)->text(), QStringLiteral("Title0"));
        }
        QCOMPARE(f.message(), QStringLiteral("已成功对换2首音乐的信息并写入 ID3 中！"));
    }

    void exchangeFails()
    {
        Fixture f({ "fake.mp3" }, { "fake.mp3" });
        f.table()->selectRows({ 0 });
        f.w->exchangeMusicInfo();
        QCOMPARE(f.message(), QStringLiteral("音乐信息写入失败！"));
    }

    void fromFilename_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("separators");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::newRow("artist - title") << "Artist - Title.mp3"
                                        << "-_." << 0 << " Title"
                                        << "Artist ";
        QTest::newRow("title - artist") << "Title - Artist.mp3"
                                        << "-_." << 1 << "Title "
                                        << " Artist";
        QTest::newRow("first separator") << "A_B-C.mp3"
                                         << "-_." << 0 << "B-C"
                                         << "A";
        QTest::newRow("own separator") << "A+B.mp3"
                                       << "+" << 1 << "A"
                                       << "B";
        QTest::newRow("no separator") << "AB.mp3"
                                      << "-_." << 0 << QString() << QString();
        QTest::newRow("empty setting") << "A-B.mp3"
                                       << "" << 0 << QString() << QString();
    }

    void fromFilename()
    {
        QFETCH(QString, file);
        QFETCH(QString, separators);
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        Fixture f({ file }, { file }, m_mp3);
        DataBaseCorrelation::setSetting(Setting::MusicSeparator, separators);
        {
            musicInfo info(f.paths.at(0));
            const MusicObject m = info.openMusic(1);
            info.writeMusic_title(m, QString());
            info.writeMusic_artist(m, QString());
            QVERIFY(info.saveMusicInfo(m));
        }
        f.table()->selectRows({ 0 });
        f.w->getMusicInfoFromFilename(mode);
        QCOMPARE(judgeTitleArtist(f.paths.at(0)).mid(0, 2), (QStringList { title, artist }));
        QCOMPARE(f.table()->item(0, 7)->text(), title);
        QCOMPARE(f.table()->item(0, 8)->text(), artist);
        QCOMPARE(
            f.message(),
            title.isEmpty() ? QStringLiteral(
                "未能从音乐名中提取有效的信息，请到“软件设置”中确定音乐信息分隔符是否设定正确！")
                            : QStringLiteral("已成功提取1首音乐的信息并写入 ID3 中！"));
    }

    // ---- number prefixes ----

    void addPrefixes_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("fill");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("120 rows, padded") << 120 << 1 << 1 << 0 << "001 "
                                          << "120 ";
        QTest::newRow("120 rows, plain") << 120 << 1 << 0 << 0 << "1 "
                                         << "120 ";
        QTest::newRow("width 4") << 3 << 1 << 1 << 4 << "0001 "
                                 << "0003 ";
        QTest::newRow("start 0") << 10 << 0 << 1 << 0 << "00 "
                                 << "09 ";
    }

    void addPrefixes()
    {
        QFETCH(int, rows);
        QFETCH(int, start);
        QFETCH(int, fill);
        QFETCH(int, length);
        QFETCH(QString, first);
        QFETCH(QString, last);
        TestEnv env;
        EditorFixture::Store store;
        for (int i = 0; i < rows; ++i)
            env.writeFile(QStringLiteral("sort/s%1.mp3").arg(i), QByteArray("x"));
        DataBaseCorrelation::setSetting(Setting::IndexStart, start);
        DataBaseCorrelation::setSetting(Setting::IndexFill, fill);
        DataBaseCorrelation::setSetting(Setting::IndexLength, length);
        PlaylistWindow w(nullptr, env.file(QStringLiteral("sort")), 1);
        QVERIFY(w.isUsable());
        const QStringList before = w.getMusicsFromTable();
        QCOMPARE(w.renameMusic_index(0), rows);
        for (int r = 0; r < rows; ++r) {
            const QString number = fill
                ? QStringLiteral("%1").arg(r + start,
                                           length ? length : int(QString::number(rows).size()), 10,
                                           QLatin1Char('0'))
                : QString::number(r + start);
            const QString name = number + QLatin1Char(' ') + QFileInfo(before.at(r)).fileName();
            QCOMPARE(w.table_musicList->item(r, 1)->text(), name);
            QCOMPARE(w.table_musicList->item(r, 1)->data(Qt::UserRole).toString(), name);
            QCOMPARE(w.table_musicList->item(r, 0)->data(Qt::UserRole).toString(),
                     QFileInfo(before.at(r)).path() + QLatin1Char('/') + name);
            QVERIFY(QFile::exists(w.table_musicList->item(r, 0)->data(Qt::UserRole).toString()));
        }
        QVERIFY(w.table_musicList->item(0, 1)->text().startsWith(first));
        QVERIFY(w.table_musicList->item(rows - 1, 1)->text().startsWith(last));
        QCOMPARE(filesIn(env.file(QStringLiteral("sort"))).size(), rows);

        // Removing gives the first names back.
        QCOMPARE(w.renameMusic_index(1), rows);
        QCOMPARE(w.getMusicsFromTable(), before);
    }

    void prefixesReplaceOldOnes()
    {
        TestEnv env;
        EditorFixture::Store store;
        env.writeFile(QStringLiteral("sort/07 x.mp3"), QByteArray("x"));
        env.writeFile(QStringLiteral("sort/02 y.mp3"), QByteArray("x"));
        DataBaseCorrelation::setSetting(Setting::IndexLength, 2);
        PlaylistWindow w(nullptr, env.file(QStringLiteral("sort")), 1);
        // Put "07 x" first and "02 y" second, whatever the folder's order.
        if (w.table_musicList->item(0, 1)->text() != QStringLiteral("07 x.mp3"))
            w.table_musicList->swapRowItems(0, 1);
        QCOMPARE(w.renameMusic_index(0), 1); // "02 y" is right already
        QCOMPARE(filesIn(env.file(QStringLiteral("sort"))),
                 (QStringList { "01 x.mp3", "02 y.mp3" }));
        w.musicCutPrefixIndex();
        QCOMPARE(filesIn(env.file(QStringLiteral("sort"))), (QStringList { "x.mp3", "y.mp3" }));
    }

    void prefixTakenNameIsLeftAlone()
    {
        // "01 a" and "02 a" in the other order: each target name is taken,
        // so nothing is renamed and nothing is lost.
        TestEnv env;
        EditorFixture::Store store;
        env.writeFile(QStringLiteral("sort/01 a.mp3"), QByteArray("1"));
        env.writeFile(QStringLiteral("sort/02 a.mp3"), QByteArray("2"));
        DataBaseCorrelation::setSetting(Setting::IndexLength, 2);
        PlaylistWindow w(nullptr, env.file(QStringLiteral("sort")), 1);
        if (w.table_musicList->item(0, 1)->text() != QStringLiteral("02 a.mp3"))
            w.table_musicList->swapRowItems(0, 1);
        QCOMPARE(w.renameMusic_index(0), 0);
        QCOMPARE(filesIn(env.file(QStringLiteral("sort"))),
                 (QStringList { "01 a.mp3", "02 a.mp3" }));
        QFile one(env.file(QStringLiteral("sort/01 a.mp3")));
        QVERIFY(one.open(QIODevice::ReadOnly));
        QCOMPARE(one.readAll(), QByteArray("1"));
        QCOMPARE(w.table_musicList->item(0, 1)->text(), QStringLiteral("02 a.mp3"));
    }
};

QTEST_MAIN(TestEditorRename)
#include "tst_editorrename.moc"
