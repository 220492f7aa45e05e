// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <taglib/tiostream.h>

#include <memory>

// A read-only stream over a music file for the tag library. Reading a tag
// seeks back and forth a great deal; on POSIX systems this stream reads with
// pread at a position it keeps itself, from two small chunks around the last
// places read, so most reads and every seek need no system call, and no
// stdio stream (with its buffer and its process-wide lock) is set up per
// file. Writes are refused, as by a read-only file stream of the tag library.
namespace ReadingStream {
// isOpen() is false when the file cannot be read.
std::unique_ptr<TagLib::IOStream> open(TagLib::FileName name);
}
