// SPDX-License-Identifier: GPL-3.0-or-later
#include "safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString randomPart()
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 8; ++i)
        s.append(QLatin1Char(chars[QRandomGenerator::global()->bounded(36)]));
    return s;
}

#ifndef Q_OS_WIN
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

void syncFolder(const QString &folder)
{
    // Makes the rename itself durable. Some file systems (FAT) refuse to
    // sync a folder; the file's own data is synced already, so that is no
    // failure.
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

} // namespace

SafeFile::SafeFile(const QString &path)
    : m_path(path)
    , m_target(path)
{
    // Writing through a link replaces the file it points to, not the link.
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.symLinkTarget();
        if (!resolved.isEmpty())
            m_target = resolved;
    }
}

SafeFile::~SafeFile()
{
    if (!m_done)
        cancel();
}

bool SafeFile::fail(const QString &what)
{
    m_error = what;
    cancel();
    return false;
}

bool SafeFile::open()
{
    const QFileInfo target(m_target);
    const QString folder = target.absolutePath();
    if (target.isDir())
        return fail(QStringLiteral("%1 is a folder").arg(m_path));
        // A file this user may not write (marked read-only, or another user's)
        // stays as it is: renaming over it through its writable folder would
        // pass over its mark and give it a new owner.
#ifdef Q_OS_WIN
    if (target.exists() && !target.isWritable())
        return fail(QStringLiteral("%1: %2").arg(m_path, systemError(EACCES)));
#else
    // The system's own answer names the reason (a read-only drive too).
    if (target.exists() && ::access(encoded(m_target).constData(), W_OK) != 0) {
        const int code = errno;
        return fail(QStringLiteral("%1: %2").arg(m_path, systemError(code)));
    }
#endif
#ifdef Q_OS_WIN
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = folder + QLatin1Char('/') + STR_TEMP_PREFIX + randomPart() + STR_TEMP_SUFFIX;
        const std::wstring name = QDir::toNativeSeparators(m_temp).toStdWString();
        m_fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                      _S_IREAD | _S_IWRITE);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
#else
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = folder + QLatin1Char('/') + STR_TEMP_PREFIX + randomPart() + STR_TEMP_SUFFIX;
        m_fd = ::open(encoded(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
#endif
    if (m_fd < 0) {
        const int code = errno;
        m_temp.clear();
        return fail(QStringLiteral("%1: %2").arg(folder, systemError(code)));
    }
#ifndef Q_OS_WIN
    // Held until the file is renamed or removed: a cleanup running at the
    // same time sees the file is in use.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    struct stat st;
    if (::stat(encoded(m_target).constData(), &st) == 0)
        ::fchmod(m_fd, st.st_mode & 07777);
#endif
    m_done = false;
    return true;
}

bool SafeFile::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return fail(m_error.isEmpty() ? QStringLiteral("not open") : m_error);
    while (size > 0) {
        const unsigned int chunk = unsigned(qMin<qint64>(size, 1 << 30));
#ifdef Q_OS_WIN
        const int n = ::_write(m_fd, data, chunk);
#else
        const ssize_t n = ::write(m_fd, data, chunk);
#endif
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(QStringLiteral("%1: %2").arg(m_path, systemError(errno)));
        }
        if (n == 0)
            return fail(QStringLiteral("%1: %2").arg(m_path, systemError(ENOSPC)));
        data += n;
        size -= n;
    }
    return true;
}

bool SafeFile::commit()
{
    if (m_fd < 0)
        return fail(m_error.isEmpty() ? QStringLiteral("not open") : m_error);
#ifdef Q_OS_WIN
    const bool synced = ::_commit(m_fd) == 0;
    const int syncError = errno;
    const bool closed = ::_close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed)
        return fail(QStringLiteral("%1: %2").arg(m_path, systemError(synced ? errno : syncError)));
    const std::wstring from = QDir::toNativeSeparators(m_temp).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(m_target).toStdWString();
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(QStringLiteral("%1: rename failed (%2)").arg(m_path).arg(GetLastError()));
#else
    // Errors of the delayed write-back (a full FAT stick) show up here.
    if (::fsync(m_fd) != 0) {
        const int code = errno;
        return fail(QStringLiteral("%1: %2").arg(m_path, systemError(code)));
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int code = errno;
        return fail(QStringLiteral("%1: %2").arg(m_path, systemError(code)));
    }
    if (::rename(encoded(m_temp).constData(), encoded(m_target).constData()) != 0) {
        const int code = errno;
        return fail(QStringLiteral("%1: %2").arg(m_path, systemError(code)));
    }
    syncFolder(QFileInfo(m_target).absolutePath());
#endif
    m_done = true;
    m_temp.clear();
    return true;
}

void SafeFile::cancel()
{
    if (m_fd >= 0) {
#ifdef Q_OS_WIN
        ::_close(m_fd);
#else
        ::close(m_fd);
#endif
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        QFile::remove(m_temp);
        m_temp.clear();
    }
    m_done = true;
}

bool SafeFile::writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    SafeFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool SafeFile::isTemporaryName(const QString &fileName)
{
    static const QRegularExpression re(QStringLiteral("^\\.cantorel-[a-z0-9]{8}\\.part$"));
    return re.match(fileName).hasMatch();
}

int SafeFile::removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList files
        = dir.entryInfoList({ STR_TEMP_PREFIX + QStringLiteral("*") + STR_TEMP_SUFFIX },
                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QFileInfo &f : files) {
        if (!isTemporaryName(f.fileName()))
            continue;
        const bool youngAndEmpty
            = f.size() == 0 && f.lastModified().secsTo(QDateTime::currentDateTime()) < 60;
#ifdef Q_OS_WIN
        // A write that has just created its file may not have written yet;
        // an empty file of the last minute is left for later.
        if (youngAndEmpty)
            continue;
        // A file still being written is open and cannot be removed.
        if (QFile::remove(f.absoluteFilePath()))
            ++removed;
#else
        const int fd = ::open(encoded(f.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A write locks its file right after creating it, so an empty
            // file nobody holds is a write that was stopped, unless it was
            // created this very moment: such a writer cannot take the lock
            // now, but it writes, so a file still empty a little later is
            // a leftover.
            if (youngAndEmpty)
                QThread::msleep(100);
            if ((!youngAndEmpty || QFileInfo(f.absoluteFilePath()).size() == 0)
                && QFile::remove(f.absoluteFilePath()))
                ++removed;
        }
        ::close(fd);
#endif
    }
    return removed;
}
