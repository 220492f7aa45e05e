// SPDX-License-Identifier: GPL-3.0-or-later
// The volume label dialog and the label command: title, encodings, the
// callback, the messages, and which tree items the command acts on.
#include "dialogs.h"
#include "modifylabel.h"
#include "systembackend.h"
#include "systemconstant.h"
#include "testenv.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

Q_DECLARE_METATYPE(VolumeFacts)

namespace {

// A system whose labels and rights the test decides.
struct FakeState
{
    QString label = QStringLiteral("MUSIC");
    bool admin = true;
    bool writeWorks = true;
    VolumeFacts facts; // what the system tells of the volume
    LabelFailure failure { LabelFailure::Failed, QString() }; // why a write fails
    QStringList writes; // root|label|bytes as hex
    QString labelAfterWrite; // what the volume holds after a write; empty: unchanged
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
        if (m_state->writeWorks && !m_state->labelAfterWrite.isEmpty())
            m_state->label = m_state->labelAfterWrite;
        return m_state->writeWorks;
    }
    VolumeFacts volumeFacts(const QString &) override { return m_state->facts; }
    LabelFailure lastLabelFailure() const override { return m_state->failure; }
    bool openInTextEditor(const QString &) override { return false; }

private:
    FakeState *m_state;
};

const QString SUCCESS
    = QStringLiteral("磁盘卷标修改成功！使用非 GB2312 编码时，系统文件视图中出现乱码为正常情况！");
const QString FAILED = QStringLiteral("卷标修改失败！");
// The advice of a failure names what a Linux user can do; Windows' "run as
// administrator" is never offered.
const QString WINDOWS_ADVICE = QStringLiteral("以管理员身份运行");
const QString NO_RIGHTS
    = QStringLiteral("可能为权限不足：可用 pkexec 或 sudo 以 root 身份运行本程序后再试。");
const QString TOO_LONG = QStringLiteral("可能为卷标太长（FAT32仅支持11字符，NTFS支持32字符）！");
const QString UNICODE_EXT4 = QStringLiteral(
    "磁盘卷标修改成功！ext4 文件系统以 Unicode 保存卷标，所选编码只用于 FAT 文件系统。");

