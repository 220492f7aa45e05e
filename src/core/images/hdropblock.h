// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shell's CF_HDROP block for a list of files: a DROPFILES header
// (pFiles 20, pt.x 0, pt.y 0, fNC 0, fWide 1) and the names after it, each
// ended by a zero, with one more zero at the end. Standard library only, so
// the same code is built into the program and into the cross-compiled
// Windows tests that hand the block to the real clipboard.

#include <cstddef>
#include <string>
#include <vector>

namespace HdropBlock {

// The header's size, which is also where the names start.
constexpr std::size_t kHeaderSize = 20;

// The block for the paths, in UTF-16LE, with "/" turned into "\".
std::string encode(const std::vector<std::u16string> &paths);

// The names of a block: UTF-16 names when the header says wide, else the
// bytes of 8-bit names (in the system's code page) in `narrow`. A block that
// is too short or points outside itself gives no names; a last name without
// its terminating zero is left out.
struct Names
{
    bool wide = true;
    std::vector<std::u16string> wideNames;
    std::vector<std::string> narrow;
};
Names decode(const unsigned char *data, std::size_t size);

} // namespace HdropBlock
