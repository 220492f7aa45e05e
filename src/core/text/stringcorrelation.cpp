// SPDX-License-Identifier: GPL-3.0-or-later
#include "stringcorrelation.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Largest number of matches (about 12 bytes each) kept in a list per pair.
std::atomic<size_t> matchListLimit { size_t(1) << 22 };
std::atomic<bool> shortTexts { true };

// Ratcliff/Obershelp matching with exactly the choices of Python's
// difflib.SequenceMatcher (the reference the results are checked against),
// without allocations per call: buffers live per thread and are reused.
class Matcher
{
public:
    double ratio(const QString &first, const QString &second)
    {
        toCodePoints(first, ownA);
        toCodePoints(second, ownB);
        return ratio(std::u32string_view(ownA.data(), ownA.size()),
                     std::u32string_view(ownB.data(), ownB.size()));
    }

    double ratio(std::u32string_view first, std::u32string_view second)
    {
        a = first;
        b = second;
        const size_t total = a.size() + b.size();
        if (total == 0)
            return 1.0;
        if (a.empty() || b.empty())
            return 0.0;
        if (a == b)
            return 1.0;
        if (a.size() <= shortLength && b.size() <= shortLength
            && shortTexts.load(std::memory_order_relaxed))
            return 2.0 * double(shortMatchingCharacters()) / double(total);
        indexSecond();
        return 2.0 * double(matchingCharacters()) / double(total);
    }

private:
    // Texts up to this length (most file names) are matched by
    // shortMatchingCharacters: positions in b fit one 64-bit word, and
    // such a second text is too short for the junk rule.
    static constexpr size_t shortLength = 64;

    // The same blocks as matchingCharacters finds, for two short texts.
    // Every match (i, j) is listed with the length of the run of matches
    // ending there; a range's longest block is the best of its matches with
    // that run cut at the range's start, the first one in a, then b, among
    // equal ones. Without junk a block found so cannot be extended.
    int shortMatchingCharacters()
    {
        const int la = int(a.size());
        const int lb = int(b.size());
        uint64_t rows[shortLength];
        positionsInSecond(a.data(), la, b.data(), lb, rows);

        ShortMatch *list = shortList.data();
        uint8_t(*runs)[shortLength] = shortRuns;
        int firsts[shortLength + 1];
        int m = 0;
        int best = -1, bestSize = 0;
        for (int i = 0; i < la; ++i) {
            firsts[i] = m;
            const uint64_t above = i > 0 ? rows[i - 1] << 1 : 0;
            for (uint64_t bits = rows[i]; bits != 0; bits &= bits - 1) {
                const int j = countTrailingZeros(bits);
                const int k = (above >> j) & 1 ? runs[i - 1][j - 1] + 1 : 1;
                runs[i][j] = uint8_t(k);
                list[m] = ShortMatch { uint8_t(i), uint8_t(j), uint8_t(k) };
                if (k > bestSize) {
                    bestSize = k;
                    best = m;
                }
                ++m;
            }
        }
        firsts[la] = m;
        if (bestSize == 0)
            return 0;

        Range pending[2 * shortLength + 2];
        int count = 0;
        int matched = 0;
        Range r { 0, la, 0, lb };
        Match found { list[best].i - bestSize + 1, list[best].j - bestSize + 1, bestSize };
        for (;;) {
            if (found.size > 0) {
                matched += found.size;
                if (r.alo < found.i && r.blo < found.j)
                    pending[count++] = { r.alo, found.i, r.blo, found.j };
                if (found.i + found.size < r.ahi && found.j + found.size < r.bhi)
                    pending[count++] = { found.i + found.size, r.ahi, found.j + found.size, r.bhi };
            }
            if (count == 0)
                return matched;
            r = pending[--count];
            const ShortMatch *last = list + firsts[r.ahi];
            const ShortMatch *bestMatch = nullptr;
            int size = 0;
            for (const ShortMatch *p = list + firsts[r.alo]; p < last; ++p) {
                // j < blo gives k <= 0, which never wins.
                int k = std::min(int(p->length), std::min(p->i - r.alo, p->j - r.blo) + 1);
                k = p->j < r.bhi ? k : 0;
                const bool better = k > size;
                bestMatch = better ? p : bestMatch;
                size = better ? k : size;
            }
            found = bestMatch ? Match { bestMatch->i - size + 1, bestMatch->j - size + 1, size }
                              : Match { 0, 0, 0 };
        }
    }

