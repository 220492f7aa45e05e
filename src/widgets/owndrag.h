// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QModelIndexList>
#include <QString>
#include <Qt>

class QAbstractItemView;
class QMimeData;

// The drags the tree and the table widgets accept: only their own, started
// in this process from the same widget. The mark is a data entry of the
// widget's own format holding the process id and the widget's address.
namespace OwnDrag {

// The drag data of `indexes` of `view`: Qt's own item data (so the view
// draws its drop indicator) and the mark of `format`.
QMimeData *mimeData(const QAbstractItemView *view, const QModelIndexList &indexes,
                    const QString &format);
// Whether `mime` carries the mark of `format` that `view` puts on its drags.
bool isFrom(const QMimeData *mime, const QString &format, const QAbstractItemView *view);
// Runs the drag of `mime` (taken over) from `view` in a drag loop of our
// own: Qt's would remove or clear the dragged items when the drop reports
// a move, and the widgets handle their drops themselves.
void start(QAbstractItemView *view, QMimeData *mime, Qt::DropActions supportedActions);

} // namespace OwnDrag
