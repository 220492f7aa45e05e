// SPDX-License-Identifier: GPL-3.0-or-later
// The device check window: a check fills the grouped problem list and the
// space bar, a group's fix asks first and mends the files on disk, the
// report is exported as text, and a profile edited as JSON is stored.
#include "checkprofile.h"
#include "databasecorrelation.h"
#include "dialogs.h"
#include "stickcheckwindow.h"
#include "testenv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A stick with a pls playlist, an m3u with slashes and a flac.
void makeStick(const QString &root)
{
    write(root + QStringLiteral("/music/a.mp3"), QByteArray(2000, 'a'));
    write(root + QStringLiteral("/music/b.flac"), "fLaC");
    write(root + QStringLiteral("/car.m3u"), "music/a.mp3\r\n");
    write(root + QStringLiteral("/list.pls"),
          "[playlist]\nFile1=music\\a.mp3\nNumberOfEntries=1\n");
}

QTreeWidgetItem *group(QTreeWidget *tree, const QString &title)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0).startsWith(title))
            return tree->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

class TestStickCheckWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkShowsGroupsAndFixesOne()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        QTemporaryDir stick;
        makeStick(stick.path());
        auto *w = new StickCheckWindow(nullptr, stick.path());
        QVERIFY(w->formLoaded());
        w->onCheck();
        QTreeWidget *tree = w->problemsView();
        // Grouped by rule with counts; fixable groups carry a fix button.
        QTreeWidgetItem *separator = group(tree, QStringLiteral("播放列表分隔符（1）"));
        QVERIFY(separator);
        QCOMPARE(separator->childCount(), 1);
        QCOMPARE(separator->child(0)->text(0),
                 QDir::toNativeSeparators(stick.filePath(QStringLiteral("car.m3u"))));
        auto *fix = qobject_cast<QPushButton *>(tree->itemWidget(separator, 2));
        QVERIFY(fix);
        QTreeWidgetItem *format = group(tree, QStringLiteral("音乐格式（1）"));
        QVERIFY(format);
        QVERIFY(!tree->itemWidget(format, 2)); // transcoding is not ours to do
        QVERIFY(!w->findChild<QLabel *>(QStringLiteral("label_space"))->pixmap().isNull());
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("label_legend"))
                    ->text()
                    .contains(QStringLiteral("mp3 音乐")));

        // Declining the question changes nothing; agreeing mends the file.
        Dialogs::answer(int(QMessageBox::No));
        fix->click();
        QFile car(stick.filePath(QStringLiteral("car.m3u")));
        QVERIFY(car.open(QIODevice::ReadOnly));
        QCOMPARE(car.readAll(), QByteArray("music/a.mp3\r\n"));
        car.close();
        Dialogs::answer(int(QMessageBox::Yes));
        fix->click();
        QVERIFY(car.open(QIODevice::ReadOnly));
        QCOMPARE(car.readAll(), QByteArray("music\\a.mp3\r\n"));
        QVERIFY(!group(w->problemsView(), QStringLiteral("播放列表分隔符")));

        // The report, as text.
        const QString report = stick.filePath(QStringLiteral("report.txt"));
        Dialogs::answer(report);
        w->onExport();
        QFile text(report);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(text.readAll());
        QVERIFY(content.contains(QStringLiteral("【音乐格式】1 项")));
        QVERIFY(content.contains(QStringLiteral("b.flac")));
        delete w;
    }

    void profileEditedAsJsonIsStored()
    {
        TestEnv env;
        QVERIFY(DataBaseCorrelation::createTables());
        QTemporaryDir stick;
        auto *w = new StickCheckWindow(nullptr, stick.path());
        QVERIFY(w->formLoaded());
        auto *edit = w->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_profile"));
        QJsonObject o = QJsonDocument::fromJson(edit->toPlainText().toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("name")).toString(), CheckProfiles::STR_CAR_STRICT);
        o.insert(QStringLiteral("maxDepth"), 4);
        edit->setPlainText(QString::fromUtf8(QJsonDocument(o).toJson()));
        // A built-in profile is saved under a name of the user's own.
        Dialogs::answer(QStringLiteral("我的车"));
        w->onSaveProfile();
        CheckProfile mine;
        QVERIFY(CheckProfiles::find(QStringLiteral("我的车"), &mine));
        QCOMPARE(mine.maxDepth, 4);
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("comboBox_profile"))->currentText(),
                 QStringLiteral("我的车"));
        // Text that is no profile is refused with a warning.
        edit->setPlainText(QStringLiteral("{\"maxDepth\": 4}"));
        w->onSaveProfile();
        QCOMPARE(Dialogs::asked().last().kind, QStringLiteral("warning"));
        delete w;
    }
};

QTEST_MAIN(TestStickCheckWindow)
#include "tst_stickcheckwindow.moc"
