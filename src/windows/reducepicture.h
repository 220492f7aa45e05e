// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicpicture.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// Shrinks one picture, by pixel size or by percentage, with a live preview
// of the resulting size. The picture handed in is never changed; the reduced
// copy is kept for the caller once the user confirms.
class ReducePicture : public QDialog
{
    Q_OBJECT

public:
    ReducePicture(QWidget *parent, const MusicPicture &picture);

    // Runs the dialog modally; the reduced picture when the user confirmed.
    static std::optional<MusicPicture> reduce(QWidget *parent, const MusicPicture &picture);

    bool formLoaded() const { return m_formLoaded; }
    // The target size for the current mode and values.
    QSize targetSize() const;
    // The picture as the current values would reduce it (the preview's).
    const MusicPicture &previewPicture() const { return m_preview; }

    MusicPicture picture;
    double ratio = 1.0; // width / height at opening
    int width = 0;
    int height = 0;
    bool isOK = false;
    // The confirmed result.
    MusicPicture reducedPicture;

    QLabel *label_size = nullptr;
    QLabel *label_volume = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QRadioButton *radioButton_pixel = nullptr;
    QRadioButton *radioButton_ratio = nullptr;
    QSpinBox *spinBox_pixelWidth = nullptr;
    QSpinBox *spinBox_pixelHeight = nullptr;
    QDoubleSpinBox *spinBox_ratioWidth = nullptr;
    QDoubleSpinBox *spinBox_ratioHeight = nullptr;
    QCheckBox *checkBox_lock = nullptr;

public Q_SLOTS:
    void reduceOK();

private:
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void updatePreview();
    void onPixelWidthChanged(int value);
    void onPixelHeightChanged(int value);
    void onRatioChanged(QDoubleSpinBox *changed, QDoubleSpinBox *other);

    MusicPicture m_preview;
    bool m_formLoaded = false;
};
