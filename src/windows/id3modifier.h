// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tagtoolcorrelation.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class PlaylistWindow;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// The batch tag tool: changes the five text fields, or the file names, of
// the music rows selected in a playlist editor in one pass. It reads and
// writes the files itself and tells its owner, through the callbacks, what
// changed; the rows themselves are only read for the value lists.
class Id3Modifier : public QDialog
{
    Q_OBJECT

public:
    // What the tool needs from the editor that opened it.
    struct Owner
    {
        std::function<QList<int>()> getSelectedMusicRows;
        std::function<QStringList(const QList<int> &rows)> getMusicsFromTable;
        std::function<QStringList(int row)> getMusicInfos;
        std::function<void(int row, const QStringList &musicInfo)> updateMusicInfos_id3;
        std::function<void(int row, const QString &filename)> updateMusicFilename;
        std::function<void()> setSaveTip;
        std::function<void(const QString &message)> showMessage;
        std::function<void()> setId3WindowIsNone;
    };

    Id3Modifier(QWidget *parent, Owner owner);
    ~Id3Modifier() override;

    // The callbacks of a playlist editor, each guarded so that a tool that
    // outlives its editor calls nothing.
    static Owner editorOwner(PlaylistWindow *editor);

    bool formLoaded() const { return m_formLoaded; }
    // The choices of the form as one set of options.
    TagToolOptions options() const;

    // The steps on the five fields of the music at `path`, with the form's
    // current choices.
    QStringList splitFilenameMusicInfo(const QStringList &fields, const QString &path) const;
    QStringList exchangeMusicInfo(const QStringList &fields) const;
    QStringList modifyMusicInfo(const QStringList &fields) const;
    QStringList convertMusicInfo(const QStringList &fields) const;
    QStringList replaceMusicInfo(const QStringList &fields) const;
    // The new file name, or empty when the file was not renamed.
    QString renameFromMusicInfo(const QString &path) const;
    bool writeInfoToMusic(const QString &path, const QStringList &fields) const;

    // Rebuilds the four value lists from the owner's selected rows.
    void refreshSelection();

public Q_SLOTS:
    void onOK();
    // Applies the choices to the selected rows; the number of files changed.
    int applyHandleMusicInfos();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    // Lets the owner forget the tool, once.
    void tellClosed();
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void readSettings();
    void writeSettings() const;
    void fillValueLists();
    void onFirstPartChanged(QComboBox *first, QComboBox *second, QComboBox *third);
    void onSecondPartChanged(QComboBox *first, QComboBox *second, QComboBox *third);
    void onExclusiveToggled(QGroupBox *box, bool checked);
    static int partOf(const QComboBox *combo);

    Owner owner;
    QList<int> rows;
    bool m_formLoaded = false;
    bool m_told = false;

    QGroupBox *groupBox_filename = nullptr;
    QComboBox *comboBox_filenameSeparator = nullptr;
    QComboBox *comboBox_firstFilename = nullptr;
    QComboBox *comboBox_secondFilename = nullptr;
    QComboBox *comboBox_thirdFilename = nullptr;
    QGroupBox *groupBox_rename = nullptr;
    QComboBox *comboBox_renameSepatator = nullptr;
    QComboBox *comboBox_firstRename = nullptr;
    QComboBox *comboBox_secondRename = nullptr;
    QComboBox *comboBox_thirdRename = nullptr;
    QGroupBox *groupBox_exchange = nullptr;
    QRadioButton *radio_title_artist = nullptr;
    QRadioButton *radio_title_album = nullptr;
    QRadioButton *radio_artist_album = nullptr;
    QGroupBox *groupBox_album = nullptr;
    QComboBox *comboBox_album = nullptr;
    QGroupBox *groupBox_artist = nullptr;
    QComboBox *comboBox_artist = nullptr;
    QCheckBox *checkBox_artist_add = nullptr;
    QGroupBox *groupBox_year = nullptr;
    QComboBox *comboBox_year = nullptr;
    QGroupBox *groupBox_gener = nullptr;
    QComboBox *comboBox_gener = nullptr;
    QGroupBox *groupBox_convert = nullptr;
    QCheckBox *checkBox_T2S = nullptr;
    QCheckBox *checkBox_S2T = nullptr;
    QComboBox *comboBox_convert = nullptr;
    QGroupBox *groupBox_replace = nullptr;
    QCheckBox *checkBox_replaceTitle = nullptr;
    QCheckBox *checkBox_replaceArtist = nullptr;
    QCheckBox *checkBox_replaceAlbum = nullptr;
    QLineEdit *lineEdit_Find = nullptr;
    QLineEdit *lineEdit_replace = nullptr;
    QCheckBox *checkBox_Regular = nullptr;
};
