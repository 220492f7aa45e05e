// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include <QFile>

#include <sys/stat.h>

bool isRegularFile(const QString &nativePath)
{
    struct stat st;
    return !nativePath.isEmpty() && ::stat(QFile::encodeName(nativePath).constData(), &st) == 0
        && S_ISREG(st.st_mode);
}
