// SPDX-License-Identifier: GPL-3.0-or-later
#include "stickcheckwindow.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "formloader.h"
#include "mainwindow.h"
#include "progresswindow.h"
#include "stickfix.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <memory>

namespace {

const QString FORM = QStringLiteral("stickCheck.ui");
constexpr int RULE_ROLE = Qt::UserRole;

QString sizeText(qint64 bytes)
{
    return FileCorrelation::autoFileSize(bytes);
}

// The colours of the space bar, one per kind.
const QList<QColor> &kindColours()
{
    static const QList<QColor> colours
        = { QColor(0x34, 0x65, 0xa4), QColor(0x4e, 0x9a, 0x06), QColor(0xc4, 0xa0, 0x00),
            QColor(0x75, 0x50, 0x7b), QColor(0xce, 0x5c, 0x00), QColor(0x06, 0x98, 0x9a),
            QColor(0xa4, 0x00, 0x00), QColor(0x8f, 0x59, 0x02) };
    return colours;
}

// Runs a check or fix step with the progress window; false when cancelled.
CheckProgress progressOf(ProgressWindow *window)
{
    return [window](int done, int total, const QString &message) {
        if (total > 0) {
            window->count = total;
            window->setValue(done);
        }
        window->setMessage(message, 1);
        return window->isRunning;
    };
}

} // namespace

StickCheckWindow::StickCheckWindow(QWidget *parent, const QString &root_)
    : QDialog(parent)
    , root(root_)
{
    if (!FormLoader::openForm(this, FORM, &StickCheckWindow::find_widgets, m_formLoaded))
        return;
    init_widgets();
    bindingSignal();
}

void StickCheckWindow::open(QWidget *parent, const QString &root)
{
    auto *window = new StickCheckWindow(parent, root);
    if (!window->formLoaded()) {
        delete window;
        return;
    }
    Dialogs::exec(window);
}

