// SPDX-License-Identifier: GPL-3.0-or-later
// The picture reduction dialog: the lock arithmetic, the percent targets
// and their rounding, the live preview and what the caller gets back.
#include "databasecorrelation.h"
#include "dialogs.h"
#include "filecorrelation.h"
#include "musicinfo.h"
#include "reducepicture.h"
#include "testenv.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {
MusicPicture jpegPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A gradient, so that the encoded size depends on the pixel size.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x ^ y) & 0xff));
    QByteArray data;
    QBuffer b(&data);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG", 90);
    return musicInfo::bytes_to_Picture(data, 3, QStringLiteral("jpg"));
}
} // namespace

class TestReducePicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 600 x 400 with the lock on.
    void lockKeepsProportions_data()
    {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("value");
        QTest::addColumn<QSize>("target");
        QTest::newRow("width 300")
            << QStringLiteral("spinBox_pixelWidth") << 300 << QSize(300, 200);
        QTest::newRow("height 100")
            << QStringLiteral("spinBox_pixelHeight") << 100 << QSize(150, 100);
        QTest::newRow("width 301 truncates")
            << QStringLiteral("spinBox_pixelWidth") << 301 << QSize(301, 200);
        QTest::newRow("height 3 truncates")
            << QStringLiteral("spinBox_pixelHeight") << 3 << QSize(4, 3);
    }
    void lockKeepsProportions()
    {
        QFETCH(QString, spin);
        QFETCH(int, value);
        QFETCH(QSize, target);
        TestEnv env;
        DataBaseCorrelation::createTables();
        ReducePicture dialog(nullptr, jpegPicture(600, 400));
        QVERIFY(dialog.formLoaded());
        QCOMPARE(dialog.label_size->text(), QStringLiteral("600x400"));
        dialog.checkBox_lock->setChecked(true);
        dialog.findChild<QSpinBox *>(spin)->setValue(value);
        QCOMPARE(dialog.targetSize(), target);
        QCOMPARE(QSize(dialog.spinBox_pixelWidth->value(), dialog.spinBox_pixelHeight->value()),
                 target);
        QVERIFY(dialog.radioButton_pixel->isChecked());
        const MusicPicture &p = dialog.previewPicture();
        QVERIFY(int(p.width) <= target.width() && int(p.height) <= target.height());
    }

    void checkingTheLockRecomputesTheHeight()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::ReduceMode, 1);
        ReducePicture dialog(nullptr, jpegPicture(600, 400));
        QVERIFY(dialog.radioButton_ratio->isChecked());
        dialog.spinBox_pixelWidth->setValue(450); // unlocked: height stays
        QCOMPARE(dialog.spinBox_pixelHeight->value(), 400);
        dialog.radioButton_ratio->setChecked(true);
        dialog.checkBox_lock->setChecked(true);
        QCOMPARE(dialog.spinBox_pixelHeight->value(), 300);
        QVERIFY(dialog.radioButton_pixel->isChecked());
        QCOMPARE(dialog.targetSize(), QSize(450, 300));
        // A percentage selects percent mode again; locked, both follow.
        dialog.spinBox_ratioHeight->setValue(80.0);
        QVERIFY(dialog.radioButton_ratio->isChecked());
        QCOMPARE(dialog.spinBox_ratioWidth->value(), 80.0);
        QCOMPARE(dialog.targetSize(), QSize(480, 320));
    }

    // Percent targets: the opening size times the percentage, halves to even.
    void percentTargets_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("widthPercent");
        QTest::addColumn<double>("heightPercent");
        QTest::addColumn<QSize>("target");
        QTest::newRow("90 % of 1000x500") << QSize(1000, 500) << 90.0 << 90.0 << QSize(900, 450);
        QTest::newRow("halves to even") << QSize(5, 7) << 50.0 << 50.0 << QSize(2, 4);
        QTest::newRow("each way its own") << QSize(1000, 500) << 50.0 << 10.0 << QSize(500, 50);
    }
    void percentTargets()
    {
        QFETCH(QSize, size);
        QFETCH(double, widthPercent);
        QFETCH(double, heightPercent);
        QFETCH(QSize, target);
        TestEnv env;
        DataBaseCorrelation::createTables();
        ReducePicture dialog(nullptr, jpegPicture(size.width(), size.height()));
        QVERIFY(dialog.radioButton_pixel->isChecked()); // ReduceMode 0
        dialog.radioButton_ratio->setChecked(true);
        dialog.spinBox_ratioWidth->setValue(widthPercent);
        dialog.spinBox_ratioHeight->setValue(heightPercent);
        QCOMPARE(dialog.targetSize(), target);
    }

    void previewFollowsTheValues()
    {
        TestEnv env;
        DataBaseCorrelation::createTables();
        DataBaseCorrelation::setSetting(Setting::ReduceMode, 1);
        const MusicPicture original = jpegPicture(1000, 500);
        ReducePicture dialog(nullptr, original);
        QCOMPARE(dialog.spinBox_ratioWidth->value(), 90.0);
        QCOMPARE(dialog.spinBox_ratioHeight->value(), 90.0);
        const MusicPicture reduced = dialog.previewPicture();
        QCOMPARE(QSize(int(reduced.width), int(reduced.height)), QSize(900, 450));
        QVERIFY(reduced.data.size() < original.data.size());
        QCOMPARE(dialog.label_volume->text(),
                 QStringLiteral("900x450\t\t")
                     + FileCorrelation::autoFileSize(reduced.data.size()));
        // Locked percentages move together; back at 100 % the full picture.
        dialog.checkBox_lock->setChecked(true);
        dialog.spinBox_ratioWidth->setValue(100.0);
        QCOMPARE(dialog.spinBox_ratioHeight->value(), 100.0);
        QCOMPARE(dialog.previewPicture(), original);
        QCOMPARE(dialog.label_volume->text(),
                 QStringLiteral("1000x500\t\t")
                     + FileCorrelation::autoFileSize(original.data.size()));
        QCOMPARE(dialog.picture, original);
    }

    void callerGetsTheConfirmedPicture_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void callerGetsTheConfirmedPicture()
    {
        QFETCH(bool, confirm);
        TestEnv env;
        DataBaseCorrelation::createTables();
        const MusicPicture original = jpegPicture(600, 400);
        Dialogs::handleNextDialog([confirm](QDialog *d) {
            auto *r = qobject_cast<ReducePicture *>(d);
            r->spinBox_pixelWidth->setValue(60);
            r->spinBox_pixelHeight->setValue(60);
            if (confirm)
                r->reduceOK();
            return confirm ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        const auto result = ReducePicture::reduce(nullptr, original);
        QCOMPARE(result.has_value(), confirm);
        if (confirm) {
            QCOMPARE(QSize(int(result->width), int(result->height)), QSize(60, 40));
            QCOMPARE(result->mime, QStringLiteral("image/jpeg"));
            QCOMPARE(result->type, 3);
            QCOMPARE(musicInfo::picture_to_image(*result).size(), QSize(60, 40));
        }
    }
};

QTEST_MAIN(TestReducePicture)
#include "tst_reducepicture.moc"
