// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain pinyin (lower-case letters, no tone marks) of the characters
// U+4E00..U+9FA5, generated from ICU's "Han-Latin; Latin-ASCII" by
// gen_pinyin.py, so sorting needs no transliterator at run time.
namespace PinyinTable {

constexpr char32_t FIRST = 0x4E00;
constexpr char32_t LAST = 0x9FA5;

// The reading of `c`, or nullptr outside the range or when ICU knows none.
const char *reading(char32_t c);

} // namespace PinyinTable
