// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

bool isRegularFile(const QString &nativePath)
{
    struct stat st;
    return !nativePath.isEmpty() && ::stat(QFile::encodeName(nativePath).constData(), &st) == 0
        && S_ISREG(st.st_mode);
}

namespace {

qint64 msecsOf(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

bool regularFileFacts(const QString &nativePath, RegularFileFacts *facts)
{
    // One statx call: QFileInfo would give the times as local date-times,
    // whose time-zone conversion costs far more than the call itself.
    struct statx st;
    if (nativePath.isEmpty()
        || ::statx(AT_FDCWD, QFile::encodeName(nativePath).constData(), 0,
                   STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME, &st)
            != 0
        || !S_ISREG(st.stx_mode))
        return false;
    facts->size = qint64(st.stx_size);
    const qint64 born = (st.stx_mask & STATX_BTIME) ? msecsOf(st.stx_btime) : 0;
    facts->createdMs = born != 0 ? born : msecsOf(st.stx_ctime);
    facts->modifiedMs = msecsOf(st.stx_mtime);
    return true;
}
