// SPDX-License-Identifier: GPL-3.0-or-later
// File lists on the Windows clipboard as the shell's CF_HDROP block.
#include "clipboardcorrelation.h"

#include <QDebug>

#include <windows.h>

#include <cstring>

bool ClipboardCorrelation::setClipboardFiles(const QStringList &paths)
{
    const QByteArray block = getClipboardFilesData(paths);
    if (!OpenClipboard(nullptr)) {
        qWarning() << "剪贴板：无法打开剪贴板" << GetLastError();
        return false;
    }
    bool ok = false;
    if (!EmptyClipboard()) {
        qWarning() << "剪贴板：无法清空剪贴板" << GetLastError();
    } else {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(block.size()));
        void *target = memory ? GlobalLock(memory) : nullptr;
        if (!target) {
            qWarning() << "剪贴板：内存不足";
            if (memory)
                GlobalFree(memory);
        } else {
            std::memcpy(target, block.constData(), size_t(block.size()));
            GlobalUnlock(memory);
            // On success the clipboard owns the memory.
            if (SetClipboardData(CF_HDROP, memory)) {
                ok = true;
            } else {
                qWarning() << "剪贴板：无法放入文件列表" << GetLastError();
                GlobalFree(memory);
            }
        }
    }
    CloseClipboard();
    return ok;
}

QStringList ClipboardCorrelation::getClipboardFiles()
{
    if (!OpenClipboard(nullptr))
        return {};
    QStringList files;
    HANDLE handle = GetClipboardData(CF_HDROP);
    if (handle) {
        const void *data = GlobalLock(handle);
        if (data) {
            const SIZE_T size = GlobalSize(handle);
            files = decodeClipboardFilesData(
                QByteArray(static_cast<const char *>(data), qsizetype(size)));
            GlobalUnlock(handle);
        }
    }
    CloseClipboard();
    return files;
}