VolumeFacts fat(const QString &device = QStringLiteral("/dev/sdb1"))
{
    return { device, QStringLiteral("vfat"), false, false };
}
VolumeFacts ext4()
{
    return { QStringLiteral("/dev/sdb1"), QStringLiteral("ext4"), true, false };
}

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
        QTest::addColumn<VolumeFacts>("facts");
        QTest::addColumn<int>("reason"); // LabelFailure::Reason of a failed write
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("warning");
        const int failed = LabelFailure::Failed;
        QTest::newRow("written") << true << true << "UTF-8" << fat() << failed << QString()
                                 << SUCCESS << QString();
        QTest::newRow("written, not admin")
            << true << false << "GB2312" << fat() << failed << QString() << SUCCESS << QString();
        QTest::newRow("ext4: no success in GB2312") << true << false << "GB2312" << ext4() << failed
                                                    << QString() << UNICODE_EXT4 << QString();
        QTest::newRow("failed without rights, reason unknown")
            << false << false << "GB2312" << fat() << failed << QString() << QString()
            << FAILED + NO_RIGHTS;
        QTest::newRow("failed with rights") << false << true << "GB2312" << fat() << failed
                                            << QString() << QString() << FAILED + TOO_LONG;
        QTest::newRow("code-page FAT label needs root")
            << false << false << "GB2312" << fat() << int(LabelFailure::NeedsAdministrator)
            << "/dev/sdb1" << QString()
            << FAILED
                + QStringLiteral(
                    "以 GB2312 编码写入 FAT 卷标须直接写入设备 /dev/sdb1，在 Linux 上这需要"
                    "管理员权限：可用 pkexec 或 sudo 以 root 身份运行本程序后再试。只含英文"
                    "字母和数字的卷标无需管理员权限，由系统的磁盘服务（UDisks2）写入。");
        QTest::newRow("no disk service, ext4 needs root")
            << false << false << "UTF-8" << ext4() << int(LabelFailure::NeedsAdministrator)
            << "/dev/sdb1" << QString()
            << FAILED
                + QStringLiteral(
                    "系统的磁盘服务（UDisks2）不可用，直接修改设备 /dev/sdb1 的卷标需要管理员"
                    "权限：请安装并启动 udisks2，或用 pkexec 或 sudo 以 root 身份运行本程序后"
                    "再试。");
        QTest::newRow("polkit refused")
            << false << false << "UTF-8" << ext4() << int(LabelFailure::NotAuthorized)
            << "Not authorized to perform operation" << QString()
            << FAILED
                + QStringLiteral(
                    "系统拒绝了修改卷标的请求（Not authorized to perform operation）。请在系统弹出"
                    "的认证窗口中输入密码后再试，或请管理员允许修改此磁盘。");
        QTest::newRow("mounted NTFS without the disk service")
            << false << true << "UTF-8"
            << VolumeFacts { QStringLiteral("/dev/sdb1"), QStringLiteral("ntfs"), true, false }
            << int(LabelFailure::MustUnmount) << "/dev/sdb1" << QString()
            << FAILED
                + QStringLiteral(
                    "系统的磁盘服务（UDisks2）不可用，而 NTFS 文件系统的卷标只能在卸载后修改：请先"
                    "卸载此磁盘，再以 root 身份运行 cantorel-cli label set /dev/sdb1 新卷标 "
                    "UTF-8。");
        QTest::newRow("cut label")
            << false << true << "UTF-8" << ext4() << int(LabelFailure::NotKept) << "MUS"
            << QString()
            << FAILED + QStringLiteral("写入后读回的卷标为“MUS”，与输入的不同（可能被截短）！");
        QTest::newRow("UTF-16 always fails on FAT")
            << true << true << "UTF-16" << fat() << failed << QString() << QString()
            << FAILED
                + QStringLiteral(
                    "所选编码 UTF-16 无法表示该卷标（UTF-16 不能用于 FAT 卷标），请换一种编码！");
    }
    void applyLabelMessages()
    {
        QFETCH(bool, writeWorks);
        QFETCH(bool, admin);
        QFETCH(QString, encoding);
        QFETCH(VolumeFacts, facts);
        QFETCH(int, reason);
        QFETCH(QString, detail);
        QFETCH(QString, status);
        QFETCH(QString, warning);
        TestEnv env;
        state.writeWorks = writeWorks;
        state.admin = admin;
        state.facts = facts;
        state.failure = { LabelFailure::Reason(reason), detail };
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
        QVERIFY(!asked.first().text.contains(WINDOWS_ADVICE));
    }

    // The disk the system runs from is relabelled only after a question
    // that names its device; "No" writes nothing.
    void systemDiskAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("writes");
        QTest::newRow("confirmed") << int(QMessageBox::Yes) << 1;
        QTest::newRow("declined") << int(QMessageBox::No) << 0;
    }
    void systemDiskAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, writes);
        TestEnv env;
        state.facts = { QStringLiteral("/dev/vda2"), QStringLiteral("ext4"), true, true };
        Dialogs::answer(QVariant::fromValue(QMessageBox::StandardButton(answer)));
        QStringList messages;
        const bool ok = ModifyLabel::applyLabel(nullptr, QStringLiteral("/"),
                                                QStringLiteral("SYSTEM"), QStringLiteral("UTF-8"),
                                                [&messages](const QString &m) { messages << m; });
        QCOMPARE(ok, writes == 1);
        QCOMPARE(int(state.writes.size()), writes);
        QVERIFY(!Dialogs::asked().isEmpty());
        QCOMPARE(Dialogs::asked().first().kind, QStringLiteral("question"));
        QCOMPARE(Dialogs::asked().first().text,
                 QStringLiteral(
                     "/ 是系统运行所在的磁盘（设备 /dev/vda2）。修改它的卷标可能使按卷标查找它的"
                     "系统设置（如 /etc/fstab）找不到它。确定要修改吗？"));
        QCOMPARE(messages.size(), writes);
    }

    // On a file system with Unicode labels the dialog says the encoding
    // does not apply, and offers no choice; on FAT it does.
    void unicodeNote_data()
    {
        QTest::addColumn<VolumeFacts>("facts");
        QTest::addColumn<QString>("note");
        QTest::newRow("FAT") << fat() << QString();
        QTest::newRow("ext4")
            << ext4()
            << QStringLiteral(
                   "此磁盘为 ext4 文件系统，卷标以 Unicode 保存；编码选择只用于 FAT 文件系统。");
        QTest::newRow("exFAT")
            << VolumeFacts { QStringLiteral("/dev/sdc1"), QStringLiteral("exfat"), true, false }
            << QStringLiteral(
                   "此磁盘为 exFAT 文件系统，卷标以 Unicode 保存；编码选择只用于 FAT 文件系统。");
    }
    void unicodeNote()
    {
        QFETCH(VolumeFacts, facts);
        QFETCH(QString, note);
        TestEnv env;
        state.facts = facts;
        auto *dialog = new ModifyLabel(nullptr, QStringLiteral("/media/u/MUSIC/"), nullptr);
        QVERIFY(dialog->formLoaded());
        dialog->show();
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("label_note"));
        auto *code = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_code"));
        QVERIFY(label && code);
        QCOMPARE(label->isVisible(), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(label->text(), note);
        QCOMPARE(code->isEnabled(), note.isEmpty());
        delete dialog;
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

    // After a write the drive's item shows the label as the volume holds it,
    // in the tree's own form for a mount point, also when the tree was
    // rebuilt while the dialog was open.
    void shownAfterWriting_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("afterWrite"); // what the volume then holds; empty: unchanged
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<QString>("text");
        QTest::newRow("mount point") << QStringLiteral("音乐") << QString() << false
                                     << QStringLiteral("/media/u/STICK(音乐)");
        QTest::newRow("service wrote upper case") << QStringLiteral("car") << QStringLiteral("CAR")
                                                  << false << QStringLiteral("/media/u/STICK(CAR)");
        QTest::newRow("a stale read-back is not shown")
            << QStringLiteral("car") << QStringLiteral("OLD") << false
            << QStringLiteral("/media/u/STICK(car)");
        QTest::newRow("tree rebuilt meanwhile") << QStringLiteral("音乐") << QString() << true
                                                << QStringLiteral("/media/u/STICK(音乐)");
    }
    void shownAfterWriting()
    {
        QFETCH(QString, label);
        QFETCH(QString, afterWrite);
        QFETCH(bool, rebuilt);
        QFETCH(QString, text);
        TestEnv env;
        state.labelAfterWrite = afterWrite;
        QTreeWidget tree;
        const auto addItem = [&tree] {
            auto *item = new QTreeWidgetItem(&tree);
            item->setText(0, QStringLiteral("/media/u/STICK(MUSIC)"));
            item->setData(0, Qt::UserRole, QStringLiteral("/media/u/STICK/"));
            item->setData(2, Qt::UserRole, SystemConstant::INT_ITEM_TYPE_REMOVABLE);
            return item;
        };
        QTreeWidgetItem *item = addItem();
        Dialogs::handleNextDialog([&](QDialog *d) {
            auto *dialog = qobject_cast<ModifyLabel *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            if (rebuilt) {
                tree.clear();
                item = addItem();
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_label"))->setText(label);
            dialog->onOK();
            return int(QDialog::Accepted);
        });
        ModifyLabel::modifyDiskLabel(nullptr, item, nullptr);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(tree.topLevelItem(0)->text(0), text);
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
