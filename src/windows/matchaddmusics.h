// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "matchcorrelation.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class PlaylistWindow;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The filter-and-add window: picks musics by location, extension, file
// name, tags, dates, play length and size. Mode 0 adds the matching musics
// of a folder (tree), mode 1 gives the editor's rows to remove, mode 2 the
// rows to select. Each mode keeps its own last criteria in the settings.
// Run modally; afterwards `isOK` tells whether it was confirmed and
// `musics` holds the kept paths. The matching itself is MatchCorrelation's.
class MatchAddMusics : public QDialog
{
    Q_OBJECT

public:
    static constexpr int INT_FIXED_HEIGHT = 400;
    // From this many candidates on, the run shows a progress window.
    static constexpr int INT_MIN_MUSICS_SHOW_PROGRESS = 100;

    MatchAddMusics(PlaylistWindow *parent, int mode, const QString &path);

    bool formLoaded() const { return m_formLoaded; }
    // The criteria as the form holds them now.
    MusicMatchCriteria criteria() const;
    // True while an input was changed since opening.
    bool isChanged() const { return m_changed; }

    int mode = 0;
    QString path;
    bool isOK = false;
    QStringList musics;

    // The form's widgets.
    QCheckBox *checkBox_path = nullptr;
    QComboBox *comboBox_path = nullptr;
    QCheckBox *checkBox_extension = nullptr;
    QComboBox *comboBox_extension = nullptr;
    QCheckBox *checkBox_filename = nullptr;
    QLineEdit *lineEdit_filename = nullptr;
    QCheckBox *checkBox_title = nullptr;
    QLineEdit *lineEdit_title = nullptr;
    QCheckBox *checkBox_artist = nullptr;
    QLineEdit *lineEdit_artist = nullptr;
    QCheckBox *checkBox_album = nullptr;
    QLineEdit *lineEdit_album = nullptr;
    QCheckBox *checkBox_gener = nullptr;
    QLineEdit *lineEdit_gener = nullptr;
    QCheckBox *checkBox_year = nullptr;
    QComboBox *comboBox_year = nullptr;
    QLineEdit *lineEdit_year = nullptr;
    QCheckBox *checkBox_cdate = nullptr;
    QDateTimeEdit *dateTimeEdit_create = nullptr;
    QComboBox *comboBox_cdate = nullptr;
    QCheckBox *checkBox_mdate = nullptr;
    QDateTimeEdit *dateTimeEdit_modify = nullptr;
    QComboBox *comboBox_mdate = nullptr;
    QCheckBox *checkBox_length = nullptr;
    QComboBox *comboBox_length = nullptr;
    QSpinBox *spinBox_length = nullptr;
    QCheckBox *checkBox_size = nullptr;
    QComboBox *comboBox_size = nullptr;
    QDoubleSpinBox *spinBox_size = nullptr;
    QComboBox *comboBox_unit = nullptr;
    QCheckBox *checkBox_regular = nullptr;
    QCheckBox *checkBox_case = nullptr;
    QFrame *frame_path = nullptr;
    QLineEdit *lineEdit_path = nullptr;
    QToolButton *toolButton_path = nullptr;
    QCheckBox *checkBox_sub = nullptr;
    QPushButton *pushButton_Ok = nullptr;

public Q_SLOTS:
    void onOK();
    void onBrowsePath();
    void setMusicPathState();
    void setFilenameState();
    void setExtensionState();
    void setTitleState();
    void setArtistState();
    void setAlbumState();
    void setGenerState();
    void setYearState();
    void setCreateTimeState();
    void setModifyTimeState();
    void setLengthState();
    void setSizeState();

    // The checks before a search; false after warning about the first
    // problem.
    bool checkInputs();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void readSettings();
    void writeSettings() const;
    QString modeKey() const;
    QCheckBox *criterionBox(int criterion) const;
    QList<QWidget *> criterionInputs(int criterion) const;
    void updateOpacity(int criterion);
    // Ticks the criterion when its text is not empty, else unticks it.
    void setStateByText(int criterion, const QString &text);
    void tick(int criterion);
    bool confirmCancel();
    QStringList candidateMusics() const;

    QPointer<PlaylistWindow> m_editor;
    bool m_formLoaded = false;
    bool m_changed = false;
    bool m_loading = false;
    bool m_cancelConfirmed = false;
};
