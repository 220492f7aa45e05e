// SPDX-License-Identifier: GPL-3.0-or-later
#include "modifylabel.h"

#include "dialogs.h"
#include "formloader.h"
#include "othermethods.h"
#include "systemconstant.h"
#include "systemcorrelation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTreeWidgetItem>

namespace {
const QString FORM = QStringLiteral("modifyLabel.ui");
const QString DEFAULT_CODE = QStringLiteral("GB2312");
} // namespace

ModifyLabel::ModifyLabel(QWidget *mainWindow_, const QString &root_, Callback callback_)
    : QDialog(mainWindow_)
    , mainWindow(mainWindow_)
    , root(root_)
    , callback(std::move(callback_))
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (!FormLoader::loadInto(this, FORM))
        return;
    find_widgets();
    if (!m_formLoaded)
        return;
    init_widgets();
}

void ModifyLabel::find_widgets()
{
    QStringList missing;
    lineEdit_label = FormLoader::need<QLineEdit>(this, "lineEdit_label", missing);
    comboBox_code = FormLoader::need<QComboBox>(this, "comboBox_code", missing);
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
    if (OtherMethods::setVolumeLabel(root, label, encoding)) {
        if (showMessage)
            showMessage(
                tr("磁盘卷标修改成功！使用非 GB2312 编码时，系统文件视图中出现乱码为正常情况！"));
        return true;
    }
    QString message = tr("卷标修改失败！");
    if (!SystemCorrelation::is_admin())
        message += tr(
            "当前程序未获得管理员权限，可关闭软件后从右键菜单中选“以管理员身份运行”进行尝试！");
    else
        message += tr("可能为卷标太长（FAT32仅支持11字符，NTFS支持32字符）！");
    Dialogs::warning(parent, tr("卷标修改"), message);
    return false;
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
    // tree); its text is only set when it is still the same item.
    const QPointer<QTreeWidget> tree = item->treeWidget();
    const bool inTree = tree != nullptr;
    auto *dialog
        = new ModifyLabel(mainWindow, root, [=](const QString &label, const QString &encoding) {
              if (!applyLabel(mainWindow, root, label, encoding, showMessage))
                  return;
              if (!inTree || (tree && tree->indexOfTopLevelItem(item) >= 0))
                  item->setText(0, SystemCorrelation::getDriveShowText(root, label));
          });
    if (!dialog->formLoaded()) {
        dialog->deleteLater();
        return;
    }
    Dialogs::exec(dialog);
}
