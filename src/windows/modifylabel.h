// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
struct LabelFailure;
struct VolumeFacts;
class QTreeWidgetItem;

// The volume label dialog: the new label of a drive and the encoding its
// bytes are written in (many players read labels as UTF-8, Windows shows
// them in its code page). Confirming hands both to the opener's callback;
// the dialog itself writes nothing.
class ModifyLabel : public QDialog
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QString &label, const QString &encoding)>;
    using ShowMessage = std::function<void(const QString &message)>;

    ModifyLabel(QWidget *mainWindow, const QString &root, Callback callback);
    bool formLoaded() const { return m_formLoaded; }

    // The main window's label callback: writes the label of the drive at
    // `root`, reports success through `showMessage` (the status bar) and a
    // failure in a warning box. The disk the system runs from is only
    // relabelled after the user confirmed it. True when the label was written.
    static bool applyLabel(QWidget *parent, const QString &root, const QString &label,
                           const QString &encoding, const ShowMessage &showMessage);
    // The volume label command on a tree item: only removable drives and
    // fixed disks are labelled. Opens the dialog, waits for it, and on
    // success shows the new label in the item's text.
    static void modifyDiskLabel(QWidget *mainWindow, QTreeWidgetItem *item,
                                const ShowMessage &showMessage);

    // The warning's text after "卷标修改失败！": why, and what to do on Linux.
    static QString failureAdvice(const LabelFailure &failure, const VolumeFacts &facts,
                                 const QString &label, const QString &encoding);

public Q_SLOTS:
    void onOK();

private:
    void find_widgets();
    void init_widgets();

    QWidget *mainWindow = nullptr;
    QString root;
    Callback callback;
    QLineEdit *lineEdit_label = nullptr;
    QComboBox *comboBox_code = nullptr;
    QLabel *label_note = nullptr;
    bool m_formLoaded = false;
};
