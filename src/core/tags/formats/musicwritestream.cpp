// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicwritestream.h"

#include "readingstream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MusicWriteStream", text);
}

// Bytes copied per read and write while writing the new file.
constexpr qint64 COPY_CHUNK = 1 << 20;

// The file name of the temporary copy: hidden, recognisable as this
// program's, and short enough for a 255-byte name limit.
QString temporaryName(const QString &fileName)
{
    QString stem = fileName;
    while (QFile::encodeName(stem).size() > 200)
        stem.chop(1);
    const QString suffix = QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF, 16);
    return QStringLiteral(".") + stem + QStringLiteral(".cantorel-tag-") + suffix;
}

bool syncFile(QFile &file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Replaces `target` by `source`; the old file stays whole until the rename.
bool replaceFile(const QString &source, const QString &target, QString *why)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(source).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *why = QString::number(GetLastError());
    return false;
#else
    // The folder is not synced: until the rename reaches the disk, a power
    // loss leaves the old file, which is whole.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

#ifdef Q_OS_WIN
// Gives the new file the old one's permission bits.
void keepModeAndOwner(QFile &file, const QString &original)
{
    file.setPermissions(QFile::permissions(original));
}
#else
// Gives the new file the old one's permission bits (`st`, taken when the
// save began) and, where this process may, its owner and group.
void keepModeAndOwner(int fd, const struct stat &st)
{
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, uid_t(-1), st.st_gid) != 0) {
        // Not the owner and not privileged: the copy keeps our own ids.
    }
    // After the owner: a change of owner clears the set-user-ID bit.
    ::fchmod(fd, st.st_mode & 07777);
}
#endif

// Removes temporary copies of `fileName` that an interrupted save left.
// Only a save that was stopped from outside (a kill, a power loss) leaves
// one, and such a copy is older than this process, so each folder is
// listed once per process, at its first save; later saves in the folder
// remove the copies of their own file found then. Listing the folder at
// every save made a batch in a folder of n files cost n listings of n
// names.
void removeLeftovers(const QDir &dir, const QString &fileName)
{
    static QMutex lock;
    // Folder -> hidden copies of its files found at its first save.
    static std::map<QString, QStringList> found;
    QString stem = fileName;
    while (QFile::encodeName(stem).size() > 200)
        stem.chop(1);
    const QString prefix = QStringLiteral(".") + stem + QStringLiteral(".cantorel-tag-");
    QStringList doomed;
    {
        const QMutexLocker guard(&lock);
        const QString folder = dir.absolutePath();
        auto it = found.find(folder);
        if (it == found.end()) {
            it = found
                     .emplace(folder,
                              dir.entryList({ QStringLiteral(".*.cantorel-tag-*") },
                                            QDir::Files | QDir::Hidden | QDir::System))
                     .first;
        }
        QStringList &names = it->second;
        for (auto n = names.begin(); n != names.end();) {
            if (n->startsWith(prefix)) {
                doomed << *n;
                n = names.erase(n);
            } else {
                ++n;
            }
        }
    }
    for (const QString &name : std::as_const(doomed))
        QFile::remove(dir.filePath(name));
}

// The bytes free for this process on the volume of `folder` (-1 when
// unknown), and whether it is mounted read-only.
qint64 freeSpace(const QString &folder, bool *readOnly)
{
#ifdef Q_OS_WIN
    QStorageInfo volume(folder);
    *readOnly = volume.isReadOnly();
    return volume.isValid() ? volume.bytesAvailable() : -1;
#else
    // One statvfs instead of QStorageInfo, which reads the whole mount
    // table (twice, with its refresh) and looks for the volume's label.
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        *readOnly = false;
        return -1;
    }
    *readOnly = (fs.f_flag & ST_RDONLY) != 0;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
#endif
}

} // namespace

MusicWriteStream::MusicWriteStream(const QString &path)
    : m_path(path)
    , m_name(QFile::encodeName(path))
{
    reopen();
}

TagLib::IOStream *MusicWriteStream::file() const
{
    // After a commit the file is opened again only when it is read again:
    // most objects are dropped right after their save.
    if (m_stale) {
        m_file = ReadingStream::open(m_name.constData());
        m_fileLength = m_file->isOpen() ? m_file->length() : 0;
        m_length = m_fileLength;
        m_stale = false;
    }
    return m_file.get();
}

