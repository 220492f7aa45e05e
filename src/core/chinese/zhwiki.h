// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two traditional/simplified conversion tables, generated from OpenCC's
// dictionaries by gen_tables.py. Each is a null-terminated array of UTF-8
// chunks holding lines "source<TAB>target\n"; a source has one to four
// characters and its target the same number.
namespace ZhWiki {

// Simplified to traditional ("zh-hant").
const char *const *zh2HantData();
// Traditional to simplified ("zh-hans").
const char *const *zh2HansData();

} // namespace ZhWiki
