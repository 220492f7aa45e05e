// SPDX-License-Identifier: GPL-3.0-or-later
// Reference for bench_cli: sorts the lines of standard input by native ICU
// sort keys (the Chinese collation, pinyin order), byte keys compared with
// memcmp, and writes them out, one per line. ICU and the C library only.
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main()
{
    std::string input;
    char block[1 << 16];
    for (size_t n; (n = std::fread(block, 1, sizeof block, stdin)) > 0;)
        input.append(block, n);
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("zh", &status);
    if (U_FAILURE(status))
        return 1;
    struct Line
    {
        size_t begin, length, key, keyLength;
    };
    std::vector<Line> lines;
    std::vector<uint8_t> keys;
    std::vector<UChar> text;
    for (size_t at = 0; at < input.size();) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        int32_t length = 0;
        text.resize(end - at + 1);
        status = U_ZERO_ERROR;
        u_strFromUTF8(text.data(), int32_t(text.size()), &length, input.data() + at,
                      int32_t(end - at), &status);
        size_t key = keys.size();
        keys.resize(key + 64);
        int32_t keyLength = ucol_getSortKey(collator, text.data(), length, keys.data() + key, 64);
        if (keyLength > 64) {
            keys.resize(key + size_t(keyLength));
            ucol_getSortKey(collator, text.data(), length, keys.data() + key, keyLength);
        }
        keys.resize(key + size_t(keyLength));
        lines.push_back({ at, end - at, key, size_t(keyLength) });
        at = end + 1;
    }
    std::stable_sort(lines.begin(), lines.end(), [&](const Line &x, const Line &y) {
        const int c = std::memcmp(keys.data() + x.key, keys.data() + y.key,
                                  std::min(x.keyLength, y.keyLength));
        return c < 0 || (c == 0 && x.keyLength < y.keyLength);
    });
    std::string output;
    output.reserve(input.size() + lines.size());
    for (const Line &l : lines) {
        output.append(input, l.begin, l.length);
        output += '\n';
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    ucol_close(collator);
    return 0;
}