MusicWriteStream::~MusicWriteStream() = default;

void MusicWriteStream::reopen()
{
    m_file.reset();
    m_stale = true;
    m_pieces.clear();
    m_buffers.clear();
    m_changed = false;
    m_pos = 0;
    m_writable = -1;
}

TagLib::FileName MusicWriteStream::name() const
{
    return m_name.constData();
}

bool MusicWriteStream::isOpen() const
{
    return file()->isOpen();
}

bool MusicWriteStream::readOnly() const
{
    if (m_writable < 0) {
#ifdef Q_OS_WIN
        m_writable = QFileInfo(m_path).isWritable() ? 1 : 0;
#else
        m_writable = ::access(m_name.constData(), W_OK) == 0 ? 1 : 0;
#endif
    }
    return !file()->isOpen() || m_writable == 0;
}

void MusicWriteStream::clear()
{
    file()->clear();
}

void MusicWriteStream::seek(long offset, Position p)
{
    if (!m_changed) {
        file()->seek(offset, p);
        return;
    }
    switch (p) {
    case Beginning:
        m_pos = offset;
        break;
    case Current:
        m_pos += offset;
        break;
    case End:
        m_pos = m_length + offset;
        break;
    }
    m_pos = std::max<qint64>(0, m_pos);
}

long MusicWriteStream::tell() const
{
    return m_changed ? long(m_pos) : file()->tell();
}

long MusicWriteStream::length()
{
    return m_changed ? long(m_length) : file()->length();
}

TagLib::ByteVector MusicWriteStream::readBlock(unsigned long length)
{
    if (!m_changed)
        return file()->readBlock(length);
    TagLib::ByteVector out = contentAt(m_pos, qint64(length));
    m_pos += out.size();
    return out;
}

void MusicWriteStream::beginChanges()
{
    if (m_changed || !file()->isOpen())
        return;
    m_pos = file()->tell();
    m_length = m_fileLength;
    m_pieces.clear();
    m_buffers.clear();
    if (m_fileLength > 0)
        m_pieces.push_back({ 0, m_fileLength, -1 });
    m_changed = true;
}

std::size_t MusicWriteStream::splitAt(qint64 at)
{
    qint64 start = 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        Piece &p = m_pieces[i];
        if (at == start)
            return i;
        if (at < start + p.size) {
            const qint64 head = at - start;
            Piece tail { p.from + head, p.size - head, p.buffer };
            p.size = head;
            m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(i) + 1, tail);
            return i + 1;
        }
        start += p.size;
    }
    return m_pieces.size();
}

void MusicWriteStream::splice(qint64 at, qint64 removed, const TagLib::ByteVector &data)
{
    if (at > m_length) {
        // Writing beyond the end fills the gap with zeros, as a file does.
        splice(m_length, 0, TagLib::ByteVector(unsigned(at - m_length), '\0'));
    }
    removed = std::clamp<qint64>(removed, 0, m_length - at);
    const std::size_t first = splitAt(at);
    const std::size_t last = splitAt(at + removed);
    m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first),
                   m_pieces.begin() + std::ptrdiff_t(last));
    if (!data.isEmpty()) {
        m_buffers.push_back(data);
        m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(first),
                        Piece { 0, qint64(data.size()), int(m_buffers.size()) - 1 });
    }
    m_length += qint64(data.size()) - removed;
}

void MusicWriteStream::writeBlock(const TagLib::ByteVector &data)
{
    if (!file()->isOpen())
        return;
    beginChanges();
    splice(m_pos, qint64(data.size()), data);
    m_pos += data.size();
}

void MusicWriteStream::insert(const TagLib::ByteVector &data, unsigned long start,
                              unsigned long replace)
{
    if (!file()->isOpen())
        return;
    beginChanges();
    splice(qint64(start), qint64(replace), data);
    m_pos = qint64(start) + data.size();
}

void MusicWriteStream::removeBlock(unsigned long start, unsigned long length)
{
    if (!file()->isOpen())
        return;
    beginChanges();
    splice(qint64(start), qint64(length), TagLib::ByteVector());
}

