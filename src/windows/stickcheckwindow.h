// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "checkprofile.h"
#include "stickcheck.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The device check window: checks a drive or folder against the player
// profile chosen, shows the problems grouped by rule with their counts, the
// drive's space by kind, and mends a group on request (each fix confirmed
// first). Profiles are edited as JSON in the window, and shared as files.
class StickCheckWindow : public QDialog
{
    Q_OBJECT

public:
    StickCheckWindow(QWidget *parent, const QString &root);
    bool formLoaded() const { return m_formLoaded; }

    // Opens the window on a drive or folder (modal; destroyed on close).
    static void open(QWidget *parent, const QString &root);

    const CheckReport &report() const { return m_report; }
    QTreeWidget *problemsView() const { return treeWidget_problems; }
    QString root;

public Q_SLOTS:
    void onCheck();
    // Fixes every problem of one rule, after asking.
    void onFix(const QString &rule);
    void onExport();
    void onSaveProfile();
    void onDeleteProfile();
    void onImportProfile();
    void onExportProfile();

private:
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void fillProfiles(const QString &select = QString());
    void showProfile();
    void showReport();
    void paintSpace();
    bool currentProfile(CheckProfile *profile);

    CheckReport m_report;
    bool m_checked = false;
    bool m_formLoaded = false;
    QComboBox *comboBox_profile = nullptr;
    QPushButton *pushButton_check = nullptr;
    QPushButton *pushButton_export = nullptr;
    QLabel *label_summary = nullptr;
    QLabel *label_space = nullptr;
    QLabel *label_legend = nullptr;
    QTreeWidget *treeWidget_problems = nullptr;
    QGroupBox *groupBox_profile = nullptr;
    QPlainTextEdit *plainTextEdit_profile = nullptr;
    QPushButton *pushButton_saveProfile = nullptr;
    QPushButton *pushButton_deleteProfile = nullptr;
    QPushButton *pushButton_importProfile = nullptr;
    QPushButton *pushButton_exportProfile = nullptr;
};
