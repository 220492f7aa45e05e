// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingstream.h"

#include <taglib/tfilestream.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

std::unique_ptr<TagLib::IOStream> ReadingStream::open(TagLib::FileName name)
{
    return std::make_unique<TagLib::FileStream>(name, true);
}

#else

namespace {

class PreadStream : public TagLib::IOStream
{
public:
    explicit PreadStream(TagLib::FileName name)
        : m_name(name)
        , m_fd(::open(name, O_RDONLY | O_CLOEXEC))
    {
    }
    ~PreadStream() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        for (Chunk &c : m_chunks) {
            if (c.data && spareChunks().size() < 2)
                spareChunks().push_back(std::move(c.data));
        }
    }
    PreadStream(const PreadStream &) = delete;
    PreadStream &operator=(const PreadStream &) = delete;

    TagLib::FileName name() const override { return m_name.c_str(); }

    TagLib::ByteVector readBlock(unsigned long length) override
    {
        if (m_fd < 0 || length == 0)
            return TagLib::ByteVector();
        // As the tag library's stream: a large request is cut to the file's
        // length before the buffer is made.
        const unsigned long fileLength = static_cast<unsigned long>(PreadStream::length());
        if (length > 1024 && length > fileLength)
            length = fileLength;
        TagLib::ByteVector buffer(static_cast<unsigned int>(length));
        size_t done = 0;
        if (length > chunkSize) {
            done = readAt(buffer.data(), length, m_position);
        } else {
            // Small reads, the most of them, come from the chunks around
            // the last places read.
            while (done < length) {
                const long at = m_position + long(done);
                const Chunk &c = chunk(at / chunkSize);
                const size_t offset = size_t(at % chunkSize);
                if (offset >= c.size)
                    break;
                const size_t n = std::min(length - done, c.size - offset);
                std::memcpy(buffer.data() + done, c.data.get() + offset, n);
                done += n;
            }
        }
        m_position += long(done);
        buffer.resize(static_cast<unsigned int>(done));
        return buffer;
    }

    // Read-only: writes change nothing.
    void writeBlock(const TagLib::ByteVector &) override { }
    void insert(const TagLib::ByteVector &, unsigned long = 0, unsigned long = 0) override { }
    void removeBlock(unsigned long = 0, unsigned long = 0) override { }
    void truncate(long) override { }
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_fd >= 0; }

    void seek(long offset, Position p = Beginning) override
    {
        if (m_fd < 0)
            return;
        const long from = p == Beginning ? 0 : (p == Current ? m_position : PreadStream::length());
        // A position before the start is refused and leaves it unchanged.
        if (from + offset >= 0)
            m_position = from + offset;
    }

    void clear() override { }

    long tell() const override { return m_position; }

    long length() override
    {
        if (m_fd < 0)
            return 0;
        if (m_length < 0) {
            struct stat st;
            m_length = ::fstat(m_fd, &st) == 0 ? long(st.st_size) : 0;
        }
        return m_length;
    }

private:
    static constexpr size_t chunkSize = 32768;

    struct Chunk
    {
        long index = -1;
        size_t size = 0;
        std::unique_ptr<char[]> data; // chunkSize bytes, not cleared
    };

    size_t readAt(char *to, size_t length, long position) const
    {
        size_t done = 0;
        while (done < length) {
            const ssize_t n
                = ::pread(m_fd, to + done, length - done, off_t(position) + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        return done;
    }

    // Chunk buffers of streams that were closed on this thread, for the
    // next file: reading many small files then allocates (and faults in)
    // no new buffer per file.
    static std::vector<std::unique_ptr<char[]>> &spareChunks()
    {
        thread_local std::vector<std::unique_ptr<char[]>> spare;
        return spare;
    }

    // One of two chunks, the one used less recently read again.
    const Chunk &chunk(long index)
    {
        for (int k = 0; k < 2; ++k) {
            if (m_chunks[k].index == index) {
                m_recent = k;
                return m_chunks[k];
            }
        }
        const int k = 1 - m_recent;
        Chunk &c = m_chunks[k];
        if (!c.data && !spareChunks().empty()) {
            c.data = std::move(spareChunks().back());
            spareChunks().pop_back();
        }
        if (!c.data)
            c.data.reset(new char[chunkSize]);
        c.index = index;
        c.size = readAt(c.data.get(), chunkSize, index * long(chunkSize));
        m_recent = k;
        return c;
    }

    std::string m_name;
    int m_fd = -1;
    long m_position = 0;
    long m_length = -1;
    Chunk m_chunks[2];
    int m_recent = 0;
};

} // namespace

std::unique_ptr<TagLib::IOStream> ReadingStream::open(TagLib::FileName name)
{
    return std::make_unique<PreadStream>(name);
}

#endif
