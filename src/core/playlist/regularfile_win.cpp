// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include "win32system.h"

#include <QDateTime>
#include <QFileInfo>

bool isRegularFile(const QString &nativePath)
{
    return Win32System::isRegularFile(nativePath.toStdWString());
}

bool regularFileFacts(const QString &nativePath, RegularFileFacts *facts)
{
    const QFileInfo info(nativePath);
    if (nativePath.isEmpty() || !info.isFile())
        return false;
    facts->size = info.size();
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();
    facts->createdMs = created.isValid() ? created.toMSecsSinceEpoch() : 0;
    const QDateTime modified = info.lastModified();
    facts->modifiedMs = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
    return true;
}
