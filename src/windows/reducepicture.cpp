// SPDX-License-Identifier: GPL-3.0-or-later
#include "reducepicture.h"

#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "formloader.h"
#include "musicinfo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>
#include <memory>

namespace {
const QString FORM = QStringLiteral("reducePicture.ui");
constexpr int INT_MAX_PIXELS = 65535;
constexpr double FLOAT_START_PERCENT = 90.0;

// Halves to the even number (the default rounding mode of nearbyint).
int roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}
} // namespace

ReducePicture::ReducePicture(QWidget *parent, const MusicPicture &picture_)
    : QDialog(parent)
    , picture(picture_)
    , width(int(picture_.width))
    , height(int(picture_.height))
{
    // A picture whose data did not decode has no size; it keeps ratio 1.
    ratio = height > 0 ? double(width) / double(height) : 1.0;
    m_preview = picture;
    // Owned by its opener, which reads the result after the modal run.
    if (!FormLoader::openForm(this, FORM, &ReducePicture::find_widgets, m_formLoaded,
                              FormLoader::OnClose::Keep))
        return;
    init_widgets();
    bindingSignal();
    updatePreview();
}

std::optional<MusicPicture> ReducePicture::reduce(QWidget *parent, const MusicPicture &picture)
{
    // Owned here rather than deleted on close, so the result can still be
    // read after the modal run.
    auto dialog = std::make_unique<ReducePicture>(parent, picture);
    if (!dialog->formLoaded())
        return std::nullopt;
    Dialogs::exec(dialog.get());
    if (!dialog->isOK)
        return std::nullopt;
    return dialog->reducedPicture;
}

void ReducePicture::find_widgets()
{
    QStringList missing;
    label_size = FormLoader::need<QLabel>(this, "label_size", missing);
    label_volume = FormLoader::need<QLabel>(this, "label_volume", missing);
    buttonGroup = FormLoader::need<QButtonGroup>(this, "buttonGroup", missing);
    radioButton_pixel = FormLoader::need<QRadioButton>(this, "radioButton_pixel", missing);
    radioButton_ratio = FormLoader::need<QRadioButton>(this, "radioButton_ratio", missing);
    spinBox_pixelWidth = FormLoader::need<QSpinBox>(this, "spinBox_pixelWidth", missing);
    spinBox_pixelHeight = FormLoader::need<QSpinBox>(this, "spinBox_pixelHeight", missing);
    spinBox_ratioWidth = FormLoader::need<QDoubleSpinBox>(this, "spinBox_ratioWidth", missing);
    spinBox_ratioHeight = FormLoader::need<QDoubleSpinBox>(this, "spinBox_ratioHeight", missing);
    checkBox_lock = FormLoader::need<QCheckBox>(this, "checkBox_lock", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void ReducePicture::init_widgets()
{
    setWindowTitle(tr("缩小图片"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    label_size->setText(QStringLiteral("%1x%2").arg(width).arg(height));
    for (QSpinBox *s : { spinBox_pixelWidth, spinBox_pixelHeight })
        s->setRange(1, INT_MAX_PIXELS);
    spinBox_pixelWidth->setValue(width);
    spinBox_pixelHeight->setValue(height);
    for (QDoubleSpinBox *s : { spinBox_ratioWidth, spinBox_ratioHeight }) {
        s->setDecimals(1);
        s->setRange(0.1, 100.0);
        s->setValue(FLOAT_START_PERCENT);
    }
    const bool pixel = DataBaseCorrelation::getSetting(Setting::ReduceMode) == 0;
    (pixel ? radioButton_pixel : radioButton_ratio)->setChecked(true);
}

void ReducePicture::bindingSignal()
{
    connect(spinBox_pixelWidth, &QSpinBox::valueChanged, this, &ReducePicture::onPixelWidthChanged);
    connect(spinBox_pixelHeight, &QSpinBox::valueChanged, this,
            &ReducePicture::onPixelHeightChanged);
    connect(spinBox_ratioWidth, &QDoubleSpinBox::valueChanged, this,
            [this] { onRatioChanged(spinBox_ratioWidth, spinBox_ratioHeight); });
    connect(spinBox_ratioHeight, &QDoubleSpinBox::valueChanged, this,
            [this] { onRatioChanged(spinBox_ratioHeight, spinBox_ratioWidth); });
    connect(radioButton_pixel, &QRadioButton::toggled, this, [this] { updatePreview(); });
    connect(checkBox_lock, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            onPixelWidthChanged(spinBox_pixelWidth->value());
        else
            updatePreview();
    });
}

QSize ReducePicture::targetSize() const
{
    if (!m_formLoaded)
        return QSize(width, height);
    if (radioButton_pixel->isChecked())
        return QSize(spinBox_pixelWidth->value(), spinBox_pixelHeight->value());
    return QSize(roundHalfEven(width * spinBox_ratioWidth->value() / 100.0),
                 roundHalfEven(height * spinBox_ratioHeight->value() / 100.0));
}

void ReducePicture::updatePreview()
{
    const QSize target = targetSize();
    m_preview = musicInfo::reducePicture(picture, target.width(), target.height());
    label_volume->setText(QStringLiteral("%1x%2\t\t%3")
                              .arg(target.width())
                              .arg(target.height())
                              .arg(FileCorrelation::autoFileSize(m_preview.data.size())));
}

void ReducePicture::onPixelWidthChanged(int value)
{
    {
        const QSignalBlocker block(radioButton_pixel);
        radioButton_pixel->setChecked(true);
    }
    if (checkBox_lock->isChecked() && ratio > 0) {
        const QSignalBlocker block(spinBox_pixelHeight);
        spinBox_pixelHeight->setValue(int(value / ratio));
    }
    updatePreview();
}

void ReducePicture::onPixelHeightChanged(int value)
{
    {
        const QSignalBlocker block(radioButton_pixel);
        radioButton_pixel->setChecked(true);
    }
    if (checkBox_lock->isChecked()) {
        const QSignalBlocker block(spinBox_pixelWidth);
        spinBox_pixelWidth->setValue(int(value * ratio));
    }
    updatePreview();
}

void ReducePicture::onRatioChanged(QDoubleSpinBox *changed, QDoubleSpinBox *other)
{
    {
        const QSignalBlocker block(radioButton_ratio);
        radioButton_ratio->setChecked(true);
    }
    if (checkBox_lock->isChecked()) {
        const QSignalBlocker block(other);
        other->setValue(changed->value());
    }
    updatePreview();
}

void ReducePicture::reduceOK()
{
    if (m_formLoaded) {
        updatePreview();
        reducedPicture = m_preview;
        isOK = true;
    }
    accept();
}
