// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listing on POSIX systems: one directory read per folder, the kind
// of each entry from the directory entry itself (a stat only for links and
// for file systems that do not report kinds), sub-folders opened through
// their parent's descriptor.
#include "folderlister.h"

#include "filecorrelation.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

class PosixFolder : public ListedFolder
{
public:
    explicit PosixFolder(int fd)
        : m_fd(fd)
    {
        struct stat st;
        if (::fstat(m_fd, &st) == 0) {
            m_identity = QByteArray::number(quint64(st.st_dev)) + ':'
                + QByteArray::number(quint64(st.st_ino));
        }
    }
    ~PosixFolder() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PosixFolder(const PosixFolder &) = delete;
    PosixFolder &operator=(const PosixFolder &) = delete;

    bool read(QList<FolderEntry> &entries, QString *error) override
    {
#ifdef __linux__
        // The directory is read straight from the descriptor: no directory
        // stream to set up (fdopendir would stat it, duplicate it and seek).
        alignas(8) char buffer[32768];
        for (;;) {
            const ssize_t n = ::getdents64(m_fd, buffer, sizeof buffer);
            if (n < 0) {
                if (error)
                    *error = reason(errno);
                return false;
            }
            if (n == 0)
                return true;
            for (ssize_t pos = 0; pos < n;) {
                const auto *d = reinterpret_cast<const struct dirent64 *>(buffer + pos);
                pos += d->d_reclen;
                add(entries, d->d_name, d->d_type);
            }
        }
#else
        // fdopendir takes over the descriptor; reading from a duplicate
        // keeps ours for opening the sub-folders.
        const int copy = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            if (error)
                *error = reason(errno);
            return false;
        }
        DIR *dir = ::fdopendir(copy);
        if (!dir) {
            if (error)
                *error = reason(errno);
            ::close(copy);
            return false;
        }
        errno = 0;
        while (const dirent *d = ::readdir(dir)) {
            add(entries, d->d_name, d->d_type);
            errno = 0;
        }
        const int err = errno;
        ::closedir(dir);
        if (err != 0) {
            if (error)
                *error = reason(err);
            return false;
        }
        return true;
#endif
    }

    std::unique_ptr<ListedFolder> openChild(const FolderEntry &entry, QString *error) override
    {
        const int fd = ::openat(m_fd, entry.rawName.constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            if (error)
                *error = reason(errno);
            return nullptr;
        }
        return std::make_unique<PosixFolder>(fd);
    }

    QByteArray identity() const override
    {
        return m_identity;
    }

private:
    void add(QList<FolderEntry> &entries, const char *n, unsigned char type) const
    {
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            return;
        FolderEntry e;
        e.rawName = QByteArray(n);
        e.hidden = n[0] == '.';
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            // Follows the link: a link counts as what it leads to.
            if (::fstatat(m_fd, n, &st, 0) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN);
            else
                type = DT_UNKNOWN; // a dangling link or a vanished entry
        }
        e.kind = type == DT_DIR ? FolderEntry::Folder
                                : (type == DT_REG ? FolderEntry::File : FolderEntry::Other);
        // Most entries are music files, counted by their name's bytes; only
        // the others are decoded here.
        if (e.kind != FolderEntry::File)
            e.name = QFile::decodeName(e.rawName);
        entries.append(std::move(e));
    }

    int m_fd = -1;
    QByteArray m_identity;
};

} // namespace

std::unique_ptr<ListedFolder> ListedFolder::open(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(FileCorrelation::nativePath(path));
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error = reason(errno);
        return nullptr;
    }
    return std::make_unique<PosixFolder>(fd);
}
