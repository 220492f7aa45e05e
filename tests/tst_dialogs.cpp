// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog helper without its script: the real Qt boxes and file dialogs
// that the user sees, whose buttons and labels must read in Chinese.
#include "dialogs.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

// Waits for the modal dialog, notes the texts of its visible buttons and
// labels, then closes it with the button whose text is `press` (or rejects).
class Closer : public QObject
{
public:
    QStringList buttons;
    QStringList labels;
    QString press;
    QRect geometry; // the dialog's place on the screen, with its frame

    void arm()
    {
        QTimer::singleShot(20, this, [this] { poll(); });
    }

private:
    int m_seen = 0;

    void poll()
    {
        QDialog *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || ++m_seen < 3) {
            arm();
            return;
        }
        geometry = d->frameGeometry();
        QAbstractButton *hit = nullptr;
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            buttons << b->text();
            if (b->text() == press)
                hit = b;
        }
        for (QLabel *l : d->findChildren<QLabel *>()) {
            if (l->isVisible() && !l->text().isEmpty())
                labels << l->text();
        }
        if (hit)
            hit->click();
        else
            QTest::keyClick(d, Qt::Key_Escape);
    }
};

// Waits for the modal file dialog, reads the names its file list shows as
// choosable once the folder is listed (the sub-folder "sub" is always
// listed), then cancels it.
class Lister : public QObject
{
public:
    QStringList listed;
    QString folderShown;
    bool timedOut = false;

    void arm()
    {
        QTimer::singleShot(20, this, [this] { poll(); });
    }

private:
    int m_polls = 0;
    int m_stable = 0;
    int m_lastRows = -1;

