// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist editor's saving: new playlists, save as with a format change,
// relative paths against the new folder, encodings that cannot hold a name,
// and the code and template panels.
#include "checkprofile.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "fixtures.h"
#include "mainwindow.h"
#include "playlistcorrelation.h"
#include "playlistwindow.h"
#include "smallvolume.h"
#include "stickcheck.h"
#include "testenv.h"
#include "textcodec.h"
#include "wrentablewidget.h"
#include "wrentextbrowser.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSplitter>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestPlaylistWindowSave : public QObject
{
    Q_OBJECT

    static void prepare() { Fixtures::prepareEditorStore(); }

    static QStringList touch(const TestEnv &env, const QStringList &relative)
    {
        QStringList out;
        for (const QString &r : relative)
            out << env.writeFile(r, "x");
        return out;
    }

private Q_SLOTS:
    void newPlaylistSave_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("contains");
        QTest::newRow("default m3u") << "lists/new.m3u"
                                     << "m3u"
                                     << "..\\music\\a.mp3\r\n..\\music\\b.mp3";
        QTest::newRow("wpl swaps in its template") << "lists/new.wpl"
                                                   << "wpl"
                                                   << "<media src=\"..\\music\\a.mp3\"/>";
        QTest::newRow("no extension gets the format's") << "lists/new"
                                                        << "m3u"
                                                        << "..\\music\\b.mp3";
    }
    void newPlaylistSave()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, format);
        QFETCH(QString, contains);
        TestEnv env;
        prepare();
        QDir().mkpath(env.file(QStringLiteral("lists")));
        MainWindow main;
        PlaylistWindow *w
            = PlaylistWindow::createNewPlaylist(&main, env.file(QStringLiteral("lists")), 5, 0, 0);
        QVERIFY(w);
        w->setAddPosition(2);
        Dialogs::answer(
            touch(env, { QStringLiteral("music/a.mp3"), QStringLiteral("music/b.mp3") }));
        w->addMusics(0);
        QVERIFY(w->isSaveTip);
        Dialogs::answer(env.file(chosen));
        QCOMPARE(w->onSavePlaylist(0), std::optional<bool>(true));
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("save")),
                 QStringLiteral("指定播放列表名称|")
                     + env.file(QStringLiteral("lists/新建播放列表.m3u")));
        const QString written = chosen.endsWith(QLatin1Char('w'))
            ? env.file(chosen) + QStringLiteral(".m3u")
            : env.file(chosen);
        QCOMPARE(w->playlist, written);
        QCOMPARE(w->format, format);
        QVERIFY2(readBytes(written).contains(contains.toUtf8()), readBytes(written).constData());
        QVERIFY(!w->isSaveTip);
        QCOMPARE(w->windowTitle(),
                 QStringLiteral("播放列表编辑窗口 —— ") + QFileInfo(written).fileName());
        QCOMPARE(main.subWindows.first().argument, written);
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("information")),
                 QStringLiteral("保存播放列表|播放列表“%1”保存成功！")
                     .arg(QFileInfo(written).fileName()));
        // A plain save now writes without a dialog.
        const int dialogs = Fixtures::countAsked(QStringLiteral("save"));
        Dialogs::answer(touch(env, { QStringLiteral("music/c.mp3") }));
        w->addMusics(0);
        QCOMPARE(w->onSavePlaylist(0), std::optional<bool>(true));
        QCOMPARE(Fixtures::countAsked(QStringLiteral("save")), dialogs);
        QVERIFY(readBytes(written).contains("c.mp3"));
        QVERIFY(w->close());
    }

    void saveAsWritesRelativeToTheNewFolder_data()
    {
        QTest::addColumn<int>("autoList");
        QTest::newRow("automatic update on") << 1;
        QTest::newRow("automatic update off") << 0;
    }
    void saveAsWritesRelativeToTheNewFolder()
    {
        QFETCH(int, autoList);
        TestEnv env;
        prepare();
        DataBaseCorrelation::setSetting(Setting::AutoList, autoList);
        touch(env, { QStringLiteral("e/lists/music/x.mp3") });
        const QString list = env.writeFile(QStringLiteral("e/lists/a.m3u"), "music\\x.mp3\r\n");
        QDir().mkpath(env.file(QStringLiteral("f/other")));
        PlaylistWindow w(nullptr, list, 0);
        w.openPlaylist();
        Dialogs::answer(env.file(QStringLiteral("f/other/b.m3u")));
        QCOMPARE(w.onSavePlaylist(1), std::optional<bool>(true));
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("save")),
                 QStringLiteral("指定播放列表名称|")
                     + env.file(QStringLiteral("e/lists/a 副本.m3u")));
        QCOMPARE(readBytes(env.file(QStringLiteral("f/other/b.m3u"))),
                 QByteArray("..\\..\\e\\lists\\music\\x.mp3"));
        QCOMPARE(readBytes(list), QByteArray("music\\x.mp3\r\n"));
        QCOMPARE(w.path, env.file(QStringLiteral("f/other")));
    }

    // Opening a playlist and saving it again keeps the form of its
    // entries: relative ones stay relative, full ones full, and the
    // separator they use stays, whatever the separator setting says.
    void resaveKeepsEntryForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("separatorSetting");
        QTest::newRow("extended m3u, relative with /")
            << "e/lists/a.m3u"
            << "#EXTM3U\r\n#EXTINF:1,A\r\n华语/晴天.mp3\r\n#EXTINF:1,B\r\n../b.mp3\r\n"
            << "\\";
        QTest::newRow("extended m3u8, relative with \\")
            << "e/lists/a.m3u8"
            << "#EXTM3U\r\n#EXTINF:1,A\r\n华语\\晴天.mp3\r\n#EXTINF:1,B\r\n..\\b.mp3\r\n"
            << "/";
        QTest::newRow("extended m3u, full")
            << "e/lists/a.m3u"
            << "#EXTM3U\r\n#EXTINF:1,A\r\n@/e/lists/华语/晴天.mp3\r\n#EXTINF:1,B\r\n@/e/b.mp3\r\n"
            << "\\";
        QTest::newRow("wpl, relative with /")
            << "e/lists/a.wpl"
            << "<?wpl version=\"1.0\"?>\r\n<smil>\r\n  <body>\r\n    <seq>\r\n      <media "
               "src=\"华语/晴天.mp3\"/>\r\n"
               "      <media src=\"../b.mp3\"/>\r\n    </seq>\r\n  </body>\r\n</smil>\r\n"
            << "\\";
    }
    void resaveKeepsEntryForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, separatorSetting);
        TestEnv env;
        prepare();
        DataBaseCorrelation::setSetting(Setting::PathSeparator, separatorSetting);
        touch(env, { QStringLiteral("e/lists/华语/晴天.mp3"), QStringLiteral("e/b.mp3") });
        content.replace(QLatin1Char('@'), env.path());
        const QString list = env.writeFile(name, content.toUtf8());
        const QStringList before = PlaylistCorrelation::getMusicsListFromPlaylist(list).entries;
        QCOMPARE(before.size(), 2);
        PlaylistWindow w(nullptr, list, 0);
        w.openPlaylist();
        QCOMPARE(w.onSavePlaylist(0), std::optional<bool>(true));
        QCOMPARE(PlaylistCorrelation::getMusicsListFromPlaylist(list).entries, before);
        QVERIFY(PlaylistCorrelation::getMusicsListFromPlaylist(list, 1, 3).missing.isEmpty());
        if (name.endsWith(QLatin1String(".wpl")))
            QVERIFY2(
                readBytes(list).contains("\r\n    <seq>\r\n      <media src=\"华语/晴天.mp3\"/>\r\n"
                                         "      <media src=\"../b.mp3\"/>\r\n    </seq>\r\n"),
                readBytes(list).constData());
    }

    // A playlist saved again keeps the encoding it was read in, unless the
    // user chose another in the settings; a file saved as a new one takes
    // the settings' encoding.
    void resaveKeepsEncoding_data()
    {
        QTest::addColumn<QString>("fileEncoding");
        QTest::addColumn<QString>("textCode"); // empty: the default
        QTest::addColumn<int>("saveAs");
        QTest::addColumn<QString>("written");
        QTest::newRow("GBK, default setting") << "GBK" << QString() << 0 << "GBK";
        QTest::newRow("UTF-8, default setting") << "UTF-8" << QString() << 0 << "UTF-8";
        QTest::newRow("UTF-16, default setting") << "UTF-16" << QString() << 0 << "UTF-16";
        QTest::newRow("GBK, chosen BIG5") << "GBK"
                                          << "BIG5" << 0 << "BIG5";
        QTest::newRow("UTF-8, chosen GBK") << "UTF-8"
                                           << "GBK" << 0 << "GBK";
        QTest::newRow("GBK, saved as a new file") << "GBK" << QString() << 1 << "UTF-8";
    }
    void resaveKeepsEncoding()
    {
        QFETCH(QString, fileEncoding);
        QFETCH(QString, textCode);
        QFETCH(int, saveAs);
        QFETCH(QString, written);
        TestEnv env;
        prepare();
        if (!textCode.isEmpty())
            DataBaseCorrelation::setSetting(Setting::TextCode, textCode);
        touch(env, { QStringLiteral("lists/晴天.mp3"), QStringLiteral("lists/七里香.mp3") });
        bool ok = false;
        const QString list = env.writeFile(
            QStringLiteral("lists/a.m3u"),
            TextCodec::encodeCrLf(QStringLiteral("晴天.mp3\n七里香.mp3\n"), fileEncoding, &ok));
        QVERIFY(ok);
        PlaylistWindow w(nullptr, list, 0);
        w.openPlaylist();
        QCOMPARE(w.table_musicList->rowCount(), 2);
        w.setAddPosition(2);
        w.addMusicToTable({ env.file(QStringLiteral("lists/晴天.mp3")) });
        w.setSaveTip();
        const QString target = saveAs ? env.file(QStringLiteral("lists/b.m3u")) : list;
        if (saveAs)
            Dialogs::answer(target);
        QCOMPARE(w.onSavePlaylist(saveAs), std::optional<bool>(true));

        const QByteArray bytes = readBytes(target);
        const QString text = TextCodec::decode(bytes, written, &ok);
        QVERIFY2(ok, bytes.toHex().constData());
        QCOMPARE(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                 (QStringList { QStringLiteral("晴天.mp3"), QStringLiteral("七里香.mp3"),
                                QStringLiteral("晴天.mp3") }));
        QCOMPARE(bytes, TextCodec::encode(text, written, &ok));
        // The device check of a GBK player finds the list as it was.
        if (written == QLatin1String("GBK")) {
            CheckProfile gbk;
            gbk.name = QStringLiteral("GBK");
            gbk.playlistEncoding = QStringLiteral("GBK");
            QCOMPARE(StickCheck::run(env.file(QStringLiteral("lists")), gbk)
                         .count(StickCheck::STR_RULE_PLAYLIST_ENCODING),
                     0);
        }
        // Saved again, the file keeps what it now is.
        w.setSaveTip();
        QCOMPARE(w.onSavePlaylist(0), std::optional<bool>(true));
        QCOMPARE(readBytes(target), bytes);
    }

    // A plain save notices a file removed or rewritten since the editor read
    // it (by another program, or by the device check's fix) and asks first.
    void fileChangedBehindTheEditor_data()
    {
        QTest::addColumn<QString>("change"); // "", "rewritten", "removed"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<bool>("written");
        const QString removed
            = QStringLiteral("播放列表“a.m3u”已不存在，可能已被移动、转换或删除。\n"
                             "是否仍要把当前内容保存为此文件？");
        const QString rewritten = QStringLiteral("播放列表“a.m3u”在打开之后已被改写或替换。\n"
                                                 "是否要用当前内容覆盖它？");
        QTest::newRow("unchanged") << "" << 0 << QString() << true;
        QTest::newRow("rewritten, keep it")
            << "rewritten" << int(QMessageBox::No) << rewritten << false;
        QTest::newRow("rewritten, overwrite")
            << "rewritten" << int(QMessageBox::Yes) << rewritten << true;
        QTest::newRow("removed, leave it") << "removed" << int(QMessageBox::No) << removed << false;
        QTest::newRow("removed, write again")
            << "removed" << int(QMessageBox::Yes) << removed << true;
    }
    void fileChangedBehindTheEditor()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, written);
        TestEnv env;
        prepare();
        touch(env, { QStringLiteral("x.mp3") });
        const QString list = env.writeFile(QStringLiteral("a.m3u"), "x.mp3\r\n");
        PlaylistWindow w(nullptr, list, 0);
        w.openPlaylist();
        w.setAddPosition(2);
        w.addMusicToTable({ env.file(QStringLiteral("x.mp3")) });
        w.setSaveTip();
        const QByteArray other("other.mp3\r\nmore.mp3\r\n");
        if (change == QLatin1String("rewritten"))
            env.writeFile(QStringLiteral("a.m3u"), other);
        else if (change == QLatin1String("removed"))
            QVERIFY(QFile::remove(list));
        const int asked = Fixtures::countAsked(QStringLiteral("question"));
        if (answer)
            Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(answer)));
        const std::optional<bool> saved = w.onSavePlaylist(0);
        QCOMPARE(saved, written ? std::optional<bool>(true) : std::optional<bool>());
        QCOMPARE(Fixtures::countAsked(QStringLiteral("question")), asked + (answer ? 1 : 0));
        if (answer)
            QCOMPARE(Fixtures::lastAsked(QStringLiteral("question")),
                     QStringLiteral("保存播放列表|") + question);
        QCOMPARE(w.isSaveTip, !written);
        if (written)
            QCOMPARE(readBytes(list), QByteArray("x.mp3\r\nx.mp3"));
        else if (change == QLatin1String("rewritten"))
            QCOMPARE(readBytes(list), other);
        else
            QVERIFY(!QFileInfo::exists(list));
        // What was written is known again: the next save asks nothing.
        if (written) {
            w.setSaveTip();
            QCOMPARE(w.onSavePlaylist(0), std::optional<bool>(true));
            QCOMPARE(Fixtures::countAsked(QStringLiteral("question")), asked + (answer ? 1 : 0));
        }
    }

    // A playlist too large to be read whole is not opened, and the editor
    // cannot save over it.
    void tooLargeIsNotOpened()
    {
        TestEnv env;
        prepare();
        const QString list = env.writeFile(QStringLiteral("big.m3u"), "a.mp3\n");
        {
            QFile f(list);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize((qint64(64) << 20) + 1)); // sparse: no disk is used
        }
        PlaylistWindow w(nullptr, list, 0);
        w.openPlaylist();
        QCOMPARE(
            Fixtures::lastAsked(QStringLiteral("warning")),
            QStringLiteral("打开播放列表|播放列表“%1”过大（超过64 MiB），无法打开！").arg(list));
        QCOMPARE(w.table_musicList->rowCount(), 0);
        QCOMPARE(w.onSavePlaylist(0), std::optional<bool>());
        QCOMPARE(QFileInfo(list).size(), (qint64(64) << 20) + 1);
        QCOMPARE(readBytes(list).left(6), QByteArray("a.mp3\n"));
    }

    void formatChangeAfterTemplateEdit_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("same format keeps the edit")
            << "b.m3u" << -1 << false << QByteArray("#a.mp3");
        QTest::newRow("other format, no: nothing written")
            << "b.pls" << int(QMessageBox::No) << true << QByteArray();
        QTest::newRow("other format, yes: its template")
            << "b.pls" << int(QMessageBox::Yes) << true << QByteArray("File1=music\\a.mp3");
    }
    void formatChangeAfterTemplateEdit()
    {
        QFETCH(QString, chosen);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QByteArray, written);
        TestEnv env;
        prepare();
        touch(env, { QStringLiteral("music/a.mp3") });
        const QString list = env.writeFile(QStringLiteral("a.m3u"), "music\\a.mp3\r\n");
        PlaylistWindow w(nullptr, list, 0);
        w.openPlaylist();
        w.textBrowser->setPlainText(QStringLiteral("#[!FileName]"));
        QVERIFY(w.isTemplateModified);
        Dialogs::answer(env.file(chosen));
        if (answer >= 0)
            Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(answer)));
        const std::optional<bool> result = w.onSavePlaylist(1);
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("question"))
                     .startsWith(QStringLiteral("保存播放列表|当前播放列表模板已被修改过")),
                 asked);
        if (written.isEmpty()) {
            QVERIFY(!result.has_value());
            QVERIFY(!QFile::exists(env.file(chosen)));
            QCOMPARE(w.playlist, list);
            QCOMPARE(w.format, QStringLiteral("m3u"));
            QCOMPARE(w.textBrowser->toPlainText(), QStringLiteral("#[!FileName]"));
        } else {
            QCOMPARE(result, std::optional<bool>(true));
            QVERIFY2(readBytes(env.file(chosen)).contains(written),
                     readBytes(env.file(chosen)).constData());
        }
    }

    // On a first start the template table is empty (the template manager
    // fills it only when asked); saving as pls or wpl must still write that
    // format, never plain m3u lines under a pls or wpl name.
    void saveAsWithoutStoredTemplates_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("pls") << "b.pls" << QByteArray("[playlist]\r\n\r\nFile1=music\\a.mp3\r\n");
        QTest::newRow("wpl") << "b.wpl" << QByteArray("<media src=\"music\\a.mp3\"/>");
        QTest::newRow("m3u8") << "b.m3u8" << QByteArray("music\\a.mp3");
    }
    void saveAsWithoutStoredTemplates()
    {
        QFETCH(QString, chosen);
        QFETCH(QByteArray, written);
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::ReadInfo, 0);
        touch(env, { QStringLiteral("music/a.mp3") });
        const QString list = env.writeFile(QStringLiteral("a.m3u"), "music\\a.mp3\r\n");
        PlaylistWindow w(nullptr, list, 0);
        w.openPlaylist();
        Dialogs::answer(env.file(chosen));
        QCOMPARE(w.onSavePlaylist(1), std::optional<bool>(true));
        QCOMPARE(w.format, QFileInfo(chosen).suffix());
        const QByteArray bytes = readBytes(env.file(chosen));
        QVERIFY2(bytes.contains(written), bytes.constData());
    }

    void unencodableNameKeepsTheOldFile()
    {
        TestEnv env;
        prepare();
        DataBaseCorrelation::setSetting(Setting::TextCode, QStringLiteral("GBK"));
        touch(env, { QStringLiteral("music/a.mp3") });
        const QString emoji = env.writeFile(QStringLiteral("music/\U0001F3B5.mp3"), "x");
        const QString list = env.writeFile(QStringLiteral("a.m3u"), "music\\a.mp3\r\n");
        MainWindow main;
        PlaylistWindow *w = PlaylistWindow::createNewPlaylist(&main, list, 4, 1, 0);
        QVERIFY(w);
        w->setAddPosition(2);
        w->addMusicToTable({ emoji });
        w->setSaveTip();
        QCOMPARE(w->onSavePlaylist(0), std::optional<bool>(false));
        QCOMPARE(readBytes(list), QByteArray("music\\a.mp3\r\n"));
        QVERIFY(w->isSaveTip);
        QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("播放列表保存失败！！！"));
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("information")),
                 QStringLiteral("保存播放列表|播放列表“a.m3u”保存失败！！！"
                                "文本含有无法以 GBK 编码保存的字符"));
        Dialogs::answer(QVariant::fromValue(QMessageBox::No));
        QVERIFY(w->close());
    }

    // A stick pulled (unmounted) while its playlist is open leaves its mount
    // point as an empty folder of the system disk; saving then fails and
    // writes nothing there, instead of reporting success for a playlist
    // that is not on the stick. Saving as a new file still works.
    void pulledStickIsNotWrittenUnder()
    {
        TestEnv env;
        prepare();
        const QString mountPoint = env.path() + QStringLiteral("/stick");
        QVERIFY(QDir().mkpath(mountPoint));
        SmallVolume stick(QStringLiteral("1m"), mountPoint);
        if (!stick.isMounted())
            QSKIP(qPrintable(stick.why()));
        const QString music = env.writeFile(QStringLiteral("stick/music/a.mp3"), "x");
        env.writeFile(QStringLiteral("stick/music/b.mp3"), "x");
        const QString list = env.writeFile(QStringLiteral("stick/a.m3u"), "music\\a.mp3\r\n");
        MainWindow main;
        PlaylistWindow *w = PlaylistWindow::createNewPlaylist(&main, list, 4, 1, 0);
        QVERIFY(w);
        QCOMPARE(w->table_musicList->rowCount(), 1);
        // Saving while the stick is there works, and keeps working.
        w->setAddPosition(2);
        w->addMusicToTable({ mountPoint + QStringLiteral("/music/b.mp3") });
        w->setSaveTip();
        QCOMPARE(w->onSavePlaylist(0), std::optional<bool>(true));
        QVERIFY(readBytes(list).startsWith("music\\a.mp3\r\nmusic\\b.mp3"));

        QCOMPARE(QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), mountPoint }),
                 0);
        QVERIFY(!QFileInfo::exists(music));
        w->setSaveTip();
        QCOMPARE(w->onSavePlaylist(0), std::optional<bool>(false));
        QVERIFY(w->isSaveTip);
        QCOMPARE(QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("播放列表保存失败！！！"));
        QCOMPARE(Fixtures::lastAsked(QStringLiteral("information")),
                 QStringLiteral("保存播放列表|播放列表“a.m3u”保存失败！！！"
                                "播放列表所在的磁盘已移除或已更换"));

        const QString elsewhere = env.path() + QStringLiteral("/kept.m3u");
        Dialogs::answer(elsewhere);
        QCOMPARE(w->onSavePlaylist(1), std::optional<bool>(true));
        QVERIFY(QFileInfo::exists(elsewhere));
        Dialogs::answer(QVariant::fromValue(QMessageBox::No));
        QVERIFY(w->close());
    }

    void emptyTableIsNotSaved()
    {
        TestEnv env;
        prepare();
        MainWindow main;
        PlaylistWindow *w = PlaylistWindow::createNewPlaylist(&main, env.path(), 5, 0, 0);
        QVERIFY(!w->onSavePlaylist(0).has_value());
        QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("请先添加音乐！！！"));
        QCOMPARE(Fixtures::countAsked(QStringLiteral("save")), 0);
        QVERIFY(w->close());
    }

    void templateEditRendersAfterTheDelay()
    {
        TestEnv env;
        prepare();
        PlaylistWindow w(nullptr, env.path(), 0);
        w.setAddPosition(2);
        w.addMusicToTable(
            touch(env, { QStringLiteral("music/a.mp3"), QStringLiteral("music/b.mp3") }));
        w.textBrowser->setPlainText(QStringLiteral("[!Index]:[!FileName]|[!Count]"));
        // A burst of keys renders once, after the last of them.
        QVERIFY(w.isRenderPending());
        QTRY_COMPARE(w.plainTextEdit->toPlainText(), QStringLiteral("1:a.mp3|2\n2:b.mp3|2"));
        QVERIFY(!w.isRenderPending());
        w.setAutoUpdateContent(0);
        w.textBrowser->setPlainText(QStringLiteral("[!Path]"));
        QVERIFY(!w.isRenderPending());
        QCOMPARE(w.plainTextEdit->toPlainText(), QStringLiteral("1:a.mp3|2\n2:b.mp3|2"));
        w.toolButton_create->click();
        QCOMPARE(w.plainTextEdit->toPlainText(),
                 env.file(QStringLiteral("music/a.mp3")) + QLatin1Char('\n')
                     + env.file(QStringLiteral("music/b.mp3")));
    }

    // The code panel shows what saving writes and takes no typing: text the
    // user typed there would be lost at the next rendering.
    void codePanelTakesNoTyping()
    {
        TestEnv env;
        prepare();
        PlaylistWindow w(nullptr, env.path(), 0);
        w.setAddPosition(2);
        w.addMusicToTable(touch(env, { QStringLiteral("music/a.mp3") }));
        w.textBrowser->setPlainText(QStringLiteral("[!Index]:[!FileName]"));
        QTRY_COMPARE(w.plainTextEdit->toPlainText(), QStringLiteral("1:a.mp3"));
        const QString rendered = w.plainTextEdit->toPlainText();
        w.show();
        w.plainTextEdit->setFocus();
        QTest::keyClicks(w.plainTextEdit, QStringLiteral("typed"));
        QTest::keyClick(w.plainTextEdit, Qt::Key_Backspace);
        QTest::keyClick(w.plainTextEdit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.plainTextEdit->toPlainText(), rendered);
        // Still selectable, so it can be copied.
        QTest::keyClick(w.plainTextEdit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.plainTextEdit->textCursor().selectedText(), rendered);
    }

    void panels_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("templ");
        QTest::newRow("closed at first") << "" << false << false;
        QTest::newRow("template shows both") << "t" << true << true;
        QTest::newRow("template twice hides the template") << "tt" << true << false;
        QTest::newRow("code toggles the area") << "c" << true << false;
        QTest::newRow("code twice") << "cc" << false << false;
        QTest::newRow("template while the area is hidden") << "tc"
                                                              "t"
                                                           << true << true;
    }
    void panels()
    {
        QFETCH(QString, clicks);
        QFETCH(bool, code);
        QFETCH(bool, templ);
        TestEnv env;
        prepare();
        PlaylistWindow w(nullptr, env.path(), 0);
        w.resize(1000, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (QChar c : clicks)
            (c == QLatin1Char('t') ? w.toolButton_template : w.toolButton_code)->click();
        QCOMPARE(w.isCodePanelShown(), code);
        QCOMPARE(w.isTemplatePanelShown(), templ);
    }

    // What a plain-text panel gives back of a text is what saving writes,
    // whether the panel was filled or not.
    void panelTextIsWhatThePanelGivesBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("a.mp3\nb.mp3");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("lone CR") << QStringLiteral("a\rb\r");
        QTest::newRow("CR CR LF") << QStringLiteral("a\r\r\nb");
        QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c");
        QTest::newRow("no-break space") << QStringLiteral("Song\u00A0Live.mp3");
        QTest::newRow("tab and others stay") << QStringLiteral("a\tb\u3000c\u200Bd");
        QTest::newRow("empty") << QString();
    }
    void panelTextIsWhatThePanelGivesBack()
    {
        QFETCH(QString, text);
        QPlainTextEdit panel;
        panel.setPlainText(text);
        QCOMPARE(PlaylistWindow::panelText(text), panel.toPlainText());
    }

    // A large playlist's hidden code panel gets its text only when it is
    // shown (filling it costs more than the rendering): saving meanwhile
    // writes the whole rendering, and showing the panel by its button or by
    // dragging the splitter open puts the same text there.
    void hiddenCodePanelOfALargeList_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("button") << false;
        QTest::newRow("splitter dragged") << true;
    }
    void hiddenCodePanelOfALargeList()
    {
        QFETCH(bool, drag);
        TestEnv env;
        prepare();
        QDir().mkpath(env.file(QStringLiteral("lists")));
        QStringList files;
        QStringList lines;
        for (int i = 0; i < PlaylistWindow::INT_MIN_ROWS_FILL_WHEN_SHOWN; ++i) {
            files << env.writeFile(QStringLiteral("music/%1\u00A0song.mp3").arg(i), "x");
            lines << QStringLiteral("%1 %2 song.mp3").arg(i + 1).arg(i);
        }
        const QString expected = lines.join(QLatin1Char('\n'));
        PlaylistWindow w(nullptr, env.file(QStringLiteral("lists")), 0);
        w.resize(1000, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setAddPosition(2);
        QCOMPARE(w.addMusicToTable(files), PlaylistWindow::INT_MIN_ROWS_FILL_WHEN_SHOWN);
        w.textBrowser->setPlainText(QStringLiteral("[!Index] [!FileName]"));
        QTRY_VERIFY(!w.isRenderPending());
        QVERIFY(!w.isCodePanelShown());
        QVERIFY(w.plainTextEdit->document()->isEmpty());
        QCOMPARE(w.codeText(), expected);

        Dialogs::answer(env.file(QStringLiteral("lists/big.m3u")));
        QCOMPARE(w.onSavePlaylist(0), std::optional<bool>(true));
        QCOMPARE(readBytes(env.file(QStringLiteral("lists/big.m3u"))),
                 QString(expected).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
        QVERIFY(w.plainTextEdit->document()->isEmpty());

        if (drag) {
            QSplitterHandle *handle = w.splitter_main->handle(1);
            QVERIFY(handle);
            const QPoint from = handle->rect().center();
            const QPoint by = w.splitter_main->orientation() == Qt::Vertical ? QPoint(0, -200)
                                                                             : QPoint(-200, 0);
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(handle, from + by / 2);
            QTest::mouseMove(handle, from + by);
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + by);
        } else {
            w.toolButton_code->click();
        }
        QVERIFY(w.isCodePanelShown());
        QCOMPARE(w.plainTextEdit->toPlainText(), expected);
        QCOMPARE(w.codeText(), expected);
        w.isSaveTip = false;
    }

    void settingsShowPanelsAtOpen()
    {
        TestEnv env;
        prepare();
        DataBaseCorrelation::setSetting(Setting::ShowTemplate, 1);
        PlaylistWindow w(nullptr, env.path(), 0);
        w.resize(1000, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.isCodePanelShown());
        QVERIFY(w.isTemplatePanelShown());
    }
};

QTEST_MAIN(TestPlaylistWindowSave)
#include "tst_playlistwindow_save.moc"
