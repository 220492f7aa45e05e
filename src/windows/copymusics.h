// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "copycorrelation.h"

#include <QDialog>
#include <QList>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The copy window: the musics of one playlist in a table with tick boxes,
// copied to a target folder either all into it or keeping their folder
// layout relative to the playlist. Each music's tick is kept in its record,
// so showing another order keeps the marks.
class CopyMusics : public QDialog
{
    Q_OBJECT

public:
    using Callback = std::function<void(int copied)>;

    static constexpr int INT_MAX_SHOW_PROGRESS_WINDOW = 8;
    static constexpr qint64 INT_MAX_TOTAL_FILE_SIZE = 104857600;
    inline static const QString STR_GROUPBOX_TITLE = QStringLiteral("歌单音乐列表");

    CopyMusics(QWidget *parent, const QString &path, Callback callback = Callback());
    bool formLoaded() const { return m_formLoaded; }

    // Order 0: playlist position, 1: file name, 2: folder.
    void showOrder(int order);
    // Mode 0: tick all, 1: none, 2: invert, 3: tick selected, 4: untick selected.
    void setTicks(int mode);
    // Flips the tick of a table row, as a click on its first cell does.
    void toggleRow(int row);

    QTableWidget *table() const { return tableWidget_musics; }
    QString groupTitle() const;

    QString path;
    QList<CopyCorrelation::Music> musics;
    bool isOK = false;

public Q_SLOTS:
    void onStart();
    void onBrowse();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void fillTable(const QList<int> &order);
    void updateTitle();
    int recordOf(int row) const;

    Callback callback;
    QList<qint64> sizes; // per record; a missing music counts 0 bytes
    QLineEdit *lineEdit_path = nullptr;
    QPushButton *pushButton_browse = nullptr;
    QRadioButton *radioButton_keep = nullptr;
    QRadioButton *radioButton_unification = nullptr;
    QTableWidget *tableWidget_musics = nullptr;
    QGroupBox *groupBox_music = nullptr;
    QPushButton *pushButton_playlist = nullptr;
    QPushButton *pushButton_filename = nullptr;
    QPushButton *pushButton_directory = nullptr;
    QPushButton *pushButton_all = nullptr;
    QPushButton *pushButton_none = nullptr;
    QPushButton *pushButton_reverse = nullptr;
    QPushButton *pushButton_selected = nullptr;
    QPushButton *pushButton_cancel = nullptr;
    QPushButton *pushButton_start = nullptr;
    QString m_formTitle;
    bool m_formLoaded = false;
};