    // rows[i]: the positions of b that hold a[i], for texts of at most
    // shortLength characters. Four characters of b are compared at once
    // where the processor has the instructions for it.
    static void positionsInSecond(const char32_t *as, int la, const char32_t *bs, int lb,
                                  uint64_t *rows)
    {
        const uint64_t inB = lb == 64 ? ~uint64_t(0) : (uint64_t(1) << lb) - 1;
#if defined(__SSE2__)
        constexpr int lanes = 4;
        uint32_t padded[shortLength + lanes] = {};
        std::copy(bs, bs + lb, padded);
        const int blocks = (lb + lanes - 1) / lanes;
        __m128i quads[shortLength / lanes];
        for (int k = 0; k < blocks; ++k)
            quads[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(padded + lanes * k));
        for (int i = 0; i < la; ++i) {
            const __m128i c = _mm_set1_epi32(int(as[i]));
            uint64_t found = 0;
            for (int k = 0; k < blocks; ++k) {
                const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(quads[k], c)));
                found |= uint64_t(equal) << (lanes * k);
            }
            rows[i] = found & inB; // the padding matches nothing
        }
#else
        for (int i = 0; i < la; ++i) {
            uint64_t found = 0;
            for (int j = 0; j < lb; ++j)
                found |= uint64_t(bs[j] == as[i]) << j;
            rows[i] = found & inB;
        }
