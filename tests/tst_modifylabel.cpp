// SPDX-License-Identifier: GPL-3.0-or-later
// The volume label dialog and the label command: title, encodings, the
// callback, the messages, and which tree items the command acts on.
#include "dialogs.h"
#include "modifylabel.h"
#include "systembackend.h"
#include "systemconstant.h"
#include "testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A system whose labels and rights the test decides.
struct FakeState
{
    QString label = QStringLiteral("MUSIC");
    bool admin = true;
    bool writeWorks = true;
    QStringList writes; // root|label|bytes as hex
};

class FakeBackend : public SystemBackend
{
public:
    explicit FakeBackend(FakeState *state)
        : m_state(state)
    {
    }
    QList<DriveRecord> drives() override { return {}; }
    QList<NetmapRecord> netmaps() override { return {}; }
    bool isAdmin() override { return m_state->admin; }
    QString volumeLabel(const QString &) override { return m_state->label; }
    bool writeVolumeLabel(const QString &root, const QString &label,
                          const QByteArray &bytes) override
    {
        m_state->writes << root + QLatin1Char('|') + label + QLatin1Char('|')
                + QString::fromLatin1(bytes.toHex());
        return m_state->writeWorks;
    }
    bool openInTextEditor(const QString &) override { return false; }

private:
    FakeState *m_state;
};

const QString SUCCESS
    = QStringLiteral("磁盘卷标修改成功！使用非 GB2312 编码时，系统文件视图中出现乱码为正常情况！");
const QString FAILED = QStringLiteral("卷标修改失败！");
const QString NO_RIGHTS = QStringLiteral(
    "当前程序未获得管理员权限，可关闭软件后从右键菜单中选“以管理员身份运行”进行尝试！");
const QString TOO_LONG = QStringLiteral("可能为卷标太长（FAT32仅支持11字符，NTFS支持32字符）！");

} // namespace

class TestModifyLabel : public QObject
{
    Q_OBJECT

private:
    FakeState state;

private Q_SLOTS:
    void init()
    {
        state = FakeState();
        SystemBackend::setInstance(std::make_unique<FakeBackend>(&state));
    }
    void cleanup() { SystemBackend::setInstance(nullptr); }

