// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "musicpicture.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QGraphicsPixmapItem;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class WrenLabel;

// The cover picture manager: the pictures embedded in one music file, five
// kinds side by side (file icon, front cover, back cover, disc, artist),
// with the file's five text fields. Changes stay in memory until saved; a
// save writes fields and pictures together and reloads what the file holds.
// Its notices go to the console (it has no status line) and are kept in
// `messages`.
class MusicImageManager : public QDialog
{
    Q_OBJECT

public:
    inline static const QList<int> INTS_PICTURE_TYPE = { 1, 3, 4, 6, 8 };
    inline static const QStringList STRS_PICTURE_TYPE_TEXT
        = { QStringLiteral("图标"), QStringLiteral("封面"), QStringLiteral("封底"),
            QStringLiteral("唱片"), QStringLiteral("艺术家") };
    inline static const QStringList STRS_PICTURE_SUFFIX
        = { QStringLiteral("icon"), QStringLiteral("cover"), QStringLiteral("back"),
            QStringLiteral("disc"), QStringLiteral("artist") };
    inline static const QStringList STRS_PICTURE_EXTENSIONS
        = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp") };
    inline static const QStringList STRS_EXPORT_EXTENSIONS
        = { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("webp"),
            QStringLiteral("bmp") };

    MusicImageManager(QWidget *owner, const QString &path);

    // Runs the manager modally on one music file; true when the user saved
    // at least once (the opener then refreshes the row's icon).
    static bool openManager(QWidget *owner, const QString &path);

    bool formLoaded() const { return m_formLoaded; }

    QString path;
    MusicPictureList pictures;
    bool modified = false;
    bool isOK = false;
    QStringList messages;

    // The operations of the buttons, each for one picture type.
    void deletePicture(int type);
    void reducePicture(int type);
    void replacePicture(int type);
    void copyPicture(int type);
    void pastePicture(int type);
    void exportPicture(int type);
    // Opens service `index` of the search menu for "title artist".
    void searchPicture(int index);
    QMenu *searchMenu() const { return m_searchMenu; }
    // What the graphics view of position 0-4 shows (placeholder included).
    QPixmap shownPixmap(int position) const;

public Q_SLOTS:
    void reloadMusicPictures();
    void saveMusicPictures();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find_widgets();
    void init_widgets();
    void bindingSignal();
    void reloadInfo();
    void showPicture(int position);
    void showAllPictures();
    void scalePicture(int position);
    void showMessage(const QString &message);
    void markModified();
    bool confirmClose();
    static int positionOf(int type);
    static QString kbText(qint64 bytes);

    struct Kind
    {
        QGraphicsView *view = nullptr;
        QGraphicsPixmapItem *item = nullptr;
        QLabel *labelSize = nullptr;
        QLabel *labelImageSize = nullptr; // none for the icon
        QToolButton *buttons[6] = {}; // delete reduce replace copy paste export
    };
    Kind kinds[5];

    WrenLabel *label_path = nullptr;
    WrenLabel *label_filename = nullptr;
    QLabel *label_type = nullptr;
    QLabel *label_size = nullptr;
    QLabel *label_count = nullptr;
    QLabel *label_imageSize = nullptr;
    QLineEdit *lineEdit_title = nullptr;
    QLineEdit *lineEdit_artist = nullptr;
    QLineEdit *lineEdit_album = nullptr;
    QLineEdit *lineEdit_year = nullptr;
    QLineEdit *lineEdit_gener = nullptr;
    QToolButton *toolButton_search = nullptr;
    QPushButton *pushButton_reload = nullptr;
    QPushButton *pushButton_save = nullptr;
    QMenu *m_searchMenu = nullptr;
    bool m_formLoaded = false;
    bool m_closeConfirmed = false;
};