#endif
    }

    static int countTrailingZeros(uint64_t bits)
    {
#if defined(__GNUC__) || defined(__clang__)
        return __builtin_ctzll(bits);
#else
        int n = 0;
        while (!(bits & 1)) {
            bits >>= 1;
            ++n;
        }
        return n;
#endif
    }

    struct ShortMatch
    {
        uint8_t i, j, length;
    };

    struct Slot
    {
        uint32_t stamp = 0;
        char32_t key = 0;
        int group = -1;
    };

    struct DirectSlot
    {
        uint32_t stamp = 0;
        int group = -1;
    };

    // Length of the match ending at a position of b, tagged with the row
    // (position of a) that wrote it: row << 32 | length. A cell written by
    // any other row than the previous one reads as 0, so no clearing.
    using Cell = uint64_t;

    static void toCodePoints(const QString &text, std::vector<char32_t> &out)
    {
        const qsizetype n = text.size();
        if (out.size() < size_t(n))
            out.resize(size_t(n));
        const QChar *s = text.constData();
        char32_t *o = out.data();
        size_t count = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s[i].unicode();
            if (QChar::isHighSurrogate(u) && i + 1 < n
                && QChar::isLowSurrogate(s[i + 1].unicode())) {
                o[count++] = QChar::surrogateToUcs4(u, s[i + 1].unicode());
                ++i;
            } else {
                o[count++] = u; // a lone surrogate is a code point of its own, as in Python
            }
        }
        out.resize(count);
    }

    // Distinct elements of b are numbered ("groups"). They are hashed into
    // `table`; for a long second text the characters of the Basic
    // Multilingual Plane index the table `direct` instead (it is large, so a
    // thread makes it only when it meets such a text). Entries belong to the
    // current pair only when their stamp says so: nothing is cleared between
    // pairs.
    // Both take the table as locals: stores into the chains below could
    // otherwise alias the members and make them be read again and again.
    static int hashedGroup(const Slot *table, size_t mask, uint32_t stamp, char32_t c)
    {
        for (size_t s = hash(c) & mask;; s = (s + 1) & mask) {
            const Slot &slot = table[s];
            if (slot.stamp != stamp)
                return -1;
            if (slot.key == c)
                return slot.group;
        }
    }

    // The group of `c`, a new one (numbered `next`) when b has not had it yet.
    static int hashedGroupFor(Slot *table, size_t mask, uint32_t stamp, char32_t c, int next)
    {
        size_t s = hash(c) & mask;
        while (table[s].stamp == stamp && table[s].key != c)
            s = (s + 1) & mask;
        Slot &slot = table[s];
        if (slot.stamp != stamp) {
            slot.stamp = stamp;
            slot.key = c;
            slot.group = next;
        }
        return slot.group;
    }

    // Second texts from this length on use the direct table.
    static constexpr int directFrom = 1024;

    // For every element of b its positions in ascending order, as a chain:
    // groupFirst[g], then nextSame[j]. Elements that are "popular" (more than
    // 1% + 1 of a second text of 200 or more) are left out, so they never
    // start a match. rowStart[i] is the first position of a[i] in b, or -1.
    void indexSecond()
    {
        const int lb = int(b.size());
        const int la = int(a.size());
        const bool useDirect = lb >= directFrom;
        size_t capacity = 64;
        while (capacity < size_t(lb) * 4)
            capacity *= 2;
        if (useDirect && direct.empty())
            direct.resize(0x10000); // stamps 0: older than any pair
        if (table.size() < capacity) {
            table.assign(capacity, Slot());
            std::fill(direct.begin(), direct.end(), DirectSlot());
            pairStamp = 0;
        }
        slotMask = table.size() - 1;
        if (++pairStamp == 0) { // wrapped: start clean
            std::fill(table.begin(), table.end(), Slot());
            std::fill(direct.begin(), direct.end(), DirectSlot());
            pairStamp = 1;
        }
        if (nextSame.size() < size_t(lb)) {
            nextSame.resize(size_t(lb));
            groupFirst.resize(size_t(lb));
            groupCount.resize(size_t(lb));
        }
        if (rowStart.size() < size_t(la))
            rowStart.resize(size_t(la));
        if (cells[0].size() < size_t(lb) + 1) {
            cells[0].resize(size_t(lb) + 1, 0);
            cells[1].resize(size_t(lb) + 1, 0);
        }
        if (row > (uint64_t(1) << 31)) { // keep the tag in 32 bits
            std::fill(cells[0].begin(), cells[0].end(), 0);
            std::fill(cells[1].begin(), cells[1].end(), 0);
            row = 0;
        }
        if (useDirect)
            indexWith<true>(la, lb);
        else
            indexWith<false>(la, lb);
    }

    template<bool UseDirect> void indexWith(int la, int lb)
    {
        const char32_t *bs = b.data();
        int *next = nextSame.data();
        int *first = groupFirst.data();
        int *count = groupCount.data();
        DirectSlot *directSlots = direct.data();
        Slot *hashed = table.data();
        const size_t mask = slotMask;
        const uint32_t stampNow = pairStamp;
        int groups = 0;
        for (int j = lb - 1; j >= 0; --j) {
            const char32_t c = bs[j];
            int g;
            if (UseDirect && c < 0x10000) {
                DirectSlot &slot = directSlots[c];
                if (slot.stamp != stampNow) {
                    slot.stamp = stampNow;
                    slot.group = groups;
                }
                g = slot.group;
            } else {
                g = hashedGroupFor(hashed, mask, stampNow, c, groups);
            }
            if (g == groups) {
                first[g] = -1;
                count[g] = 0;
                ++groups;
            }
            next[j] = first[g];
            first[g] = j;
            ++count[g];
        }
        if (lb >= 200) {
            const int popular = lb / 100 + 1;
            for (int g = 0; g < groups; ++g) {
                if (count[g] > popular) {
                    first[g] = -1;
                    count[g] = 0;
                }
            }
        }
        const char32_t *as = a.data();
        int *starts = rowStart.data();
        size_t total = 0;
        for (int i = 0; i < la; ++i) {
            const char32_t c = as[i];
            int g;
            if (UseDirect && c < 0x10000) {
                const DirectSlot &slot = directSlots[c];
                g = slot.stamp == stampNow ? slot.group : -1;
            } else {
                g = hashedGroup(hashed, mask, stampNow, c);
            }
            starts[i] = g >= 0 ? first[g] : -1;
            total += g >= 0 ? size_t(count[g]) : 0;
        }
        matches = total;
    }

    static size_t hash(char32_t c)
    {
        return size_t((uint32_t(c) * 2654435761u) >> 12);
    }

    struct Match
    {
        int i, j, size;
    };

    // The longest block a[i:i+size] == b[j:j+size] inside the ranges; among
    // equal ones the earliest in a, then in b. Popular elements cannot start
    // it, but it is extended over equal elements of any kind at both ends.
    Match findLongestMatch(int alo, int ahi, int blo, int bhi)
    {
        int besti = alo, bestj = blo, bestsize = 0;
        row += 2; // the first row below must not see the last row of another call
        const int *next = nextSame.data();
        for (int i = alo; i < ahi; ++i) {
            ++row;
            const Cell *previous = cells[(row - 1) & 1].data();
            Cell *current = cells[row & 1].data();
            const uint64_t previousTag = (row - 1) << 32;
            const uint64_t tag = row << 32;
            for (int j = rowStart[size_t(i)]; j >= 0 && j < bhi; j = next[j]) {
                if (j < blo)
                    continue;
                const Cell left = previous[j]; // the cell of j - 1, shifted by one
                const int k
                    = ((left & ~uint64_t(0xFFFFFFFF)) == previousTag ? int(uint32_t(left)) : 0) + 1;
                current[j + 1] = tag | uint32_t(k);
                if (k > bestsize) {
                    besti = i - k + 1;
                    bestj = j - k + 1;
                    bestsize = k;
                }
            }
        }
        return extended(Match { besti, bestj, bestsize }, alo, ahi, blo, bhi);
    }

    // The same search over the list of all matches of the pair, each with
    // the length of the run ending at it: inside the ranges that run is cut
    // at alo and blo, so no lengths are recomputed and nothing is written.
    Match findInMatchList(int alo, int ahi, int blo, int bhi) const
    {
        const MatchCell *list = matchList.data();
        const MatchCell *first = list + matchFirst[size_t(alo)];
        const MatchCell *last = list + matchFirst[size_t(ahi)];
        const MatchCell *best = nullptr;
        int bestsize = 0;
        for (const MatchCell *m = first; m < last; ++m) {
            // j < blo gives k <= 0, which never wins.
            int k = std::min(m->length, std::min(m->i - alo, m->j - blo) + 1);
            k = m->j < bhi ? k : 0;
            const bool better = k > bestsize;
            best = better ? m : best;
            bestsize = better ? k : bestsize;
        }
        const Match found = best
            ? Match { best->i - bestsize + 1, best->j - bestsize + 1, bestsize }
            : Match { alo, blo, 0 };
        return extended(found, alo, ahi, blo, bhi);
    }

    // Every match (i, j) in the order the search visits them (rows of a,
    // then positions in b), with the length of the run of matches ending
    // there; on the way, the search over the whole of both texts.
    Match listMatches()
    {
        // Locals only: stores through the cells could otherwise alias the
        // members and force them to be read again after every store.
        const int la = int(a.size());
        if (matchFirst.size() < size_t(la) + 1)
            matchFirst.resize(size_t(la) + 1);
        const int *starts = rowStart.data();
        const int *next = nextSame.data();
        MatchCell *list = matchList.data();
        int *firsts = matchFirst.data();
        Cell *previous = cells[0].data();
        Cell *current = cells[1].data();
        uint64_t r = row + 2;
        size_t m = 0, best = 0;
        int bestsize = 0;
        for (int i = 0; i < la; ++i) {
            ++r;
            firsts[i] = int(m);
            const uint64_t previousRow = r - 1;
            const uint64_t tag = r << 32;
            for (int j = starts[i]; j >= 0; j = next[j]) {
                const Cell left = previous[j]; // the cell of j - 1, shifted by one
                const int k = ((left >> 32) == previousRow ? int(uint32_t(left)) : 0) + 1;
                current[j + 1] = tag | uint32_t(k);
                list[m] = MatchCell { i, j, k };
                const bool better = k > bestsize;
                best = better ? m : best;
                bestsize = better ? k : bestsize;
                ++m;
            }
            std::swap(previous, current);
        }
        firsts[la] = int(m);
        row = r;
        const Match found = bestsize > 0
            ? Match { list[best].i - bestsize + 1, list[best].j - bestsize + 1, bestsize }
            : Match { 0, 0, 0 };
        return extended(found, 0, la, 0, int(b.size()));
    }

    // Python extends the best block over equal elements at both ends,
    // popular ones included.
    Match extended(Match best, int alo, int ahi, int blo, int bhi) const
    {
        while (best.i > alo && best.j > blo && a[size_t(best.i - 1)] == b[size_t(best.j - 1)]) {
            --best.i;
            --best.j;
            ++best.size;
        }
        while (best.i + best.size < ahi && best.j + best.size < bhi
               && a[size_t(best.i + best.size)] == b[size_t(best.j + best.size)])
            ++best.size;
        return best;
    }

    // Sum of the matching blocks: the longest block, then recursively the
    // parts on its left and on its right.
    int matchingCharacters()
    {
        // A list of all matches is quicker to search again and again; only a
        // huge pair (a long first text against a short repetitive second one)
        // is searched without it, to keep memory small.
        const bool listed = matches <= matchListLimit.load(std::memory_order_relaxed);
        Match whole { 0, 0, 0 };
        if (listed) {
            if (matchList.size() < matches)
                matchList.resize(matches);
            whole = listMatches();
        }
        int matched = 0;
        queue.clear();
        queue.push_back({ 0, int(a.size()), 0, int(b.size()) });
        bool first = true;
        while (!queue.empty()) {
            const Range r = queue.back();
            queue.pop_back();
            const Match m = first && listed ? whole
                : listed                    ? findInMatchList(r.alo, r.ahi, r.blo, r.bhi)
                                            : findLongestMatch(r.alo, r.ahi, r.blo, r.bhi);
            first = false;
            if (m.size == 0)
                continue;
            matched += m.size;
            if (r.alo < m.i && r.blo < m.j)
                queue.push_back({ r.alo, m.i, r.blo, m.j });
            if (m.i + m.size < r.ahi && m.j + m.size < r.bhi)
                queue.push_back({ m.i + m.size, r.ahi, m.j + m.size, r.bhi });
        }
        return matched;
    }

    struct Range
    {
        int alo, ahi, blo, bhi;
    };

    std::vector<char32_t> ownA, ownB; // the code points of texts given as QString
    std::u32string_view a, b; // the pair being matched
    std::vector<DirectSlot> direct;
    std::vector<Slot> table;
    size_t slotMask = 0;
    uint32_t pairStamp = 0;
    std::vector<int> nextSame, groupFirst, groupCount, rowStart;
    std::vector<Cell> cells[2];
    struct MatchCell
    {
        int i, j, length;
    };
    std::vector<MatchCell> matchList;
    std::vector<int> matchFirst; // index of the first match of each row
    std::vector<Range> queue;
    std::array<ShortMatch, shortLength * shortLength> shortList {};
    uint8_t shortRuns[shortLength][shortLength] {};
    uint64_t row = 0;
    size_t matches = 0; // pairs (i, j) with a[i] == b[j], b[j] not popular
};

} // namespace

