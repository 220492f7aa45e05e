// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <taglib/tfilestream.h>
#include <taglib/tiostream.h>

#include <memory>
#include <utility>
#include <vector>

// The stream every music file is opened through, so that a save can never
// leave a file that is neither the old nor the new one.
//
// Reads go to the file (opened read-only). Everything the tag library writes
// while saving (overwrites, inserts, removals, truncation) is only recorded,
// as a list of pieces: runs of the file's own bytes and runs of new bytes in
// memory. The stream reads back through that list, so the tag library sees
// the file as if it were already written. commit() then brings the file to
// the new content in one of two ways:
//
// - In place, when the file keeps its length, every byte of the file stays
//   where it was, and all bytes that really differ lie inside one aligned
//   4 KiB page: one write() of that range. The kernel copies a write within
//   one page into the page cache in one step and acts on a kill only between
//   pages, so a killed process leaves that page old or new. This is the case
//   of a tag that fits its padding, and it costs what the tag library's own
//   in-place save costs.
// - Otherwise (the tag grew or shrank, or the changes touch two places, such
//   as an ID3v2 tag in front and an ID3v1 tag at the end), the new content is
//   written to a temporary file beside the old one, after checking that the
//   volume has room for it, synced, given the old file's mode and owner, and
//   renamed over the old file. This reads and writes the file once, which is
//   what the tag library's own in-place rewrite of a grown tag costs anyway.
//
// Any failure leaves the file as it was and is described by errorString().
class MusicWriteStream : public TagLib::IOStream
{
public:
    explicit MusicWriteStream(const QString &path);
    ~MusicWriteStream() override;
    MusicWriteStream(const MusicWriteStream &) = delete;
    MusicWriteStream &operator=(const MusicWriteStream &) = delete;

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector &data) override;
    void insert(const TagLib::ByteVector &data, unsigned long start = 0,
                unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    // True when the file cannot be written by this process.
    bool readOnly() const override;
    // Tells the stream that the caller has just found the file writable, so
    // that readOnly() need not ask the system again before this save.
    void knownWritable() { m_writable = 1; }
    bool isOpen() const override;
    void seek(long offset, Position p = Beginning) override;
    void clear() override;
    long tell() const override;
    long length() override;
    void truncate(long length) override;

    // Whether the tag library changed anything since the open or the last
    // commit.
    bool hasChanges() const { return m_changed; }
    // Brings the file to the recorded content (nothing to do is a success).
    // On failure the file is unchanged, the recorded changes are dropped and
    // errorString() says why.
    bool commit();
    // Forgets the recorded changes; reads see the file again.
    void discard();
    QString errorString() const { return m_error; }
    // How the last successful commit wrote: 0 nothing, 1 in place, 2 copy.
    int lastCommitKind() const { return m_lastKind; }

    // The page inside which changes are written in place.
    static constexpr qint64 IN_PLACE_PAGE = 4096;
    // Room kept free on the volume beyond the new file's size.
    static constexpr qint64 FREE_SPACE_MARGIN = 64 * 1024;

private:
    struct Piece
    {
        qint64 from; // offset in the file, or in the buffer
        qint64 size;
        int buffer; // -1: the file's own bytes; else an index into m_buffers
    };

    void beginChanges();
    std::size_t splitAt(qint64 at);
    void splice(qint64 at, qint64 removed, const TagLib::ByteVector &data);
    // Up to `size` bytes of the recorded content from `at`.
    TagLib::ByteVector contentAt(qint64 at, qint64 size);
    TagLib::ByteVector fileAt(qint64 at, qint64 size);
    bool commitInPlace(qint64 first, qint64 last);
    bool commitByCopy();
    void reopen();
    // The file itself, read-only (ReadingStream).
    TagLib::IOStream *file() const;
    bool fail(const QString &reason);

    QString m_path;
    QByteArray m_name;
    mutable std::unique_ptr<TagLib::IOStream> m_file;
    mutable bool m_stale = true;
    mutable int m_writable = -1;
    std::vector<Piece> m_pieces;
    std::vector<TagLib::ByteVector> m_buffers;
    // The file's bytes under the new ones, where the commit compared them.
    std::vector<std::pair<qint64, TagLib::ByteVector>> m_old;
    mutable qint64 m_fileLength = 0;
    mutable qint64 m_length = 0;
    qint64 m_pos = 0;
    bool m_changed = false;
    int m_lastKind = 0;
    QString m_error;
};
