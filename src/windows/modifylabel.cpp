// SPDX-License-Identifier: GPL-3.0-or-later
#include "modifylabel.h"

#include "dialogs.h"
#include "filecorrelation.h"
#include "formloader.h"
#include "othermethods.h"
#include "systembackend.h"
#include "systemconstant.h"
#include "systemcorrelation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTreeWidgetItem>

namespace {
const QString FORM = QStringLiteral("modifyLabel.ui");
const QString DEFAULT_CODE = QStringLiteral("GB2312");

bool isFat(const QString &fsType)
{
    return fsType == QLatin1String("vfat") || fsType == QLatin1String("msdos")
        || fsType == QLatin1String("fat");
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The file system's name as users know it.
QString fileSystemName(const QString &fsType)
{
    if (fsType == QLatin1String("exfat"))
        return QStringLiteral("exFAT");
    if (fsType.startsWith(QLatin1String("ntfs")))
        return QStringLiteral("NTFS");
    return fsType.isEmpty() ? QStringLiteral("?") : fsType;
}
} // namespace

ModifyLabel::ModifyLabel(QWidget *mainWindow_, const QString &root_, Callback callback_)
    : QDialog(mainWindow_)
    , mainWindow(mainWindow_)
    , root(root_)
    , callback(std::move(callback_))
{
    if (!FormLoader::openForm(this, FORM, &ModifyLabel::find_widgets, m_formLoaded))
        return;
    init_widgets();
}

void ModifyLabel::find_widgets()
{
    QStringList missing;
    lineEdit_label = FormLoader::need<QLineEdit>(this, "lineEdit_label", missing);
    comboBox_code = FormLoader::need<QComboBox>(this, "comboBox_code", missing);
    label_note = FormLoader::need<QLabel>(this, "label_note", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void ModifyLabel::init_widgets()
{
    setWindowTitle(tr("修改磁盘卷标 【%1】").arg(root));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    comboBox_code->setView(new QListView(comboBox_code));
    comboBox_code->clear();
    comboBox_code->addItems(SystemConstant::STRS_TEXT_CODES);
    comboBox_code->setCurrentIndex(int(SystemConstant::STRS_TEXT_CODES.indexOf(DEFAULT_CODE)));
    lineEdit_label->setText(OtherMethods::getVolumeLabel(root));
    // ext, exFAT and NTFS store the label as Unicode text: say so, rather
    // than let a chosen encoding look as if it were used.
    const VolumeFacts facts = SystemBackend::instance().volumeFacts(root);
    label_note->setVisible(facts.unicodeLabels);
    comboBox_code->setEnabled(!facts.unicodeLabels);
    if (facts.unicodeLabels)
        label_note->setText(
            tr("此磁盘为 %1 文件系统，卷标以 Unicode 保存；编码选择只用于 FAT 文件系统。")
                .arg(fileSystemName(facts.fsType)));
}

void ModifyLabel::onOK()
{
    if (m_formLoaded && callback)
        callback(lineEdit_label->text(), comboBox_code->currentText());
    close();
}

bool ModifyLabel::applyLabel(QWidget *parent, const QString &root, const QString &label,
                             const QString &encoding, const ShowMessage &showMessage)
{
    const VolumeFacts facts = SystemBackend::instance().volumeFacts(root);
    if (facts.systemDisk
        && Dialogs::question(parent, tr("卷标修改"),
                             tr("%1 是系统运行所在的磁盘（设备 %2）。修改它的卷标可能使按卷标查找"
                                "它的系统设置（如 /etc/fstab）找不到它。确定要修改吗？")
                                 .arg(root, facts.device),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return false;
    if (OtherMethods::setVolumeLabel(root, label, encoding)) {
        if (showMessage) {
            if (facts.unicodeLabels)
                showMessage(tr("磁盘卷标修改成功！%1 文件系统以 Unicode 保存卷标，所选编码只用于 "
                               "FAT 文件系统。")
                                .arg(fileSystemName(facts.fsType)));
            else
                showMessage(tr(
                    "磁盘卷标修改成功！使用非 GB2312 编码时，系统文件视图中出现乱码为正常情况！"));
        }
        return true;
    }
    Dialogs::warning(parent, tr("卷标修改"),
                     tr("卷标修改失败！")
                         + failureAdvice(OtherMethods::lastLabelFailure(), facts, label, encoding));
    return false;
}

QString ModifyLabel::failureAdvice(const LabelFailure &failure, const VolumeFacts &facts,
                                   const QString &label, const QString &encoding)
{
    const QString device = facts.device.isEmpty() ? failure.detail : facts.device;
    switch (failure.reason) {
    case LabelFailure::NeedsAdministrator:
        if ((facts.fsType.isEmpty() || isFat(facts.fsType)) && !isAscii(label))
            return tr("以 %1 编码写入 FAT 卷标须直接写入设备 %2，在 Linux 上这需要管理员权限："
                      "可用 pkexec 或 sudo 以 root 身份运行本程序后再试。只含英文字母和数字的"
                      "卷标无需管理员权限，由系统的磁盘服务（UDisks2）写入。")
                .arg(encoding, device);
        return tr("系统的磁盘服务（UDisks2）不可用，直接修改设备 %1 的卷标需要管理员权限："
                  "请安装并启动 udisks2，或用 pkexec 或 sudo 以 root 身份运行本程序后再试。")
            .arg(device);
    case LabelFailure::NotAuthorized:
        return tr("系统拒绝了修改卷标的请求（%1）。请在系统弹出的认证窗口中输入密码后再试，"
                  "或请管理员允许修改此磁盘。")
            .arg(failure.detail);
    case LabelFailure::NotEncodable:
        return tr("所选编码 %1 无法表示该卷标（UTF-16 不能用于 FAT 卷标），请换一种编码！")
            .arg(encoding);
    case LabelFailure::TooLong:
        return tr("卷标太长（FAT 最多 11 个字节，exFAT 最多 11 个字符，ext 最多 16 个字节，"
                  "NTFS 最多 128 个字符）！");
    case LabelFailure::BadCharacter:
        return tr("卷标中含有文件系统不允许的字符（如 * ? / \\ | : < > \" + , ; = [ ]，"
                  "或以 - 开头）！");
    case LabelFailure::NotKept:
        return tr("写入后读回的卷标为“%1”，与输入的不同（可能被截短）！").arg(failure.detail);
    case LabelFailure::NoVolume:
        return tr("未找到该磁盘，它可能已被移除！");
    case LabelFailure::MustUnmount:
        return tr("系统的磁盘服务（UDisks2）不可用，而 %1 文件系统的卷标只能在卸载后修改：请先卸载"
                  "此磁盘，再以 root 身份运行 cantorel-cli label set %2 新卷标 UTF-8。")
            .arg(fileSystemName(facts.fsType), device);
    case LabelFailure::Failed:
    case LabelFailure::None:
        break;
    }
    if (!failure.detail.isEmpty())
        return tr("系统报告：%1").arg(failure.detail);
    if (!SystemCorrelation::is_admin())
        return tr("可能为权限不足：可用 pkexec 或 sudo 以 root 身份运行本程序后再试。");
    return tr("可能为卷标太长（FAT32仅支持11字符，NTFS支持32字符）！");
}

void ModifyLabel::modifyDiskLabel(QWidget *mainWindow, QTreeWidgetItem *item,
                                  const ShowMessage &showMessage)
{
    if (!item)
        return;
    const int type = item->data(2, Qt::UserRole).toInt();
    if (!item->data(2, Qt::UserRole).isValid()
        || (type != SystemConstant::INT_ITEM_TYPE_REMOVABLE
            && type != SystemConstant::INT_ITEM_TYPE_FIXED))
        return;
    const QString root = item->data(0, Qt::UserRole).toString();
    // The item may go away while the dialog is open (a refresh rebuilds the
    // tree, a stick is pulled out): the drive's item is looked up by its
    // path once the label is written.
    const QPointer<QTreeWidget> tree = item->treeWidget();
    const bool inTree = tree != nullptr;
    auto *dialog
        = new ModifyLabel(mainWindow, root, [=](const QString &label, const QString &encoding) {
              if (!applyLabel(mainWindow, root, label, encoding, showMessage))
                  return;
              QTreeWidgetItem *target = inTree ? nullptr : item;
              for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
                  if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == root)
                      target = tree->topLevelItem(i);
              }
              if (!target)
                  return;
              // The label as the volume now holds it: the disk service
              // writes FAT labels in upper case.
              QString shown = label;
              const QString now = OtherMethods::getVolumeLabel(root);
              if (!now.isEmpty() && now.compare(label, Qt::CaseInsensitive) == 0)
                  shown = now;
              // A drive letter keeps the form E:\(MUSIC); a mount point is
              // shown as the tree shows it, /media/u/STICK(MUSIC).
              QString drive = root;
              if (FileCorrelation::isPosixFullPath(drive))
                  drive = FileCorrelation::withoutTrailingSlashes(drive);
              target->setText(0, SystemCorrelation::getDriveShowText(drive, shown));
          });
    if (!dialog->formLoaded()) {
        dialog->deleteLater();
        return;
    }
    Dialogs::exec(dialog);
}
