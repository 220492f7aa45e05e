// SPDX-License-Identifier: GPL-3.0-or-later
#include "setupwindow.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "formloader.h"
#include "mainwindow.h"
#include "playlistconstant.h"
#include "playlistwindow.h"
#include "systemconstant.h"
#include "systemcorrelation.h"
#include "volumeroots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace {

constexpr int TYPE_ROLE = Qt::UserRole;

QStringList storedList(int type)
{
    const TextSetting keys[] = { Setting::ExcludePath, Setting::LikesPath, Setting::LikesName };
    const QString text = DataBaseCorrelation::getSetting(keys[type]);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}

QString withoutTrailingSeparator(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    return p;
}

} // namespace

// ---- selectType ----

selectType::selectType(QWidget *parent, const QString &folder)
    : QDialog(parent)
{
    if (!FormLoader::openForm(this, QStringLiteral("itemType.ui"), &selectType::find_widgets,
                              m_formLoaded))
        return;
    init_widgets(folder);
    bindingSignal();
}

void selectType::find_widgets()
{
    QStringList missing;
    radioButton_exclude = FormLoader::need<QRadioButton>(this, "radioButton_exclude", missing);
    radioButton_likePath = FormLoader::need<QRadioButton>(this, "radioButton_likePath", missing);
    radioButton_LikeDisk = FormLoader::need<QRadioButton>(this, "radioButton_LikeDisk", missing);
    label_text = FormLoader::need<QLabel>(this, "label_text", missing);
    m_formLoaded = FormLoader::checkFound(QStringLiteral("itemType.ui"), missing);
}

void selectType::init_widgets(const QString &folder)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    label_text->setText(folder);
    radioButton_LikeDisk->setEnabled(isDriveRoot(folder));
}

void selectType::bindingSignal()
{
    const QList<QRadioButton *> buttons { radioButton_exclude, radioButton_likePath,
                                          radioButton_LikeDisk };
    for (int type = 0; type < buttons.size(); ++type) {
        connect(buttons.at(type), &QRadioButton::clicked, this,
                [this, type] { setWindowIcon(QIcon(SetupWindow::typeIcon(type))); });
    }
}

