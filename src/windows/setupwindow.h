// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "otherconstant.h"

#include <QDialog>

#include <functional>

class MainWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// The type choice for a folder added to the settings window's paths table:
// excluded path, favourite path or (for a drive root) favourite volume label.
class selectType : public QDialog
{
    Q_OBJECT

public:
    selectType(QWidget *parent, const QString &folder);
    bool formLoaded() const { return m_formLoaded; }

    // Whether a folder is the root of a drive (a letter drive or a mount point).
    static bool isDriveRoot(const QString &folder);

    bool isOK = false;
    int resultType = 0;

Q_SIGNALS:
    // The confirmed type. The dialog deletes itself when it closes, inside
    // exec(), so its opener takes the answer from here, not from the fields.
    void typeChosen(int type);

public Q_SLOTS:
    void onOK();

private:
    void find_widgets();
    void init_widgets(const QString &folder);
    void bindingSignal();

    QRadioButton *radioButton_exclude = nullptr;
    QRadioButton *radioButton_likePath = nullptr;
    QRadioButton *radioButton_LikeDisk = nullptr;
    QLabel *label_text = nullptr;
    bool m_formLoaded = false;
};

// The settings window: every user-level setting on one form, written back
// when the user confirms. Its paths table edits the excluded paths, the
// favourite paths and the favourite volume labels at once.
class SetupWindow : public QDialog
{
    Q_OBJECT

public:
    using AutoListFunc = std::function<void(bool)>;

    // Row types of the paths table.
    static constexpr int INT_TYPE_EXCLUDE = 0;
    static constexpr int INT_TYPE_LIKE_PATH = 1;
    static constexpr int INT_TYPE_LIKE_NAME = 2;
    inline static const QString STR_NEW_ITEM_TEXT = QStringLiteral("添加新项");
    inline static const QStringList STRS_COMBOBOX_ITEM_TEXT
        = { QStringLiteral("播放音乐"), QStringLiteral("内嵌图片管理"),
            QStringLiteral("内嵌歌词管理"), QStringLiteral("ID3信息工具") };
    inline static const QStringList STRS_COMBOBOX_ITEM_ICONS
        = { QStringLiteral("play.png"), QStringLiteral("cover.ico"), QStringLiteral("lyrics.png"),
            QStringLiteral("ID3.png") };
    inline static const QString &STR_MUSIC_FILENAME_SEPARATORS
        = OtherConstant::STR_MUSIC_FILENAME_SEPARATORS;

    SetupWindow(MainWindow *master, AutoListFunc callback, QWidget *parent = nullptr);
    // The main window's command: runs the window modally.
    static void open(MainWindow *master);
    // Passes the confirmed "AutoList" switch to every open playlist editor.
    static void tellEditors(MainWindow *master, bool autoList);

    bool formLoaded() const { return m_formLoaded; }
    bool isOK = false;

    // The name, icon and setting key of a row type.
    static QString typeName(int type);
    static QString typeIcon(int type);
    static const char *typeKey(int type);

    QTableWidget *pathsTable() const { return tableWidget_paths; }
    // Browse and delete of a table row, as its operation panel does.
    void browseRow(int row);
    void deleteRow(int row);

public Q_SLOTS:
    void onOK();

private:
    void find_widgets();
    void init_widgets();
    void fillPathsTable();
    void setRow(int row, const QString &text, int type);
    void appendNewItemRow();
    void addOperationPanel(int row);
    int rowOfPanel(QObject *panelChild) const;
    int rowType(int row) const;
    QString collect(int type) const;

    MainWindow *m_master = nullptr;
    AutoListFunc m_callback;

    QComboBox *comboBox_type = nullptr;
    QComboBox *comboBox_code = nullptr;
    QComboBox *comboBox_separator = nullptr;
    QComboBox *comboBox_pathSeparator = nullptr;
    QSpinBox *spinBox_removable = nullptr;
    QSpinBox *spinBox_cdrom = nullptr;
    QSpinBox *spinBox_hardDisk = nullptr;
    QSpinBox *spinBox_network = nullptr;
    QSpinBox *spinBox_folder = nullptr;
    QSpinBox *spinBox_LikePath = nullptr;
    QSpinBox *spinBox_LikeDisk = nullptr;
    QSpinBox *spinBox_index = nullptr;
    QCheckBox *checkBox_fill = nullptr;
    QSpinBox *spinBox_IndexLength = nullptr;
    QCheckBox *checkBox_showHidden = nullptr;
    QCheckBox *checkBox_showContent = nullptr;
    QCheckBox *checkBox_showTemplate = nullptr;
    QCheckBox *checkBox_welcome = nullptr;
    QCheckBox *checkBox_autoUpdate = nullptr;
    QCheckBox *checkBox_autoReadInfo = nullptr;
    QRadioButton *radioButton_select1 = nullptr;
    QRadioButton *radioButton_select2 = nullptr;
    QComboBox *comboBox_action = nullptr;
    QTableWidget *tableWidget_paths = nullptr;
    bool m_formLoaded = false;
};