void MusicWriteStream::truncate(long length)
{
    if (!file()->isOpen())
        return;
    beginChanges();
    if (length < m_length)
        splice(length, m_length - length, TagLib::ByteVector());
    else if (length > m_length)
        splice(m_length, 0, TagLib::ByteVector(unsigned(length - m_length), '\0'));
}

TagLib::ByteVector MusicWriteStream::fileAt(qint64 at, qint64 size)
{
    file()->seek(long(at));
    return file()->readBlock(static_cast<unsigned long>(size));
}

TagLib::ByteVector MusicWriteStream::contentAt(qint64 at, qint64 size)
{
    TagLib::ByteVector out;
    qint64 start = 0;
    for (const Piece &p : m_pieces) {
        if (size <= 0)
            break;
        const qint64 end = start + p.size;
        if (at < end) {
            const qint64 skip = at - start;
            const qint64 take = std::min(size, p.size - skip);
            if (p.buffer < 0)
                out.append(fileAt(p.from + skip, take));
            else
                out.append(
                    m_buffers[std::size_t(p.buffer)].mid(unsigned(p.from + skip), unsigned(take)));
            at += take;
            size -= take;
        }
        start = end;
    }
    return out;
}

void MusicWriteStream::discard()
{
    reopen();
}

bool MusicWriteStream::fail(const QString &reason)
{
    m_error = reason;
    reopen();
    return false;
}

bool MusicWriteStream::commit()
{
    m_error.clear();
    m_lastKind = 0;
    if (!m_changed)
        return true;

    // Does every byte of the file stay where it is? Then find the range of
    // bytes that really differ: the tag library rewrites a whole tag with its
    // padding even when one field changed.
    bool stays = m_length == m_fileLength;
    m_old.clear();
    qint64 first = -1;
    qint64 last = -1;
    qint64 start = 0;
    for (const Piece &p : m_pieces) {
        if (!stays)
            break;
        if (p.buffer < 0) {
            stays = p.from == start;
        } else {
            const TagLib::ByteVector &mine = m_buffers[std::size_t(p.buffer)];
            const TagLib::ByteVector old = fileAt(start, p.size);
            if (qint64(old.size()) != p.size)
                return fail(tr("读取失败"));
            m_old.emplace_back(start, old);
            const char *a = mine.data() + p.from;
            const char *b = old.data();
            for (qint64 i = 0; i < p.size; ++i) {
                if (a[i] != b[i]) {
                    if (first < 0)
                        first = start + i;
                    last = start + i;
                }
            }
        }
        start += p.size;
    }
    if (stays && first < 0) {
        reopen();
        return true;
    }
    if (stays && first / IN_PLACE_PAGE == last / IN_PLACE_PAGE)
        return commitInPlace(first, last);
    return commitByCopy();
}

bool MusicWriteStream::commitInPlace(qint64 first, qint64 last)
{
    const TagLib::ByteVector bytes = contentAt(first, last - first + 1);
    const qint64 size = qint64(bytes.size());
    // The old bytes, read before they are overwritten.
    TagLib::ByteVector old;
    for (const auto &[at, data] : m_old) {
        const qint64 from = std::max(first, at);
        const qint64 to = std::min(last + 1, at + qint64(data.size()));
        if (from < to)
            old.append(data.mid(unsigned(from - at), unsigned(to - from)));
    }
#ifdef Q_OS_WIN
    QFile out(m_path);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly)
        || !out.seek(first))
        return fail(tr("无法写入文件：%1").arg(out.errorString()));
    const qint64 written = out.write(bytes.data(), size);
    const QString reason = out.errorString();
    if (written > 0 && written < size && out.seek(first))
        out.write(old.data(), qint64(old.size()));
