// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include "win32system.h"

bool isRegularFile(const QString &nativePath)
{
    return Win32System::isRegularFile(nativePath.toStdWString());
}
