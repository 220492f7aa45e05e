// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include <QFileInfo>

bool isRegularFile(const QString &nativePath)
{
    return !nativePath.isEmpty() && QFileInfo(nativePath).isFile();
}
