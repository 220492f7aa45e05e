// SPDX-License-Identifier: GPL-3.0-or-later
#include "hdropblock.h"

#include <cstdint>

namespace HdropBlock {

namespace {

void appendLittle32(std::string &block, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block += char((value >> (8 * i)) & 0xff);
}

void appendLittle16(std::string &block, std::uint16_t value)
{
    block += char(value & 0xff);
    block += char(value >> 8);
}

std::uint32_t little32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}

} // namespace

std::string encode(const std::vector<std::u16string> &paths)
{
    std::string block;
    appendLittle32(block, kHeaderSize); // pFiles
    appendLittle32(block, 0); // pt.x
    appendLittle32(block, 0); // pt.y
    appendLittle32(block, 0); // fNC
    appendLittle32(block, 1); // fWide
    for (const std::u16string &path : paths) {
        for (const char16_t c : path)
            appendLittle16(block, c == u'/' ? u'\\' : std::uint16_t(c));
        appendLittle16(block, 0);
    }
    appendLittle16(block, 0);
    return block;
}

Names decode(const unsigned char *data, std::size_t size)
{
    Names names;
    if (!data || size < kHeaderSize)
        return names;
    const std::uint32_t offset = little32(data);
    names.wide = little32(data + 16) != 0;
    if (offset < kHeaderSize || offset > size)
        return names;

    std::size_t at = offset;
    if (names.wide) {
        std::u16string name;
        while (at + 1 < size) {
            const char16_t unit = char16_t(data[at] | data[at + 1] << 8);
            at += 2;
            if (unit != 0) {
                name += unit;
                continue;
            }
            if (name.empty())
                break; // the second zero ends the list
            names.wideNames.push_back(name);
            name.clear();
        }
    } else {
        std::string name;
        while (at < size) {
            const char c = char(data[at++]);
            if (c != 0) {
                name += c;
                continue;
            }
            if (name.empty())
                break;
            names.narrow.push_back(name);
            name.clear();
        }
    }
    return names;
}

} // namespace HdropBlock
