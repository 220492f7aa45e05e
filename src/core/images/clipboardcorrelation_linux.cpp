// SPDX-License-Identifier: GPL-3.0-or-later
// File lists on the clipboard the way Linux file managers exchange them.
#include "clipboardcorrelation.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMimeData>

bool ClipboardCorrelation::setClipboardFiles(const QStringList &paths)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qWarning() << "剪贴板：没有运行中的图形程序";
        return false;
    }
    QClipboard *c = QGuiApplication::clipboard();
    c->setMimeData(createFilesMimeData(paths));
    // Another program may take the clipboard at once; read back what it holds.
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
