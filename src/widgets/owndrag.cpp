// SPDX-License-Identifier: GPL-3.0-or-later
#include "owndrag.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>

namespace {

QByteArray markOf(const QAbstractItemView *view)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':'
        + QByteArray::number(quintptr(view));
}

} // namespace

namespace OwnDrag {

QMimeData *mimeData(const QAbstractItemView *view, const QModelIndexList &indexes,
                    const QString &format)
{
    auto *mime = new QMimeData;
    if (!indexes.isEmpty()) {
        if (QMimeData *itemData = view->model()->mimeData(indexes)) {
            for (const QString &f : itemData->formats())
                mime->setData(f, itemData->data(f));
            delete itemData;
        }
    }
    mime->setData(format, markOf(view));
    return mime;
}

bool isFrom(const QMimeData *mime, const QString &format, const QAbstractItemView *view)
{
    return mime && mime->hasFormat(format) && mime->data(format) == markOf(view);
}

void start(QAbstractItemView *view, QMimeData *mime, Qt::DropActions supportedActions)
{
    auto *drag = new QDrag(view);
    drag->setMimeData(mime);
    drag->exec(supportedActions, Qt::MoveAction);
}

} // namespace OwnDrag
