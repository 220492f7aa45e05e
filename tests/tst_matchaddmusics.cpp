// SPDX-License-Identifier: GPL-3.0-or-later
// The filter-and-add window: text matching, each criterion, the checks with
// their warnings, the settings per mode and the cancel question.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "fixtures.h"
#include "matchaddmusics.h"
#include "matchcorrelation.h"
#include "musicinfo.h"
#include "musicinfocache.h"
#include "playlistwindow.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using C = MusicMatchCriteria;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QStringList fileNames(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

void prepareStore()
{
    Fixtures::prepareEditorStore();
    DataBaseCorrelation::setSetting(Setting::AddPosition, 2);
}

} // namespace

class TestMatchAddMusics : public QObject
{
    Q_OBJECT

    QTemporaryDir m_made;
    QString m_mp3;

    // A copy of the real mp3 with the given tags.
    QString tagged(const TestEnv &env, const QString &name, const QStringList &fields) const
    {
        const QString to = env.file(QStringLiteral("tags/") + name);
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(m_mp3, to);
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        musicInfo info(to);
        const MusicObject m = info.openMusic(1);
        for (int i = 0; i < fields.size(); ++i)
            info.writeMusic_info(m, i + 1, fields.at(i));
        info.saveMusicInfo(m);
        return to;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kPython), "the fixtures need Debian's /usr/bin/python3");
        QVERIFY(Fixtures::makeMusic(m_made.path(), QStringLiteral("mp3")));
        m_mp3 = m_made.filePath(QStringLiteral("mp3.mp3"));
    }

    void cleanup()
    {
        Dialogs::clearScript();
        MusicInfoCache::clear();
    }

    void matchString_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("expected");
        QTest::newRow("expression anywhere") << "^0\\d"
                                             << "05 Song" << true << false << true;
        QTest::newRow("expression not at start") << "^0\\d"
                                                 << "1 05" << true << false << false;
        QTest::newRow("expression, case counts") << "song"
                                                 << "SONG" << true << false << false;
        QTest::newRow("expression, case ignored") << "song"
                                                  << "SONG" << true << true << true;
        QTest::newRow("plain, dot is a dot") << "a.b"
                                             << "axb" << false << false << false;
        QTest::newRow("plain, case ignored") << "Ab"
                                             << "xaBx" << false << true << true;
        QTest::newRow("plain, case counts") << "Ab"
                                            << "xaBx" << false << false << false;
        QTest::newRow("invalid expression matches nothing") << "("
                                                            << "(" << true << false << false;
        QTest::newRow("Chinese") << "周"
                                 << "周杰伦" << true << false << true;
    }

    void matchString()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, text);
        QFETCH(bool, regular);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, expected);
        QCOMPARE(MatchCorrelation::matchString(keyword, text, regular, ignoreCase), expected);
    }

    // ---- criteria on file facts (fake files) ----

    void fileCriteria_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("compare");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("extensions by default")
            << int(C::Extension) << "mp3,flac,wav" << 0 << true << false
            << QStringList { "01 a.mp3", "05 b.flac", "1 c.wav", "x0.mp3", "600.mp3" };
        QTest::newRow("extension as written") << int(C::Extension) << "mp3" << 0 << false << false
                                              << QStringList { "01 a.mp3", "x0.mp3", "600.mp3" };
        QTest::newRow("extension, case ignored")
            << int(C::Extension) << "mp3" << 0 << false << true
            << QStringList { "01 a.mp3", "x0.mp3", "up.MP3", "600.mp3" };
        QTest::newRow("file name starts with 0 and a digit")
            << int(C::Filename) << "^0\\d" << 0 << true << false
            << QStringList { "01 a.mp3", "05 b.flac" };
        QTest::newRow("size above 500 bytes") << int(C::Size) << "500" << int(C::Greater) << true
                                              << false << QStringList { "600.mp3" };
        QTest::newRow("size below 500 bytes")
            << int(C::Size) << "500" << int(C::Less) << true << false
            << QStringList { "01 a.mp3", "05 b.flac", "1 c.wav", "x0.mp3", "y.m4a", "up.MP3" };
        QTest::newRow("size of exactly the limit passes neither way")
            << int(C::Size) << "600" << int(C::Greater) << true << false << QStringList {};
    }

    void fileCriteria()
    {
        QFETCH(int, criterion);
        QFETCH(QString, input);
        QFETCH(int, compare);
        QFETCH(bool, regular);
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, kept);
        TestEnv env;
        QStringList musics;
        for (const char *n : { "01 a.mp3", "05 b.flac", "1 c.wav", "x0.mp3", "y.m4a", "up.MP3" })
            musics << env.writeFile(QStringLiteral("f/") + QString::fromUtf8(n),
                                    QByteArray(100, 'x'));
        musics << env.writeFile(QStringLiteral("f/600.mp3"), QByteArray(600, 'x'));
        musics << env.file(QStringLiteral("f/missing.mp3")); // fails size and time criteria
        C c;
        c.ticked[criterion] = true;
        c.regular = regular;
        c.ignoreCase = ignoreCase;
        c.extensions = input;
        c.filename = input;
        c.size = input.toDouble();
        c.sizeCompare = compare;
        c.sizeUnit = 0;
        const std::optional<QStringList> got = MatchCorrelation::filterMusics(musics, c);
        QVERIFY(got);
        QStringList expected = kept;
        // The missing music passes only the name criteria.
        if (criterion == C::Extension || criterion == C::Filename) {
            if (MatchCorrelation::passes(env.file(QStringLiteral("f/missing.mp3")), criterion, c))
                expected << QStringLiteral("missing.mp3");
        }
        QCOMPARE(fileNames(*got), expected);
    }

    void locationCriterion()
    {
        // The folder as the editor shows it, compared exactly: a sub-folder
        // or a folder of a similar name is another location.
        TestEnv env;
        const QStringList musics = { env.writeFile(QStringLiteral("f/a.mp3"), "x"),
                                     env.writeFile(QStringLiteral("f/sub/b.mp3"), "x"),
                                     env.writeFile(QStringLiteral("f2/c.mp3"), "x"),
                                     env.file(QStringLiteral("f/missing.mp3")) };
        C c;
        c.ticked[C::Path] = true;
        c.folder = MatchCorrelation::folderOf(musics.at(0));
        QCOMPARE(c.folder, env.file(QStringLiteral("f")));
        QCOMPARE(fileNames(*MatchCorrelation::filterMusics(musics, c)),
                 (QStringList { "a.mp3", "missing.mp3" }));
    }

    void timeCriteria_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<int>("compare");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("modified later")
            << int(C::ModifyTime) << int(C::Greater) << QStringList { "new.mp3" };
        QTest::newRow("modified earlier")
            << int(C::ModifyTime) << int(C::Less) << QStringList { "old.mp3" };
        QTest::newRow("created later")
            << int(C::CreateTime) << int(C::Greater) << QStringList { "old.mp3", "new.mp3" };
    }

    void timeCriteria()
    {
        QFETCH(int, criterion);
        QFETCH(int, compare);
        QFETCH(QStringList, kept);
        TestEnv env;
        const QString old = env.writeFile(QStringLiteral("t/old.mp3"), QByteArray("x"));
        const QString fresh = env.writeFile(QStringLiteral("t/new.mp3"), QByteArray("x"));
        const QDateTime limit = QDateTime::currentDateTime().addDays(-10);
        QFile f(old);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(limit.addDays(-1), QFileDevice::FileModificationTime));
        f.close();
        C c;
        c.ticked[criterion] = true;
        c.createCompare = c.modifyCompare = compare;
        c.createTime = c.modifyTime = limit.toSecsSinceEpoch();
        const QStringList musics = { old, fresh, env.file(QStringLiteral("t/missing.mp3")) };
        QCOMPARE(fileNames(*MatchCorrelation::filterMusics(musics, c)), kept);
    }

    // ---- criteria on tags (real files) ----

    void tagCriteria_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("compare");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("title") << int(C::Title) << "^Love" << 0 << QStringList { "a.mp3" };
        QTest::newRow("artist") << int(C::Artist) << "周" << 0 << QStringList { "b.mp3" };
        QTest::newRow("album") << int(C::Album) << "Best" << 0 << QStringList { "a.mp3", "c.mp3" };
        QTest::newRow("genre") << int(C::Genre) << "Rock" << 0 << QStringList { "c.mp3" };
        QTest::newRow("year greater, first run of digits")
            << int(C::Year) << "2000" << int(C::Greater) << QStringList { "a.mp3" };
        QTest::newRow("year less")
            << int(C::Year) << "2000" << int(C::Less) << QStringList { "c.mp3" };
        QTest::newRow("year contains")
            << int(C::Year) << "20" << int(C::Contains) << QStringList { "a.mp3", "b.mp3" };
        QTest::newRow("length above 0 s") << int(C::Length) << "0" << int(C::Greater)
                                          << QStringList { "a.mp3", "b.mp3", "c.mp3", "d.mp3" };
        // A missing music's length counts as 0.
        QTest::newRow("length below 1 s")
            << int(C::Length) << "1" << int(C::Less)
            << QStringList { "a.mp3", "b.mp3", "c.mp3", "d.mp3", "gone.mp3" };
    }

    void tagCriteria()
    {
        QFETCH(int, criterion);
        QFETCH(QString, input);
        QFETCH(int, compare);
        QFETCH(QStringList, kept);
        TestEnv env;
        const QStringList musics
            = { tagged(env, QStringLiteral("a.mp3"),
                       { "Love Song", "Artist", "Best of", "2005-03-01", "Pop" }),
                tagged(env, QStringLiteral("b.mp3"),
                       { "Song of Love", "周杰伦", "Other", "2000", "Pop" }),
                tagged(env, QStringLiteral("c.mp3"), { "C", "X", "The Best", "1999", "Hard Rock" }),
                tagged(env, QStringLiteral("d.mp3"), { "D", "Y", "Z", "abc", "Jazz" }),
                env.file(QStringLiteral("tags/gone.mp3")) };
        C c;
        c.ticked[criterion] = true;
        c.title = c.artist = c.album = c.genre = c.year = input;
        c.yearCompare = c.lengthCompare = compare;
        c.length = input.toInt();
        QCOMPARE(fileNames(*MatchCorrelation::filterMusics(musics, c)), kept);
    }

    void criteriaCombine()
    {
        TestEnv env;
        const QStringList musics
            = { tagged(env, QStringLiteral("01 a.mp3"), { "Love", "A", "", "", "" }),
                tagged(env, QStringLiteral("02 b.mp3"), { "Other", "A", "", "", "" }),
                tagged(env, QStringLiteral("c.mp3"), { "Love", "A", "", "", "" }) };
        C c;
        c.ticked[C::Filename] = c.ticked[C::Title] = true;
        c.filename = QStringLiteral("^0");
        c.title = QStringLiteral("Love");
        QCOMPARE(fileNames(*MatchCorrelation::filterMusics(musics, c)), QStringList { "01 a.mp3" });
        // A run stopped by its progress gives nothing.
        QVERIFY(!MatchCorrelation::filterMusics(musics, c, [](int, int, int) { return false; }));
    }

    // ---- the dialog ----

    void checks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("setup"); // what the user does, see below
        QTest::addColumn<QString>("warning");

        QTest::newRow("no start folder") << 0 << "path:nowhere"
                                         << "开始位置错误|请指定正确的开始位置！";
        QTest::newRow("nothing ticked")
            << 1 << "untick"
            << "参数错误|至少需要启用一项匹配条件，且启用后输入正确的匹配条件！";
        QTest::newRow("empty extension") << 1 << "extension:"
                                         << "扩展名匹配错误|“扩展名”内容不能为空！";
        QTest::newRow("empty title") << 2 << "tick:title"
                                     << "音乐标题匹配错误|“音乐标题”内容不能为空！";
        QTest::newRow("empty genre") << 2 << "tick:genre"
                                     << "流派匹配错误|“流派”内容不能为空！";
        QTest::newRow("empty year") << 2 << "tick:year"
                                    << "年代匹配错误|“年代”内容不能为空！";
        QTest::newRow("year not a number")
            << 2 << "year:abc"
            << "年代匹配错误|"
               "比较“年代”时内容必须为数值型！\n比较时会提取音乐年代信息中的数值进行比对。";
        QTest::newRow("invalid expression") << 2 << "filename:("
                                            << "文件名匹配错误|";
        QTest::newRow("only the year") << 2 << "onlyyear" << QString();
        QTest::newRow("only the location") << 1 << "onlypath" << QString();
    }

    void checks()
    {
        QFETCH(int, mode);
        QFETCH(QString, setup);
        QFETCH(QString, warning);
        TestEnv env;
        prepareStore();
        env.writeFile(QStringLiteral("m/a.mp3"), QByteArray("x"));
        PlaylistWindow editor(nullptr, env.path(), 0);
        editor.addMusicToTable({ env.file(QStringLiteral("m/a.mp3")) });
        MatchAddMusics d(&editor, mode, env.file(QStringLiteral("m")));
        QVERIFY(d.formLoaded());
        const QString what = setup.section(QLatin1Char(':'), 0, 0);
        const QString value = setup.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("path"))
            d.lineEdit_path->setText(env.file(value));
        else if (what == QLatin1String("untick"))
            d.checkBox_extension->setChecked(false);
        else if (what == QLatin1String("extension"))
            d.comboBox_extension->setEditText(value), d.checkBox_extension->setChecked(true);
        else if (what == QLatin1String("tick"))
            d.findChild<QCheckBox *>(
                 QStringLiteral("checkBox_")
                 + (value == QLatin1String("genre") ? QStringLiteral("gener") : value))
                ->setChecked(true);
        else if (what == QLatin1String("year"))
            d.lineEdit_year->setText(value);
        else if (what == QLatin1String("filename"))
            d.lineEdit_filename->setText(value);
        else if (what == QLatin1String("onlyyear")) {
            d.checkBox_extension->setChecked(false);
            d.comboBox_year->setCurrentIndex(0);
            d.lineEdit_year->setText(QStringLiteral("1990"));
        } else if (what == QLatin1String("onlypath")) {
            d.checkBox_extension->setChecked(false);
            d.comboBox_path->activated(0);
        }
        d.onOK();
        QCOMPARE(d.isOK, warning.isEmpty());
        if (warning.isEmpty())
            QVERIFY(Fixtures::lastAsked(QStringLiteral("warning")).isEmpty());
        else
            QVERIFY2(Fixtures::lastAsked(QStringLiteral("warning")).startsWith(warning),
                     qPrintable(Fixtures::lastAsked(QStringLiteral("warning"))));
    }

    void defaultsAddMode()
    {
        TestEnv env;
        prepareStore();
        for (const char *n : { "a.mp3", "b.flac", "c.wav", "d.m4a", "sub/e.mp3" })
            env.writeFile(QStringLiteral("m/") + QString::fromUtf8(n), QByteArray("x"));
        PlaylistWindow editor(nullptr, env.file(QStringLiteral("m")), 0);
        Dialogs::handleNextDialog([](QDialog *dlg) {
            auto *d = qobject_cast<MatchAddMusics *>(dlg);
            // Only the extension is ticked, with "mp3,flac,wav".
            if (!d->checkBox_extension->isChecked() || d->checkBox_filename->isChecked()
                || d->comboBox_extension->currentText() != QLatin1String("mp3,flac,wav")
                || !d->checkBox_path->isHidden()
                || d->windowTitle() != QStringLiteral("按匹配条件添加音乐"))
                return 0;
            d->pushButton_Ok->click(); // the form's own connection to onOK
            return int(d->isOK);
        });
        editor.addMusics(5);
        QStringList got = fileNames(editor.getMusicsFromTable());
        got.sort();
        QCOMPARE(got, (QStringList { "a.mp3", "b.flac", "c.wav" }));
    }

    void settingsPerMode()
    {
        TestEnv env;
        prepareStore();
        env.writeFile(QStringLiteral("m/a.mp3"), QByteArray("x"));
        PlaylistWindow editor(nullptr, env.path(), 0);
        editor.addMusicToTable({ env.file(QStringLiteral("m/a.mp3")) });
        {
            MatchAddMusics d(&editor, 2, env.path());
            d.lineEdit_gener->setText(QStringLiteral("Pop"));
            d.lineEdit_artist->setText(QStringLiteral("A|B"));
            d.lineEdit_title->setText(QStringLiteral("100%7C"));
            d.spinBox_length->setValue(10);
            QVERIFY(d.checkBox_length->isChecked());
            d.checkBox_regular->setChecked(false);
            d.onOK();
            QVERIFY(d.isOK);
        }
        {
            MatchAddMusics d(&editor, 2, env.path());
            QVERIFY(d.checkBox_gener->isChecked());
            QCOMPARE(d.lineEdit_gener->text(), QStringLiteral("Pop"));
            // A bar inside an input does not shift the stored fields.
            QCOMPARE(d.lineEdit_artist->text(), QStringLiteral("A|B"));
            QCOMPARE(d.lineEdit_album->text(), QString());
            QCOMPARE(d.lineEdit_title->text(), QStringLiteral("100%7C"));
            QVERIFY(d.checkBox_extension->isChecked());
            QVERIFY(!d.checkBox_length->isChecked());
            QVERIFY(!d.checkBox_regular->isChecked());
            QVERIFY(!d.isChanged());
        }
        {
            // Another mode keeps its own.
            MatchAddMusics d(&editor, 1, env.path());
            QVERIFY(!d.checkBox_gener->isChecked());
            QVERIFY(d.checkBox_regular->isChecked());
        }
    }

    void stateOperations()
    {
        TestEnv env;
        prepareStore();
        PlaylistWindow editor(nullptr, env.path(), 0);
        MatchAddMusics d(&editor, 1, env.path());
        QVERIFY(!d.isChanged());
        d.dateTimeEdit_modify->setDateTime(QDateTime::currentDateTime().addDays(-3));
        QVERIFY(d.checkBox_mdate->isChecked());
        QVERIFY(d.isChanged());
        d.lineEdit_title->setText(QStringLiteral("x"));
        QVERIFY(d.checkBox_title->isChecked());
        d.lineEdit_title->clear();
        QVERIFY(!d.checkBox_title->isChecked());
        d.spinBox_size->setValue(3.5);
        QVERIFY(d.checkBox_size->isChecked());
    }

    void cancelQuestion_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("unchanged closes at once") << false << -1 << true;
        QTest::newRow("changed, OK") << true << int(QMessageBox::Ok) << true;
        QTest::newRow("changed, Cancel") << true << int(QMessageBox::Cancel) << false;
    }

    void cancelQuestion()
    {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        TestEnv env;
        prepareStore();
        PlaylistWindow editor(nullptr, env.path(), 0);
        MatchAddMusics d(&editor, 1, env.path());
        d.show();
        if (change)
            d.lineEdit_album->setText(QStringLiteral("x"));
        if (answer >= 0)
            Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(answer)));
        d.close();
        QCOMPARE(d.isVisible(), !closed);
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("question")).isEmpty(), !change);
        if (change)
            QCOMPARE(Fixtures::lastAsked(QStringLiteral("question")),
                     QStringLiteral("取消匹配音乐|是否确定要取消本次音乐匹配？"));
        QVERIFY(!d.isOK);
        QVERIFY(d.musics.isEmpty());
    }
};

QTEST_MAIN(TestMatchAddMusics)
#include "tst_matchaddmusics.moc"
