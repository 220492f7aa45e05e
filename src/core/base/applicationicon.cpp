// SPDX-License-Identifier: GPL-3.0-or-later
#include "applicationicon.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>

QString ApplicationIcon::getIcon_fromPath(const QString &path)
{
    QImage image;
    if (!image.load(path)) {
        qWarning().noquote() << "cannot load picture" << path;
        return QString();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QString();
    return QString::fromLatin1(png.toBase64());
}