void StickCheckWindow::find_widgets()
{
    QStringList missing;
    comboBox_profile = FormLoader::need<QComboBox>(this, "comboBox_profile", missing);
    pushButton_check = FormLoader::need<QPushButton>(this, "pushButton_check", missing);
    pushButton_export = FormLoader::need<QPushButton>(this, "pushButton_export", missing);
    label_summary = FormLoader::need<QLabel>(this, "label_summary", missing);
    label_space = FormLoader::need<QLabel>(this, "label_space", missing);
    label_legend = FormLoader::need<QLabel>(this, "label_legend", missing);
    treeWidget_problems = FormLoader::need<QTreeWidget>(this, "treeWidget_problems", missing);
    groupBox_profile = FormLoader::need<QGroupBox>(this, "groupBox_profile", missing);
    plainTextEdit_profile
        = FormLoader::need<QPlainTextEdit>(this, "plainTextEdit_profile", missing);
    pushButton_saveProfile = FormLoader::need<QPushButton>(this, "pushButton_saveProfile", missing);
    pushButton_deleteProfile
        = FormLoader::need<QPushButton>(this, "pushButton_deleteProfile", missing);
    pushButton_importProfile
        = FormLoader::need<QPushButton>(this, "pushButton_importProfile", missing);
    pushButton_exportProfile
        = FormLoader::need<QPushButton>(this, "pushButton_exportProfile", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void StickCheckWindow::init_widgets()
{
    setWindowTitle(windowTitle() + QStringLiteral("——【") + QDir::toNativeSeparators(root)
                   + QStringLiteral("】"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    QHeaderView *header = treeWidget_problems->header();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    treeWidget_problems->setColumnWidth(0, 320);
    plainTextEdit_profile->setVisible(false);
    fillProfiles();
    showReport();
}

void StickCheckWindow::bindingSignal()
{
    connect(pushButton_check, &QPushButton::clicked, this, &StickCheckWindow::onCheck);
    connect(pushButton_export, &QPushButton::clicked, this, &StickCheckWindow::onExport);
    connect(pushButton_saveProfile, &QPushButton::clicked, this, &StickCheckWindow::onSaveProfile);
    connect(pushButton_deleteProfile, &QPushButton::clicked, this,
            &StickCheckWindow::onDeleteProfile);
    connect(pushButton_importProfile, &QPushButton::clicked, this,
            &StickCheckWindow::onImportProfile);
    connect(pushButton_exportProfile, &QPushButton::clicked, this,
            &StickCheckWindow::onExportProfile);
    connect(comboBox_profile, &QComboBox::currentIndexChanged, this, [this] { showProfile(); });
    connect(groupBox_profile, &QGroupBox::toggled, this, [this](bool on) {
        plainTextEdit_profile->setVisible(on);
        for (QPushButton *b : { pushButton_saveProfile, pushButton_deleteProfile,
                                pushButton_importProfile, pushButton_exportProfile })
            b->setVisible(on);
        // Folded, the box is its title alone and the problems get the room.
        groupBox_profile->setMaximumHeight(on ? QWIDGETSIZE_MAX
                                              : groupBox_profile->fontMetrics().height() + 12);
    });
    groupBox_profile->toggled(false);
}

void StickCheckWindow::fillProfiles(const QString &select)
{
    const QSignalBlocker block(comboBox_profile);
    comboBox_profile->clear();
    for (const CheckProfile &p : CheckProfiles::all())
        comboBox_profile->addItem(p.name);
    const int at = select.isEmpty() ? 0 : comboBox_profile->findText(select);
    comboBox_profile->setCurrentIndex(std::max(0, at));
    showProfile();
}

void StickCheckWindow::showProfile()
{
    CheckProfile profile;
    if (!CheckProfiles::find(comboBox_profile->currentText(), &profile))
        return;
    plainTextEdit_profile->setPlainText(
        QString::fromUtf8(QJsonDocument(profile.toJson()).toJson(QJsonDocument::Indented)));
    pushButton_deleteProfile->setEnabled(!CheckProfiles::isBuiltIn(profile.name));
}

bool StickCheckWindow::currentProfile(CheckProfile *profile)
{
    if (CheckProfiles::find(comboBox_profile->currentText(), profile))
        return true;
    Dialogs::warning(this, tr("设备检查"),
                     tr("找不到配置“%1”。").arg(comboBox_profile->currentText()));
    return false;
}

void StickCheckWindow::onCheck()
{
    CheckProfile profile;
    if (!currentProfile(&profile))
        return;
    ProgressWindow progress(tr("正在检查设备..."), 1, 100, this);
    progress.show();
    m_report = StickCheck::run(root, profile, progressOf(&progress));
    progress.closeWindow();
    m_checked = !m_report.cancelled && m_report.error.isEmpty();
    if (!m_report.error.isEmpty())
        Dialogs::warning(this, tr("设备检查"), tr("无法检查：%1").arg(m_report.error));
    showReport();
}

void StickCheckWindow::showReport()
{
    treeWidget_problems->clear();
    pushButton_export->setEnabled(m_checked);
    if (!m_checked) {
        label_summary->setText(m_report.cancelled ? tr("检查已中断。") : tr("尚未检查。"));
        label_space->clear();
        label_legend->clear();
        return;
    }
    label_summary->setText(m_report.problems.isEmpty()
                               ? tr("没有发现问题：%1 个文件夹、%2 个文件都符合“%3”。")
                                     .arg(m_report.folders)
                                     .arg(m_report.files)
                                     .arg(m_report.profile)
                               : tr("文件系统 %1，%2 个文件夹、%3 个文件，发现 %4 个问题。")
                                     .arg(m_report.fileSystem)
                                     .arg(m_report.folders)
                                     .arg(m_report.files)
                                     .arg(m_report.problems.size()));
    const QIcon warn = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon fixable = QIcon(QStringLiteral(":/toolbar/images/fiex.png"));
    for (const QString &rule : StickCheck::rules()) {
        const int n = m_report.count(rule);
        if (n == 0)
            continue;
        auto *group = new QTreeWidgetItem(treeWidget_problems);
        group->setText(0, tr("%1（%2）").arg(StickCheck::ruleTitle(rule)).arg(n));
        group->setIcon(0, StickCheck::isFixable(rule) ? fixable : warn);
        group->setData(0, RULE_ROLE, rule);
        for (const CheckProblem &p : std::as_const(m_report.problems)) {
            if (p.rule != rule)
                continue;
            auto *item = new QTreeWidgetItem(group);
            item->setText(0, QDir::toNativeSeparators(p.path));
            item->setToolTip(0, QDir::toNativeSeparators(p.path));
            item->setText(1, p.detail);
            item->setToolTip(1, p.detail);
        }
        if (StickCheck::isFixable(rule)) {
            auto *button = new QPushButton(tr("修复"), treeWidget_problems);
            button->setToolTip(tr("修复这一组的 %1 个问题").arg(n));
            connect(button, &QPushButton::clicked, this, [this, rule] { onFix(rule); });
            treeWidget_problems->setItemWidget(group, 2, button);
        } else {
            group->setText(2, tr("需手动处理"));
        }
        // Small groups open at once, large ones on demand.
        group->setExpanded(n <= 20);
    }
    paintSpace();
}

void StickCheckWindow::paintSpace()
{
    const SpaceUsage &s = m_report.space;
    if (s.total <= 0) {
        label_space->clear();
        label_legend->clear();
        return;
    }
    QList<QPair<QString, qint64>> parts;
    for (auto it = s.musicByFormat.cbegin(); it != s.musicByFormat.cend(); ++it)
        parts.append({ tr("%1 音乐").arg(it.key()), it.value() });
    parts.append({ tr("封面"), s.covers });
    parts.append({ tr("播放列表"), s.playlists });
    parts.append({ tr("其他"), s.other });
    const int width = std::max(200, label_space->width());
    const int height = std::max(16, label_space->minimumHeight());
    QPixmap bar(width, height);
    bar.fill(palette().color(QPalette::Base));
    QPainter painter(&bar);
    QStringList legend;
    double x = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const qint64 bytes = parts.at(i).second;
        if (bytes <= 0)
            continue;
        const QColor colour = kindColours().at(i % kindColours().size());
        const double w = double(bytes) * width / double(s.total);
        painter.fillRect(QRectF(x, 0, std::max(w, 1.0), height), colour);
        x += w;
        legend.append(QStringLiteral("<span style=\"color:%1\">■</span> %2 %3")
                          .arg(colour.name(), parts.at(i).first.toHtmlEscaped(), sizeText(bytes)));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(0, 0, width - 1, height - 1);
    painter.end();
    label_space->setPixmap(bar);
    legend.append(tr("空闲 %1，共 %2").arg(sizeText(s.free), sizeText(s.total)));
    label_legend->setText(legend.join(QStringLiteral("&nbsp;&nbsp;")));
}

void StickCheckWindow::onFix(const QString &rule)
{
    CheckProfile profile;
    if (!currentProfile(&profile))
        return;
    const int n = m_report.count(rule);
    if (n == 0)
        return;
    if (Dialogs::question(this, tr("设备检查"),
                          tr("确定要修复“%1”中的 %2 个问题吗？\n修复会改写设备上的文件。")
                              .arg(StickCheck::ruleTitle(rule))
                              .arg(n),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    FixOutcome outcome;
    {
        ProgressWindow progress(tr("正在修复..."), 1, n, this);
        progress.show();
        outcome = StickFix::apply(m_report, profile, { rule }, DataBaseCorrelation::pathSeparator(),
                                  progressOf(&progress));
        progress.closeWindow();
    }
    // The drive tree shows the playlists under their new names.
    if (auto *main = qobject_cast<MainWindow *>(parentWidget())) {
        for (const auto &moved : std::as_const(outcome.movedPlaylists))
            main->replacePlaylist(FileCorrelation::nativePath(moved.first),
                                  FileCorrelation::nativePath(moved.second));
    }
    if (!outcome.failed.isEmpty()) {
        QStringList lines;
        for (const CheckProblem &p : std::as_const(outcome.failed))
            lines.append(QDir::toNativeSeparators(p.path) + QStringLiteral("：") + p.detail);
        Dialogs::warning(this, tr("设备检查"),
                         tr("已修复 %1 个问题，%2 个未能修复：\n%3")
                             .arg(outcome.fixed.size())
                             .arg(outcome.failed.size())
                             .arg(lines.mid(0, 20).join(QLatin1Char('\n'))));
    }
    onCheck();
}

void StickCheckWindow::onExport()
{
    const QString proposed = QDir(root).filePath(tr("设备检查报告.txt"));
    const QString file
        = Dialogs::getSaveFileName(this, tr("导出检查报告"), proposed, tr("文本文件 (*.txt)"));
    if (file.isEmpty())
        return;
    if (!FileCorrelation::saveTextFile(file, StickCheck::reportText(m_report),
                                       QStringLiteral("UTF-8")))
        Dialogs::warning(this, tr("设备检查"),
                         tr("无法写入“%1”。").arg(QDir::toNativeSeparators(file)));
}

void StickCheckWindow::onSaveProfile()
{
    const QJsonDocument doc
        = QJsonDocument::fromJson(plainTextEdit_profile->toPlainText().toUtf8());
    CheckProfile profile;
    QString error;
    if (!doc.isObject() || !CheckProfile::fromJson(doc.object(), &profile, &error)) {
        Dialogs::warning(
            this, tr("设备检查"),
            tr("配置内容有误：%1").arg(error.isEmpty() ? tr("不是 JSON 对象") : error));
        return;
    }
    if (CheckProfiles::isBuiltIn(profile.name)) {
        bool ok = false;
        const QString name = Dialogs::getText(this, tr("保存配置"),
                                              tr("内置配置不能修改，请为自己的配置起个名字："),
                                              profile.name + tr("（我的）"), &ok);
        if (!ok || name.trimmed().isEmpty())
            return;
        profile.name = name.trimmed();
    }
    if (!CheckProfiles::save(profile, &error)) {
        Dialogs::warning(this, tr("设备检查"), error);
        return;
    }
    fillProfiles(profile.name);
}

void StickCheckWindow::onDeleteProfile()
{
    const QString name = comboBox_profile->currentText();
    if (CheckProfiles::isBuiltIn(name))
        return;
    if (Dialogs::question(this, tr("设备检查"), tr("确定要删除配置“%1”吗？").arg(name),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    CheckProfiles::remove(name);
    fillProfiles();
}

void StickCheckWindow::onImportProfile()
{
    const QString file
        = Dialogs::getOpenFileName(this, tr("导入配置"), QString(), tr("配置文件 (*.json)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    QList<CheckProfile> profiles;
    QString error;
    if (!f.open(QIODevice::ReadOnly)) {
        Dialogs::warning(this, tr("设备检查"),
                         tr("无法读取“%1”。").arg(QDir::toNativeSeparators(file)));
        return;
    }
    if (!CheckProfiles::importJson(f.readAll(), &profiles, &error)) {
        Dialogs::warning(this, tr("设备检查"), tr("配置文件有误：%1").arg(error));
        return;
    }
    QString last;
    for (CheckProfile p : std::as_const(profiles)) {
        if (CheckProfiles::isBuiltIn(p.name))
            p.name += tr("（导入）");
        if (CheckProfiles::save(p, &error))
            last = p.name;
    }
    fillProfiles(last);
}

void StickCheckWindow::onExportProfile()
{
    CheckProfile profile;
    if (!currentProfile(&profile))
        return;
    const QString file = Dialogs::getSaveFileName(
        this, tr("导出配置"), profile.name + QStringLiteral(".json"), tr("配置文件 (*.json)"));
    if (file.isEmpty())
        return;
    if (!FileCorrelation::saveTextFile(file,
                                       QString::fromUtf8(CheckProfiles::exportJson({ profile })),
                                       QStringLiteral("UTF-8")))
        Dialogs::warning(this, tr("设备检查"),
                         tr("无法写入“%1”。").arg(QDir::toNativeSeparators(file)));
}
