// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class MainWindow;
class QComboBox;
class QLabel;
class QLineEdit;

// The rename and format conversion dialog of a playlist on the drive tree.
// Mode 0 renames the file (the format stays), mode 1 writes the playlist's
// entries in another format beside it. A target name that exists, an
// unusable name or a missing template keep the dialog open; otherwise the
// result goes to the main window's status bar and the tree.
class PlaylistRename : public QDialog
{
    Q_OBJECT

public:
    inline static const QStringList STRS_FORMATS
        = { QStringLiteral("m3u"), QStringLiteral("wpl"), QStringLiteral("pls"),
            QStringLiteral("m3u8") };

    PlaylistRename(MainWindow *mainWindow, const QString &path, int mode);
    bool formLoaded() const { return m_formLoaded; }
    // The file the confirmed run wrote or renamed to; empty before.
    QString newPath() const { return m_newPath; }
    bool succeeded() const { return m_succeeded; }

    MainWindow *mainWindow = nullptr;
    QString path;
    int mode = 0;
    // Set once the user confirmed and the dialog ran (whatever the outcome).
    bool isOk = false;

public Q_SLOTS:
    void onOK();

private:
    void find_widgets();
    void init_widgets();
    QString modeText() const;
    void finish(bool success);

    QLabel *label_oldName = nullptr;
    QLineEdit *lineEdit_newName = nullptr;
    QComboBox *comboBox_extension = nullptr;
    bool m_formLoaded = false;
    bool m_succeeded = false;
    QString m_newPath;
};