#else
    // One write() of the range: the kernel copies it into the page cache in
    // one step, as it lies within one page.
    const int fd = ::open(m_name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(tr("无法写入文件：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    const qint64 written = ::pwrite(fd, bytes.data(), size_t(size), off_t(first));
    const QString reason
        = written == size ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    // Put back what a short write changed.
    if (written > 0 && written < size
        && ::pwrite(fd, old.data(), size_t(written), off_t(first)) < 0) {
        // Nothing more can be done than reporting the failure.
    }
    ::close(fd);
#endif
    if (written != size)
        return fail(tr("写入文件失败：%1").arg(reason));
    reopen();
    m_lastKind = 1;
    return true;
}

bool MusicWriteStream::commitByCopy()
{
#ifdef Q_OS_WIN
    // The real file behind a symbolic link is the one replaced.
    const QString target = QFileInfo(m_path).canonicalFilePath();
    if (target.isEmpty())
        return fail(tr("文件已不存在"));
#else
    // The real file behind a symbolic link is the one replaced. One lstat
    // tells whether the path is a link and gives the mode and owner the new
    // file keeps; only a link is resolved (which reads every folder of the
    // path). A folder of the path that is a link needs nothing: the rename
    // happens in the folder the path leads to.
    struct stat st;
    if (::lstat(m_name.constData(), &st) != 0)
        return fail(tr("文件已不存在"));
    QString target = m_path;
    if (S_ISLNK(st.st_mode)) {
        target = QFileInfo(m_path).canonicalFilePath();
        if (target.isEmpty() || ::stat(QFile::encodeName(target).constData(), &st) != 0)
            return fail(tr("文件已不存在"));
    }
#endif
    const QFileInfo info(target);
    const QDir dir = info.absoluteDir();
    removeLeftovers(dir, info.fileName());

    bool readOnlyVolume = false;
    const qint64 available = freeSpace(dir.absolutePath(), &readOnlyVolume);
    if (available >= 0 && available < m_length + FREE_SPACE_MARGIN) {
        return fail(tr("磁盘空间不足：保存需要 %1 字节的空间，只有 %2 字节可用")
                        .arg(m_length + FREE_SPACE_MARGIN)
                        .arg(available));
    }
    if (readOnlyVolume)
        return fail(tr("磁盘只读"));

    QFile temp;
    for (int attempt = 0; attempt < 16 && !temp.isOpen(); ++attempt) {
        temp.setFileName(dir.filePath(temporaryName(info.fileName())));
        temp.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    }
    if (!temp.isOpen())
        return fail(tr("无法在音乐所在的文件夹中创建临时文件：%1").arg(temp.errorString()));
    const auto abandon = [&](const QString &reason) {
        temp.close();
        temp.remove();
        return fail(reason);
    };

    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return abandon(tr("读取原文件失败：%1").arg(source.errorString()));
    QByteArray chunk(int(COPY_CHUNK), Qt::Uninitialized);
#ifdef Q_OS_LINUX
    // The file's own bytes are copied inside the kernel where it can.
    bool kernelCopy = true;
#endif
    for (const Piece &p : m_pieces) {
        for (qint64 done = 0; done < p.size;) {
#ifdef Q_OS_LINUX
            if (p.buffer < 0 && kernelCopy) {
                loff_t in = p.from + done;
                const ssize_t n = ::copy_file_range(source.handle(), &in, temp.handle(), nullptr,
                                                    size_t(p.size - done), 0);
                if (n > 0) {
                    done += n;
                    continue;
                }
                if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL
                    && errno != EOPNOTSUPP && errno != EBADF)
                    return abandon(
                        tr("写入文件失败：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
                kernelCopy = false;
            }
#endif
            const qint64 step = std::min(COPY_CHUNK, p.size - done);
            const char *data = nullptr;
            if (p.buffer < 0) {
                if (!source.seek(p.from + done) || source.read(chunk.data(), step) != step)
                    return abandon(tr("读取原文件失败：%1").arg(source.errorString()));
                data = chunk.constData();
            } else {
                data = m_buffers[std::size_t(p.buffer)].data() + p.from + done;
            }
            if (temp.write(data, step) != step)
                return abandon(tr("写入文件失败：%1").arg(temp.errorString()));
            done += step;
        }
    }
    source.close();
#ifdef Q_OS_WIN
    keepModeAndOwner(temp, target);
#else
    keepModeAndOwner(temp.handle(), st);
#endif
    if (!syncFile(temp))
        return abandon(tr("写入文件失败：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    temp.close();
    if (QFileInfo(temp.fileName()).size() != m_length)
        return abandon(tr("写入文件失败：新文件不完整"));
    QString why;
    if (!replaceFile(temp.fileName(), target, &why)) {
        temp.remove();
        return fail(tr("无法替换原文件：%1").arg(why));
    }
    reopen();
    m_lastKind = 2;
    return true;
}