    void poll()
    {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QListView *view = d ? d->findChild<QListView *>(QStringLiteral("listView")) : nullptr;
        if (++m_polls > 500) { // ten seconds
            timedOut = true;
            if (d)
                d->reject();
            return;
        }
        if (!view || !view->model()) {
            arm();
            return;
        }
        QAbstractItemModel *model = view->model();
        const QModelIndex root = view->rootIndex();
        const int rows = model->rowCount(root);
        bool sawSub = false;
        for (int r = 0; r < rows; ++r)
            sawSub = sawSub || model->index(r, 0, root).data().toString() == QLatin1String("sub");
        m_stable = rows == m_lastRows ? m_stable + 1 : 0;
        m_lastRows = rows;
        if (!sawSub || m_stable < 5) {
            arm();
            return;
        }
        folderShown = d->directory().absolutePath();
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = model->index(r, 0, root);
            if (!view->isRowHidden(r) && (model->flags(i) & Qt::ItemIsEnabled))
                listed << i.data().toString();
        }
        listed.sort();
        d->reject();
    }
};

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Dialogs::setScripted(false); }
    void cleanup() { Dialogs::setScripted(true); }

    void questionButtonsAreChinese_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::newRow("yes no") << int(QMessageBox::Yes | QMessageBox::No)
                                << QStringList { "是", "否" } << "否" << int(QMessageBox::No);
        QTest::newRow("yes no cancel")
            << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            << QStringList { "是", "否", "取消" } << "是" << int(QMessageBox::Yes);
        QTest::newRow("closed without a choice")
            << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            << QStringList { "是", "否", "取消" } << QString() << int(QMessageBox::Cancel);
    }
    void questionButtonsAreChinese()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QFETCH(QString, press);
        QFETCH(int, result);
        Closer closer;
        closer.press = press;
        closer.arm();
        const QMessageBox::StandardButton answer
            = Dialogs::question(nullptr, QStringLiteral("标题"), QStringLiteral("问题"),
                                QMessageBox::StandardButtons(buttons), QMessageBox::Yes);
        QCOMPARE(int(answer), result);
        QStringList seen = closer.buttons;
        seen.sort();
        texts.sort();
        QCOMPARE(seen, texts);
    }

    // A box with a short text is still wide enough for its title as the
    // frame shows it, with the program's name after it.
    void boxesAreWideEnoughForTheirTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("question");
        QTest::newRow("delete duplicates") << "删除重复音乐" << true;
        QTest::newRow("delete files") << "物理删除文件" << true;
        QTest::newRow("long warning") << "播放列表文件名更改失败，请检查文件权限" << false;
    }
    void boxesAreWideEnoughForTheirTitles()
    {
        QFETCH(QString, title);
        QFETCH(bool, question);
        int width = -1;
        int polls = 0;
        std::function<void()> look = [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                if (++polls < 500)
                    QTimer::singleShot(10, look);
                return;
            }
            width = box->width();
            QTest::keyClick(box, Qt::Key_Escape);
        };
        QTimer::singleShot(10, look);
        if (question)
            Dialogs::question(nullptr, title, QStringLiteral("是？"));
        else
            Dialogs::warning(nullptr, title, QStringLiteral("否"));
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QString shown
            = title + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
        QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(shown) + 100,
                 qPrintable(QStringLiteral("%1 px").arg(width)));
    }

    void messageBoxOkIsChinese()
    {
        Closer closer;
        closer.press = QStringLiteral("确定");
        closer.arm();
        Dialogs::information(nullptr, QStringLiteral("标题"), QStringLiteral("消息"));
        QCOMPARE(closer.buttons, QStringList { QStringLiteral("确定") });
    }

    void fileDialogsAreChinese_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << 0 << "打开";
        QTest::newRow("open many") << 1 << "打开";
        QTest::newRow("save") << 2 << "保存";
        QTest::newRow("folder") << 3 << "选择";
    }
    void fileDialogsAreChinese()
    {
        QFETCH(int, kind);
        QFETCH(QString, accept);
        TestEnv env;
        Dialogs::setScripted(false); // the test folder switches the script on
        Closer closer;
        closer.arm();
        const QString dir = env.file(QString());
        QString one;
        QStringList many;
        switch (kind) {
        case 0:
            one = Dialogs::getOpenFileName(nullptr, QStringLiteral("选择"), dir);
            break;
        case 1:
            many = Dialogs::getOpenFileNames(nullptr, QStringLiteral("选择"), dir);
            break;
        case 2:
            one = Dialogs::getSaveFileName(nullptr, QStringLiteral("保存"), dir);
            break;
        default:
            one = Dialogs::getExistingDirectory(nullptr, QStringLiteral("目录"), dir);
            break;
        }
        // Cancelled: nothing chosen.
        QVERIFY(one.isEmpty());
        QVERIFY(many.isEmpty());
        QVERIFY2(closer.buttons.contains(accept), qPrintable(closer.buttons.join(u',')));
        QVERIFY2(closer.buttons.contains(QStringLiteral("取消")),
                 qPrintable(closer.buttons.join(u',')));
        for (const QString &english :
             { QStringLiteral("&Open"), QStringLiteral("Open"), QStringLiteral("&Save"),
               QStringLiteral("Cancel"), QStringLiteral("&Choose") })
            QVERIFY2(!closer.buttons.contains(english), qPrintable(closer.buttons.join(u',')));
        QVERIFY2(closer.labels.contains(QStringLiteral("文件名：")) || kind == 3,
                 qPrintable(closer.labels.join(u',')));
    }

    // Each filter the program builds, given to the toolkit's own file dialog
    // on a real folder: the files it asks for are listed and choosable, the
    // others are not.
    void filtersListTheirFiles_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("musics") << "支持的音乐格式"
                                << QStringList { "mp3", "flac", "wav", "wma", "m4a", "ogg" }
                                << QStringList { "a.mp3", "b.flac", "c.ogg", "sub" };
        QTest::newRow("playlists")
            << "支持的播放列表" << QStringList { "m3u", "m3u8", "wpl", "pls" }
            << QStringList { "d.m3u", "e.m3u8", "sub" };
        QTest::newRow("one format")
            << "M3U8 格式歌单" << QStringList { "m3u8" } << QStringList { "e.m3u8", "sub" };
        QTest::newRow("pictures") << "支持的图片格式" << QStringList { "jpg", "png", "bmp" }
                                  << QStringList { "f.jpg", "g.png", "sub" };
        QTest::newRow("lyrics") << "支持的歌词文件" << QStringList { "lrc", "txt" }
                                << QStringList { "h.lrc", "i.txt", "sub" };
    }
    void filtersListTheirFiles()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, listed);
        TestEnv env;
        Dialogs::setScripted(false);
        for (const char *name : { "a.mp3", "b.flac", "c.ogg", "d.m3u", "e.m3u8", "f.jpg", "g.png",
                                  "h.lrc", "i.txt", "sub/j.mp3" })
            env.writeFile(QStringLiteral("list/") + QString::fromLatin1(name), "x");
        const QString dir = env.file(QStringLiteral("list"));
        const QString filter = Dialogs::fileFilter(label, extensions);
        QVERIFY2(!filter.contains(QLatin1Char(';')), qPrintable(filter));

        for (int kind = 0; kind < 3; ++kind) {
            Lister lister;
            lister.arm();
            if (kind == 0)
                Dialogs::getOpenFileName(nullptr, QStringLiteral("选择"), dir, filter);
            else if (kind == 1)
                Dialogs::getOpenFileNames(nullptr, QStringLiteral("选择"), dir, filter);
            else
                Dialogs::getSaveFileName(nullptr, QStringLiteral("保存"),
                                         dir + QStringLiteral("/new"),
                                         filter + QStringLiteral(";;")
                                             + Dialogs::fileFilter(label, { extensions.first() }));
            QVERIFY2(!lister.timedOut, "the file dialog never listed the folder");
            QCOMPARE(lister.folderShown, QDir(dir).absolutePath());
            QCOMPARE(lister.listed, listed);
        }
    }

    void filterTextsAreBuiltAlike_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("filter");
        QTest::newRow("bare") << QStringList { "mp3", "flac" } << "音乐(*.mp3 *.flac)";
        QTest::newRow("dotted and starred")
            << QStringList { ".mp3", "*.flac", " ogg " } << "音乐(*.mp3 *.flac *.ogg)";
        QTest::newRow("empty entries dropped") << QStringList { "mp3", "", " " } << "音乐(*.mp3)";
    }
    void filterTextsAreBuiltAlike()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QString, filter);
        QCOMPARE(Dialogs::fileFilter(QStringLiteral("音乐"), extensions), filter);
    }

    // Every dialog opens centred over its parent window, also one built from
    // a form (which carries the position 0, 0), and stays on the screen
    // when the parent is near its edge.
    void dialogsOpenOverTheirParent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("parentGeometry");
        const QRect middle(150, 120, 500, 400);
        for (const auto &[name, kind] :
             { std::pair { "form dialog", 0 }, std::pair { "question", 1 },
               std::pair { "information", 2 }, std::pair { "text", 3 } })
            QTest::newRow(name) << kind << middle;
        QTest::newRow("form dialog, parent at the right edge")
            << 0
            << QRect(QGuiApplication::primaryScreen()->availableGeometry().right() - 100, 120, 500,
                     400);
        QTest::newRow("form dialog, child of a child widget") << 4 << middle;
    }
    void dialogsOpenOverTheirParent()
    {
        QFETCH(int, kind);
        QFETCH(QRect, parentGeometry);
        QWidget parent;
        parent.setGeometry(parentGeometry);
        auto *inner = new QWidget(&parent);
        inner->setGeometry(10, 10, 50, 50);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        Closer closer;
        closer.arm();
        switch (kind) {
        case 1:
            Dialogs::question(&parent, QStringLiteral("标题"), QStringLiteral("问题"));
            break;
        case 2:
            Dialogs::information(&parent, QStringLiteral("标题"), QStringLiteral("消息"));
            break;
        case 3:
            Dialogs::getText(&parent, QStringLiteral("标题"), QStringLiteral("名称"));
            break;
        default: {
            QDialog dialog(kind == 4 ? inner : &parent);
            // What loading a form does: the form's geometry, at 0, 0.
            dialog.setGeometry(0, 0, 240, 160);
            Dialogs::exec(&dialog);
            break;
        }
        }
        QVERIFY(closer.geometry.isValid());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(closer.geometry),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(closer.geometry.x())
                                .arg(closer.geometry.y())
                                .arg(closer.geometry.width())
                                .arg(closer.geometry.height())));
        const QRect wanted = parent.frameGeometry().intersected(screen);
        if (screen.contains(parent.frameGeometry())) {
            const QPoint offset = closer.geometry.center() - parent.frameGeometry().center();
            QVERIFY2(offset.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
        } else {
            QVERIFY(closer.geometry.intersects(wanted));
        }
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