    void dialogOpensOnTheDrive()
    {
        TestEnv env;
        auto *dialog = new ModifyLabel(nullptr, QStringLiteral("E:\\"), nullptr);
        QVERIFY(dialog->formLoaded());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改磁盘卷标 【E:\\】"));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog->windowFlags()
                  & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        auto *code = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_code"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_label"));
        QVERIFY(code && edit);
        QStringList items;
        for (int i = 0; i < code->count(); ++i)
            items << code->itemText(i);
        QCOMPARE(items, SystemConstant::STRS_TEXT_CODES);
        QCOMPARE(code->currentText(), QStringLiteral("GB2312"));
        QVERIFY(qobject_cast<QListView *>(code->view()));
        QCOMPARE(edit->text(), QStringLiteral("MUSIC"));
        delete dialog;
    }

    // The form's buttons: confirm hands text and encoding over, cancel nothing.
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("confirm") << "pushButton_ok" << QStringList { QStringLiteral("音乐|UTF-8") };
        QTest::newRow("cancel") << "pushButton_cancel" << QStringList();
    }
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, calls);
        TestEnv env;
        QStringList got;
        QPointer<ModifyLabel> dialog
            = new ModifyLabel(nullptr, QStringLiteral("/media/u/MUSIC/"),
                              [&got](const QString &label, const QString &encoding) {
                                  got << label + QLatin1Char('|') + encoding;
                              });
        QVERIFY(dialog->formLoaded());
        dialog->show();
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_label"))
            ->setText(QStringLiteral("音乐"));
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox_code"))->setCurrentIndex(0);
        auto *b = dialog->findChild<QPushButton *>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(got, calls);
        QTRY_VERIFY(dialog.isNull()); // closed and destroyed
        QVERIFY(state.writes.isEmpty()); // the dialog itself writes nothing
    }

    void applyLabelMessages_data()
    {
        QTest::addColumn<bool>("writeWorks");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("warning");
        QTest::newRow("written") << true << true << "UTF-8" << SUCCESS << QString();
        QTest::newRow("written, not admin") << true << false << "GB2312" << SUCCESS << QString();
        QTest::newRow("failed without rights")
            << false << false << "GB2312" << QString() << FAILED + NO_RIGHTS;
        QTest::newRow("failed with rights")
            << false << true << "GB2312" << QString() << FAILED + TOO_LONG;
        QTest::newRow("UTF-16 always fails")
            << true << true << "UTF-16" << QString() << FAILED + TOO_LONG;
    }
    void applyLabelMessages()
    {
        QFETCH(bool, writeWorks);
        QFETCH(bool, admin);
        QFETCH(QString, encoding);
        QFETCH(QString, status);
        QFETCH(QString, warning);
        TestEnv env;
        state.writeWorks = writeWorks;
        state.admin = admin;
        QStringList messages;
        const bool ok
            = ModifyLabel::applyLabel(nullptr, QStringLiteral("E:\\"), QStringLiteral("音乐"),
                                      encoding, [&messages](const QString &m) { messages << m; });
        QCOMPARE(ok, !status.isEmpty());
        QCOMPARE(messages, status.isEmpty() ? QStringList() : QStringList { status });
        const QList<Dialogs::Asked> asked = Dialogs::asked();
        if (warning.isEmpty()) {
            QVERIFY(asked.isEmpty());
            return;
        }
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, QStringLiteral("warning"));
        QCOMPARE(asked.first().title, QStringLiteral("卷标修改"));
        QCOMPARE(asked.first().text, warning);
    }

    // The command acts on removable drives and fixed disks only, and shows
    // the new label in the item once it is written.
    void command_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("writeWorks");
        QTest::addColumn<QString>("text"); // the item's text afterwards
        QTest::addColumn<QStringList>("writes");
        const QStringList written { QStringLiteral("E:\\|音乐|e99fb3e4b990") };
        QTest::newRow("removable") << SystemConstant::INT_ITEM_TYPE_REMOVABLE << true << true
                                   << QStringLiteral("E:\\(音乐)") << written;
        QTest::newRow("fixed disk") << SystemConstant::INT_ITEM_TYPE_FIXED << true << true
                                    << QStringLiteral("E:\\(音乐)") << written;
        QTest::newRow("write fails, text kept") << SystemConstant::INT_ITEM_TYPE_REMOVABLE << true
                                                << false << QStringLiteral("E:(MUSIC)") << written;
        QTest::newRow("cancelled") << SystemConstant::INT_ITEM_TYPE_REMOVABLE << false << true
                                   << QStringLiteral("E:(MUSIC)") << QStringList();
        for (const int t :
             { SystemConstant::INT_ITEM_TYPE_CDROM, SystemConstant::INT_ITEM_TYPE_NETWORK,
               SystemConstant::INT_ITEM_TYPE_PLAYLIST, SystemConstant::INT_ITEM_TYPE_FOLDER })
            QTest::newRow(qPrintable(QStringLiteral("type %1 ignored").arg(t)))
                << t << true << true << QStringLiteral("E:(MUSIC)") << QStringList();
    }
    void command()
    {
        QFETCH(int, type);
        QFETCH(bool, confirm);
        QFETCH(bool, writeWorks);
        QFETCH(QString, text);
        QFETCH(QStringList, writes);
        TestEnv env;
        state.writeWorks = writeWorks;
        QTreeWidget tree;
        auto *item = new QTreeWidgetItem(&tree);
        item->setText(0, QStringLiteral("E:(MUSIC)"));
        item->setData(0, Qt::UserRole, QStringLiteral("E:\\"));
        item->setData(2, Qt::UserRole, type);
        Dialogs::handleNextDialog([confirm](QDialog *d) {
            auto *dialog = qobject_cast<ModifyLabel *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_label"))
                ->setText(QStringLiteral("音乐"));
            dialog->findChild<QComboBox *>(QStringLiteral("comboBox_code"))
                ->setCurrentText(QStringLiteral("UTF-8"));
            if (confirm)
                dialog->onOK();
            else
                dialog->close();
            return int(confirm ? QDialog::Accepted : QDialog::Rejected);
        });
        QStringList messages;
        ModifyLabel::modifyDiskLabel(nullptr, item,
                                     [&messages](const QString &m) { messages << m; });
        QCOMPARE(state.writes, writes);
        QCOMPARE(item->text(0), text);
        const bool opened = !Dialogs::asked().isEmpty()
            && Dialogs::asked().first().kind == QLatin1String("dialog");
        const bool labelType = type == SystemConstant::INT_ITEM_TYPE_REMOVABLE
            || type == SystemConstant::INT_ITEM_TYPE_FIXED;
        QCOMPARE(opened, labelType);
        if (opened)
            QCOMPARE(Dialogs::asked().first().title, QStringLiteral("修改磁盘卷标 【E:\\】"));
        QCOMPARE(messages.size(), confirm && labelType && writeWorks ? 1 : 0);
    }

    void noItemDoesNothing()
    {
        TestEnv env;
        ModifyLabel::modifyDiskLabel(nullptr, nullptr, nullptr);
        QVERIFY(Dialogs::asked().isEmpty());
        QVERIFY(state.writes.isEmpty());
    }
};

QTEST_MAIN(TestModifyLabel)
#include "tst_modifylabel.moc"