namespace {
// One matcher per thread: its buffers serve every pair the thread matches.
// It lives on the heap: a thread that never matches pays nothing for it, and
// the compiler sees a plain object rather than a thread-local one whose
// address it would work out again inside the loops.
Matcher &threadMatcher()
{
    thread_local std::unique_ptr<Matcher> matcher;
    if (!matcher)
        matcher = std::make_unique<Matcher>();
    return *matcher;
}
} // namespace

double StringCorrelation::getTextSimilarity(const QString &a, const QString &b)
{
    return threadMatcher().ratio(a, b);
}

double StringCorrelation::getTextSimilarity(std::u32string_view a, std::u32string_view b)
{
    return threadMatcher().ratio(a, b);
}

void StringCorrelation::setMatchListLimitForTests(qsizetype matches)
{
    matchListLimit.store(matches < 0 ? size_t(1) << 22 : size_t(matches),
                         std::memory_order_relaxed);
}

void StringCorrelation::setShortTextsForTests(bool enabled)
{
    shortTexts.store(enabled, std::memory_order_relaxed);
}

bool StringCorrelation::isSimilar(const QString &a, const QString &b, double threshold)
{
    return getTextSimilarity(a, b) >= threshold;
}

QString StringCorrelation::removePrefixesNumber(const QString &text)
{
    // Unicode digits as well, and "$" as before a final line feed: the
    // rules the names were numbered with.
    static const QRegularExpression prefix(QStringLiteral("^\\d+ *(?=[^\\d].*$)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    const QRegularExpressionMatch m = prefix.match(result);
    if (m.hasMatch())
        result.remove(0, m.capturedLength());
    return result.trimmed();
}

int StringCorrelation::naturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    int zerosTie = 0; // more leading zeros sorts first, as Explorer does
    while (i < a.size() && j < b.size()) {
        const QChar ca = a.at(i);
        const QChar cb = b.at(j);
        if (ca.isDigit() && cb.isDigit()) {
            qsizetype si = i;
            qsizetype sj = j;
            while (si < a.size() && a.at(si) == u'0')
                ++si;
            while (sj < b.size() && b.at(sj) == u'0')
                ++sj;
            qsizetype ei = si;
            qsizetype ej = sj;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Without leading zeros the longer run is the larger number;
            // runs of one length compare digit by digit.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (qsizetype k = 0; k < ei - si; ++k) {
                const int da = a.at(si + k).digitValue();
                const int db = b.at(sj + k).digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            if (zerosTie == 0 && (si - i) != (sj - j))
                zerosTie = (si - i) > (sj - j) ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const char32_t fa = QChar::toCaseFolded(ca.unicode());
        const char32_t fb = QChar::toCaseFolded(cb.unicode());
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    if (zerosTie != 0)
        return zerosTie;
    return a.compare(b); // "A" and "a": a fixed order all the same
}
