// SPDX-License-Identifier: GPL-3.0-or-later
// The picture operations of musicInfo that hand out QImage, for the desktop
// program (Qt Gui).
#include "musicinfo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

QImage musicInfo::picture_to_image(const MusicPicture &picture)
{
    return bytes_to_image(picture.data);
}

QImage musicInfo::bytes_to_image(const QByteArray &data)
{
    return data.isEmpty() ? QImage() : QImage::fromData(data);
}

bool musicInfo::setClipboardPicture(const MusicPicture &picture)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const QImage image = picture_to_image(picture);
    if (!app || image.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(image.convertToFormat(QImage::Format_RGBA8888));
    return true;
}
