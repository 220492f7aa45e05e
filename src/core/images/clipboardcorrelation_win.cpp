// SPDX-License-Identifier: GPL-3.0-or-later
// File lists on the Windows clipboard. Qt's clipboard owns the clipboard
// window and turns the URLs of the mime data into the shell's CF_HDROP
// block (and back), so the program never opens the clipboard itself.
#include "clipboardcorrelation.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Explorer pastes a file list as a copy (DROPEFFECT_COPY) when the clipboard
// says so; without it some programs take the list for a move.
const QString kPreferredDropEffect
    = QStringLiteral("application/x-qt-windows-mime;value=\"Preferred DropEffect\"");

} // namespace

bool ClipboardCorrelation::setClipboardFiles(const QStringList &paths)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qWarning() << "剪贴板：没有运行中的图形程序";
        return false;
    }
    QMimeData *data = createFilesMimeData(paths);
    data->setData(kPreferredDropEffect, QByteArray("\x01\x00\x00\x00", 4));
    QClipboard *c = QGuiApplication::clipboard();
    c->setMimeData(data);
    if (filesFromMimeData(c->mimeData()).size() != paths.size()) {
        qWarning() << "剪贴板：无法放入文件列表";
        return false;
    }
    return true;
}

QStringList ClipboardCorrelation::getClipboardFiles()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    return filesFromMimeData(QGuiApplication::clipboard()->mimeData());
}
