// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include <QFile>

#include <cerrno>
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
    if (nativePath.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(nativePath);
    // One statx call: QFileInfo would give the times as local date-times,
    // whose time-zone conversion costs far more than the call itself.
    struct statx st;
    if (::statx(AT_FDCWD, name.constData(), 0,
                STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME, &st)
        == 0) {
        if (!S_ISREG(st.stx_mode))
            return false;
        facts->size = qint64(st.stx_size);
        const qint64 born = (st.stx_mask & STATX_BTIME) ? msecsOf(st.stx_btime) : 0;
        facts->createdMs = born != 0 ? born : msecsOf(st.stx_ctime);
        facts->modifiedMs = msecsOf(st.stx_mtime);
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    // Where statx is refused (an old kernel, a sandbox that filters it),
    // stat still answers, without a birth time.
    struct stat plain;
    if (::stat(name.constData(), &plain) != 0 || !S_ISREG(plain.st_mode))
        return false;
    facts->size = qint64(plain.st_size);
    facts->createdMs = qint64(plain.st_ctim.tv_sec) * 1000 + plain.st_ctim.tv_nsec / 1000000;
    facts->modifiedMs = qint64(plain.st_mtim.tv_sec) * 1000 + plain.st_mtim.tv_nsec / 1000000;
    return true;
}
