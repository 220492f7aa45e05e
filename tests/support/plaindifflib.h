// SPDX-License-Identifier: GPL-3.0-or-later
// difflib's ratio written out plainly in C++: the reference the similarity
// tests and the similarity benchmark compare the matcher with.
#pragma once

#include <QString>

#include <array>
#include <unordered_map>
#include <vector>

namespace PlainDifflib {

// The code points of a text as Python sees them: surrogate pairs joined,
// a lone surrogate a code point of its own.
inline std::vector<char32_t> pythonCodePoints(const QString &text)
{
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.push_back(QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

// difflib.SequenceMatcher(None, a, b).ratio() written out as plainly as
// difflib itself: b2j with the popular elements of a second text of 200 or
// more left out, find_longest_match with a map of run lengths per row and
// its extension over equal elements, the queue of get_matching_blocks.
inline double plainRatio(const QString &first, const QString &second)
{
    const std::vector<char32_t> a = pythonCodePoints(first);
    const std::vector<char32_t> b = pythonCodePoints(second);
    const int la = int(a.size()), lb = int(b.size());
    if (la + lb == 0)
        return 1.0;
    std::unordered_map<char32_t, std::vector<int>> b2j;
    for (int j = 0; j < lb; ++j)
        b2j[b[size_t(j)]].push_back(j);
    if (lb >= 200) {
        const size_t popular = size_t(lb / 100 + 1);
        for (auto it = b2j.begin(); it != b2j.end();)
            it = it->second.size() > popular ? b2j.erase(it) : std::next(it);
    }
    int matches = 0;
    std::vector<std::array<int, 4>> queue { { 0, la, 0, lb } };
    while (!queue.empty()) {
        const auto [alo, ahi, blo, bhi] = queue.back();
        queue.pop_back();
        int besti = alo, bestj = blo, bestsize = 0;
        std::unordered_map<int, int> j2len;
        for (int i = alo; i < ahi; ++i) {
            std::unordered_map<int, int> next;
            const auto found = b2j.find(a[size_t(i)]);
            if (found != b2j.end()) {
                for (const int j : found->second) {
                    if (j < blo)
                        continue;
                    if (j >= bhi)
                        break;
                    const auto previous = j2len.find(j - 1);
                    const int k = next[j] = (previous == j2len.end() ? 0 : previous->second) + 1;
                    if (k > bestsize) {
                        besti = i - k + 1;
                        bestj = j - k + 1;
                        bestsize = k;
                    }
                }
            }
            j2len.swap(next);
        }
        while (besti > alo && bestj > blo && a[size_t(besti - 1)] == b[size_t(bestj - 1)]) {
            --besti;
            --bestj;
            ++bestsize;
        }
        while (besti + bestsize < ahi && bestj + bestsize < bhi
               && a[size_t(besti + bestsize)] == b[size_t(bestj + bestsize)])
            ++bestsize;
        if (bestsize == 0)
            continue;
        matches += bestsize;
        if (alo < besti && blo < bestj)
            queue.push_back({ alo, besti, blo, bestj });
        if (besti + bestsize < ahi && bestj + bestsize < bhi)
            queue.push_back({ besti + bestsize, ahi, bestj + bestsize, bhi });
    }
    return 2.0 * matches / double(la + lb);
}

} // namespace PlainDifflib