bool selectType::isDriveRoot(const QString &folder)
{
    static const QRegularExpression letter(QStringLiteral("^[a-z]:[\\\\/]?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (letter.match(folder).hasMatch())
        return true;
    const QString path = withoutTrailingSeparator(QDir::fromNativeSeparators(folder));
    const QStringList roots = VolumeRoots::mountPoints();
    for (const QString &root : roots) {
        if (withoutTrailingSeparator(root) == path)
            return true;
    }
    return false;
}

void selectType::onOK()
{
    if (radioButton_exclude->isChecked())
        resultType = SetupWindow::INT_TYPE_EXCLUDE;
    else if (radioButton_likePath->isChecked())
        resultType = SetupWindow::INT_TYPE_LIKE_PATH;
    else
        resultType = SetupWindow::INT_TYPE_LIKE_NAME;
    isOK = true;
    Q_EMIT typeChosen(resultType);
    close();
}

// ---- SetupWindow ----

SetupWindow::SetupWindow(MainWindow *master, AutoListFunc callback, QWidget *parent)
    : QDialog(parent ? parent : master)
    , m_master(master)
    , m_callback(std::move(callback))
{
    if (!FormLoader::openForm(this, QStringLiteral("setup.ui"), &SetupWindow::find_widgets,
                              m_formLoaded))
        return;
    init_widgets();
    // The form is taller than a laptop's screen: it scrolls, the buttons stay.
    Dialogs::scrollContents(this, findChild<QPushButton *>(QStringLiteral("pushButton_ok")));
}

void SetupWindow::open(MainWindow *master)
{
    auto *window
        = new SetupWindow(master, [master](bool autoList) { tellEditors(master, autoList); });
    if (!window->formLoaded()) {
        delete window;
        return;
    }
    Dialogs::exec(window);
}

void SetupWindow::tellEditors(MainWindow *master, bool autoList)
{
    for (const MainWindow::SubWindow &r : master->subWindows) {
        if (r.type != MainWindow::INT_SUB_EDITOR)
            continue;
        if (auto *editor = qobject_cast<PlaylistWindow *>(r.window.data()))
            editor->setAutoUpdateContent(autoList ? 1 : 0);
    }
}

QString SetupWindow::typeName(int type)
{
    static const QStringList names { QStringLiteral("排除路径"), QStringLiteral("收藏路径"),
                                     QStringLiteral("收藏卷标") };
    return names.value(type);
}

QString SetupWindow::typeIcon(int type)
{
    static const QStringList icons { QStringLiteral("expPath"), QStringLiteral("likePh"),
                                     QStringLiteral("likeDv") };
    return QStringLiteral(":/toolbar/images/%1.png").arg(icons.value(type));
}

const char *SetupWindow::typeKey(int type)
{
    static const char *const keys[] = { "ExcludePath", "LikesPath", "LikesName" };
    return type >= 0 && type < 3 ? keys[type] : "";
}

void SetupWindow::find_widgets()
{
    QStringList missing;
    comboBox_type = FormLoader::need<QComboBox>(this, "comboBox_type", missing);
    comboBox_code = FormLoader::need<QComboBox>(this, "comboBox_code", missing);
    comboBox_separator = FormLoader::need<QComboBox>(this, "comboBox_separator", missing);
    comboBox_pathSeparator = FormLoader::need<QComboBox>(this, "comboBox_pathSeparator", missing);
    spinBox_removable = FormLoader::need<QSpinBox>(this, "spinBox_removable", missing);
    spinBox_cdrom = FormLoader::need<QSpinBox>(this, "spinBox_cdrom", missing);
    spinBox_hardDisk = FormLoader::need<QSpinBox>(this, "spinBox_hardDisk", missing);
    spinBox_network = FormLoader::need<QSpinBox>(this, "spinBox_network", missing);
    spinBox_folder = FormLoader::need<QSpinBox>(this, "spinBox_folder", missing);
    spinBox_LikePath = FormLoader::need<QSpinBox>(this, "spinBox_LikePath", missing);
    spinBox_LikeDisk = FormLoader::need<QSpinBox>(this, "spinBox_LikeDisk", missing);
    spinBox_index = FormLoader::need<QSpinBox>(this, "spinBox_index", missing);
    checkBox_fill = FormLoader::need<QCheckBox>(this, "checkBox_fill", missing);
    spinBox_IndexLength = FormLoader::need<QSpinBox>(this, "spinBox_IndexLength", missing);
    checkBox_showHidden = FormLoader::need<QCheckBox>(this, "checkBox_showHidden", missing);
    checkBox_showContent = FormLoader::need<QCheckBox>(this, "checkBox_showContent", missing);
    checkBox_showTemplate = FormLoader::need<QCheckBox>(this, "checkBox_showTemplate", missing);
    checkBox_welcome = FormLoader::need<QCheckBox>(this, "checkBox_welcome", missing);
    checkBox_autoUpdate = FormLoader::need<QCheckBox>(this, "checkBox_autoUpdate", missing);
    checkBox_autoReadInfo = FormLoader::need<QCheckBox>(this, "checkBox_autoReadInfo", missing);
    radioButton_select1 = FormLoader::need<QRadioButton>(this, "radioButton_select1", missing);
    radioButton_select2 = FormLoader::need<QRadioButton>(this, "radioButton_select2", missing);
    comboBox_action = FormLoader::need<QComboBox>(this, "comboBox_action", missing);
    tableWidget_paths = FormLoader::need<QTableWidget>(this, "tableWidget_paths", missing);
    m_formLoaded = FormLoader::checkFound(QStringLiteral("setup.ui"), missing);
}

void SetupWindow::init_widgets()
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    comboBox_type->addItems(PlaylistConstant::STRS_PLAYLIST_EXTENSIONS);
    comboBox_type->setCurrentText(DataBaseCorrelation::getSetting(Setting::DefFormat));
    comboBox_code->addItems(SystemConstant::STRS_TEXT_CODES);
    comboBox_code->setCurrentText(DataBaseCorrelation::getSetting(Setting::TextCode));

    const QString separator = DataBaseCorrelation::getSetting(Setting::MusicSeparator);
    comboBox_separator->addItem(STR_MUSIC_FILENAME_SEPARATORS);
    if (separator != STR_MUSIC_FILENAME_SEPARATORS)
        comboBox_separator->addItem(separator);
    comboBox_separator->setCurrentText(separator);

    comboBox_pathSeparator->addItem(tr("\\ 反斜杠（Windows 播放器，默认）"), QStringLiteral("\\"));
    comboBox_pathSeparator->addItem(tr("/ 斜杠（只认斜杠的播放器和媒体服务器）"),
                                    QStringLiteral("/"));
    comboBox_pathSeparator->setCurrentIndex(
        DataBaseCorrelation::getSetting(Setting::PathSeparator) == QLatin1String("/") ? 1 : 0);

    // AnalyLevel: four whole numbers; a piece that is not one keeps its default.
    const QStringList defaults = QString::fromUtf8(Setting::AnalyLevel.def).split(QLatin1Char('|'));
    const QStringList levels
        = DataBaseCorrelation::getSetting(Setting::AnalyLevel).split(QLatin1Char('|'));
    const QList<QSpinBox *> levelBoxes { spinBox_removable, spinBox_cdrom, spinBox_hardDisk,
                                         spinBox_network };
    for (int i = 0; i < levelBoxes.size(); ++i) {
        bool ok = false;
        const int value = levels.value(i).trimmed().toInt(&ok);
        levelBoxes.at(i)->setValue(ok ? value : defaults.value(i).toInt());
    }
    spinBox_folder->setValue(DataBaseCorrelation::getSetting(Setting::DirLevel));
    spinBox_LikePath->setValue(DataBaseCorrelation::getSetting(Setting::LikePathLevel));
    spinBox_LikeDisk->setValue(DataBaseCorrelation::getSetting(Setting::LikeDiskLevel));
    spinBox_index->setValue(DataBaseCorrelation::getSetting(Setting::IndexStart));
    checkBox_fill->setChecked(DataBaseCorrelation::getSetting(Setting::IndexFill) != 0);
    spinBox_IndexLength->setValue(DataBaseCorrelation::getSetting(Setting::IndexLength));
    spinBox_IndexLength->setEnabled(checkBox_fill->isChecked());
    connect(checkBox_fill, &QCheckBox::toggled, spinBox_IndexLength, &QSpinBox::setEnabled);
    checkBox_showHidden->setChecked(DataBaseCorrelation::getSetting(Setting::HiddenDir) != 0);
    checkBox_showContent->setChecked(DataBaseCorrelation::getSetting(Setting::ShowContent) != 0);
    checkBox_showTemplate->setChecked(DataBaseCorrelation::getSetting(Setting::ShowTemplate) != 0);
    connect(checkBox_showContent, &QCheckBox::toggled, checkBox_showTemplate,
            &QCheckBox::setEnabled);
    checkBox_welcome->setChecked(DataBaseCorrelation::getSetting(Setting::Welcome) != 0);
    checkBox_autoUpdate->setChecked(DataBaseCorrelation::getSetting(Setting::AutoList) != 0);
    checkBox_autoReadInfo->setChecked(DataBaseCorrelation::getSetting(Setting::ReadInfo) != 0);
    if (DataBaseCorrelation::getSetting(Setting::SelectMode) == 0)
        radioButton_select2->setChecked(true);

    comboBox_action->setView(new QListView(comboBox_action));
    for (int i = 0; i < STRS_COMBOBOX_ITEM_TEXT.size(); ++i)
        comboBox_action->addItem(
            QIcon(QStringLiteral(":/toolbar/images/") + STRS_COMBOBOX_ITEM_ICONS.at(i)),
            QLatin1Char(' ') + STRS_COMBOBOX_ITEM_TEXT.at(i));
    comboBox_action->setCurrentIndex(qBound(0, DataBaseCorrelation::getSetting(Setting::DbAction),
                                            int(STRS_COMBOBOX_ITEM_TEXT.size()) - 1));

    tableWidget_paths->setColumnCount(3);
    tableWidget_paths->setHorizontalHeaderLabels({ tr("路径、磁盘卷标"), tr("类型"), tr("操作") });
    QHeaderView *header = tableWidget_paths->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    tableWidget_paths->setColumnWidth(0, 250);
    tableWidget_paths->setColumnWidth(1, 100);
    tableWidget_paths->setColumnWidth(2, 55);
    fillPathsTable();
}

void SetupWindow::fillPathsTable()
{
    tableWidget_paths->setRowCount(0);
    for (int type = INT_TYPE_EXCLUDE; type <= INT_TYPE_LIKE_NAME; ++type) {
        const QStringList entries = storedList(type);
        for (const QString &entry : entries) {
            const int row = tableWidget_paths->rowCount();
            tableWidget_paths->insertRow(row);
            setRow(row, entry, type);
            addOperationPanel(row);
        }
    }
    appendNewItemRow();
}

void SetupWindow::setRow(int row, const QString &text, int type)
{
    auto *path = new QTableWidgetItem(text);
    path->setData(TYPE_ROLE, type);
    path->setFlags(path->flags() & ~Qt::ItemIsEditable);
    tableWidget_paths->setItem(row, 0, path);
    auto *kind = new QTableWidgetItem(QIcon(typeIcon(type)), typeName(type));
    kind->setData(TYPE_ROLE, type);
    kind->setFlags(kind->flags() & ~Qt::ItemIsEditable);
    tableWidget_paths->setItem(row, 1, kind);
}

void SetupWindow::appendNewItemRow()
{
    const int row = tableWidget_paths->rowCount();
    tableWidget_paths->insertRow(row);
    auto *item = new QTableWidgetItem(QIcon(QStringLiteral(":/toolbar/images/add.png")),
                                      STR_NEW_ITEM_TEXT);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    tableWidget_paths->setItem(row, 0, item);
    auto *empty = new QTableWidgetItem();
    empty->setFlags(empty->flags() & ~Qt::ItemIsEditable);
    tableWidget_paths->setItem(row, 1, empty);
    addOperationPanel(row);
}

void SetupWindow::addOperationPanel(int row)
{
    auto *panel = new QWidget(tableWidget_paths);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeButton = [panel](const QString &icon, const QString &tip) {
        auto *b = new QToolButton(panel);
        b->setAutoRaise(true);
        b->setFixedSize(24, 24);
        b->setIconSize(QSize(20, 20));
        b->setIcon(QIcon(icon));
        b->setToolTip(tip);
        return b;
    };
    QToolButton *browse
        = makeButton(QStringLiteral(":/toolbar/images/browse.png"), tr("浏览排除路径"));
    browse->setObjectName(QStringLiteral("browse"));
    QToolButton *remove
        = makeButton(QStringLiteral(":/toolbar/images/delete.png"), tr("删除排除路径"));
    remove->setObjectName(QStringLiteral("delete"));
    layout->addWidget(browse);
    layout->addWidget(remove);
    layout->addStretch();
    connect(browse, &QToolButton::clicked, this, [this, panel] { browseRow(rowOfPanel(panel)); });
    connect(remove, &QToolButton::clicked, this, [this, panel] { deleteRow(rowOfPanel(panel)); });
    tableWidget_paths->setCellWidget(row, 2, panel);
}

int SetupWindow::rowOfPanel(QObject *panel) const
{
    for (int r = 0; r < tableWidget_paths->rowCount(); ++r) {
        if (tableWidget_paths->cellWidget(r, 2) == panel)
            return r;
    }
    return -1;
}

int SetupWindow::rowType(int row) const
{
    QTableWidgetItem *kind = tableWidget_paths->item(row, 1);
    if (!kind)
        return -1;
    const QVariant type = kind->data(TYPE_ROLE);
    return type.isValid() ? type.toInt() : -1;
}

void SetupWindow::browseRow(int row)
{
    if (row < 0)
        return;
    const int existingType = rowType(row);
    const QString folder = Dialogs::getExistingDirectory(this, tr("指定排除目录"));
    if (folder.isEmpty())
        return;
    int type = existingType;
    if (existingType < 0) {
        auto *chooser = new selectType(this, folder);
        if (!chooser->formLoaded()) {
            delete chooser;
            return;
        }
        bool ok = false;
        connect(chooser, &selectType::typeChosen, this, [&ok, &type](int chosen) {
            ok = true;
            type = chosen;
        });
        QPointer<selectType> guard(chooser);
        Dialogs::exec(chooser);
        // Closed by exec() or handed to a test script: either way it goes.
        if (guard)
            guard->deleteLater();
        if (!ok)
            return;
    } else if (existingType == INT_TYPE_LIKE_NAME) {
        if (!selectType::isDriveRoot(folder)) {
            Dialogs::warning(this, tr("路径不正确"), tr("“收藏卷标”只能选择磁盘根目录！"));
            return;
        }
        if (SystemCorrelation::isNetworkPath(folder)) {
            Dialogs::warning(this, tr("路径不正确"), tr("“收藏卷标”不能选择网络路径！"));
            return;
        }
    }
    const QString text
        = type == INT_TYPE_LIKE_NAME ? SystemCorrelation::getVolumeFromPath(folder) : folder;
    if (storedList(type).contains(text)) {
        Dialogs::warning(this, typeName(type),
                         typeName(type) + QStringLiteral("“") + text + QStringLiteral("”")
                             + tr("已存在！"));
        return;
    }
    setRow(row, text, type);
    if (existingType < 0)
        appendNewItemRow();
}

void SetupWindow::deleteRow(int row)
{
    if (row < 0 || rowType(row) < 0)
        return;
    const QString text = tableWidget_paths->item(row, 0)->text();
    if (Dialogs::question(this, tr("删除排除路径"), tr("是否确定要删除“%1”路径？").arg(text),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        tableWidget_paths->removeRow(row);
}

QString SetupWindow::collect(int type) const
{
    QStringList entries;
    for (int r = 0; r < tableWidget_paths->rowCount(); ++r) {
        if (rowType(r) != type)
            continue;
        const QString text = tableWidget_paths->item(r, 0)->text();
        if (text.size() > 2)
            entries << text;
    }
    return entries.join(QLatin1Char('|'));
}

void SetupWindow::onOK()
{
    const auto put = [](const char *key, const QVariant &value) {
        DataBaseCorrelation::updateDbSetup(QString::fromLatin1(key), value);
    };
    const auto flag = [](const QCheckBox *box) { return box->isChecked() ? 1 : 0; };
    put("DefFormat", comboBox_type->currentText());
    put("TextCode", comboBox_code->currentText());
    put("AnalyLevel",
        QStringLiteral("%1|%2|%3|%4")
            .arg(spinBox_removable->value())
            .arg(spinBox_cdrom->value())
            .arg(spinBox_hardDisk->value())
            .arg(spinBox_network->value()));
    put("DirLevel", spinBox_folder->value());
    put("MusicSeparator", comboBox_separator->currentText());
    put("HiddenDir", flag(checkBox_showHidden));
    put("ShowContent", flag(checkBox_showContent));
    put("ShowTemplate", flag(checkBox_showTemplate));
    put("Welcome", flag(checkBox_welcome));
    put("AutoList", flag(checkBox_autoUpdate));
    put("ExcludePath", collect(INT_TYPE_EXCLUDE));
    put("IndexStart", spinBox_index->value());
    put("IndexFill", flag(checkBox_fill));
    put("IndexLength", spinBox_IndexLength->value());
    put("ReadInfo", flag(checkBox_autoReadInfo));
    put("SelectMode", radioButton_select1->isChecked() ? 1 : 0);
    put("DbAction", comboBox_action->currentIndex());
    put("LikePathLevel", spinBox_LikePath->value());
    put("LikeDiskLevel", spinBox_LikeDisk->value());
    put("LikesPath", collect(INT_TYPE_LIKE_PATH));
    put("LikesName", collect(INT_TYPE_LIKE_NAME));
    put("PathSeparator", comboBox_pathSeparator->currentData().toString());
    if (m_callback)
        m_callback(checkBox_autoUpdate->isChecked());
    isOK = true;
    close();
}
