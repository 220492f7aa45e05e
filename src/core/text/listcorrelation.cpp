// SPDX-License-Identifier: GPL-3.0-or-later
#include "listcorrelation.h"

#include "parallel.h"
#include "pinyintable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Rank of a character in a key: the classes are tested in this order.
uint32_t rankOf(char32_t c)
{
    if (QChar::isDigit(c))
        return 6;
    if (c >= 0x4E00 && c <= 0x9FA5)
        return 2; // Chinese
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF))
        return 3; // CJK punctuation, full-width forms
    if (c >= 0xAC00 && c <= 0xD7A3)
        return 5; // Korean
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)
        || (c >= 0x3400 && c <= 0x4DBF))
        return 4; // Japanese
    if (c >= 0x20 && c <= 0x7E)
        return 1; // ASCII
    return 6;
}

// Sort keys of many texts in one buffer. A key is a sequence of elements,
// each a sequence of units:
//   number element:    0, count of digits, digits (leading zeros dropped)
//   character element: rank 1-6, key text as code points + 1, 0
// and keys order as their units do, one by one (a shorter key that is a
// prefix first). Each unit is stored as bytes that keep that order under
// memcmp: below 0xC0 one byte; below 0xC0 + 48 * 256 two bytes, the first
// 0xC0-0xEF; below 2^24 0xF0 and three bytes; else 0xF1 and four bytes
// (all big-endian). The first byte tells the form, so comparing the bytes
// compares the units, and a key that is a prefix in units is one in bytes.
class SortKeys
{
public:
    explicit SortKeys(qsizetype count)
    {
        m_start.reserve(size_t(count) + 1);
        m_start.push_back(0);
    }

    void add(const QString &text)
    {
        std::vector<char32_t> &cps = m_codePoints;
        cps.clear();
        const qsizetype n = text.size();
        const QChar *s = text.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s[i].unicode();
            if (QChar::isHighSurrogate(u) && i + 1 < n
                && QChar::isLowSurrogate(s[i + 1].unicode())) {
                cps.push_back(QChar::surrogateToUcs4(u, s[i + 1].unicode()));
                ++i;
            } else {
                cps.push_back(u);
            }
        }
        size_t i = 0;
        if (!cps.empty() && QChar::isDigit(cps[0])) {
            // The leading run is one number, compared by value however long.
            size_t end = 0;
            while (end < cps.size() && QChar::isDigit(cps[end]))
                ++end;
            size_t first = 0;
            while (first + 1 < end && QChar::digitValue(cps[first]) == 0)
                ++first;
            unit(0);
            unit(uint32_t(end - first));
            for (size_t k = first; k < end; ++k)
                unit(uint32_t(QChar::digitValue(cps[k])));
            i = end;
        }
        for (; i < cps.size(); ++i) {
            const char32_t c = cps[i];
            const uint32_t rank = rankOf(c);
            unit(rank);
            const char *pinyin = rank == 2 ? PinyinTable::reading(c) : nullptr;
            if (pinyin) {
                for (; *pinyin; ++pinyin)
                    unit(uint32_t(uchar(*pinyin)) + 1);
            } else {
                unit(uint32_t(c) + 1);
            }
            unit(0);
        }
        m_start.push_back(m_bytes.size());
    }

    // Below 0 when key x orders first, 0 when the keys are equal.
    int compare(int x, int y) const
    {
        const size_t px = m_start[size_t(x)], lx = m_start[size_t(x) + 1] - px;
        const size_t py = m_start[size_t(y)], ly = m_start[size_t(y) + 1] - py;
        const int c = std::memcmp(m_bytes.data() + px, m_bytes.data() + py, std::min(lx, ly));
        return c != 0 ? c : (lx < ly ? -1 : (lx > ly ? 1 : 0));
    }

    // The keys of `other` after these ones.
    void append(const SortKeys &other)
    {
        const size_t offset = m_bytes.size();
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        for (size_t k = 1; k < other.m_start.size(); ++k)
            m_start.push_back(offset + other.m_start[k]);
    }

    // The first eight bytes of a key as a number (zeros after a shorter
    // key): a different head orders two keys without reading them.
    uint64_t head(int x) const
    {
        const size_t p = m_start[size_t(x)], l = std::min<size_t>(m_start[size_t(x) + 1] - p, 8);
        uint64_t h = 0;
        for (size_t k = 0; k < 8; ++k)
            h = h << 8 | (k < l ? m_bytes[p + k] : 0);
        return h;
    }

private:
    void unit(uint32_t v)
    {
        if (v < 0xC0) {
            m_bytes.push_back(uint8_t(v));
        } else if (v < 0xC0 + 48 * 256) {
            const uint32_t w = v - 0xC0;
            m_bytes.push_back(uint8_t(0xC0 + (w >> 8)));
            m_bytes.push_back(uint8_t(w));
        } else if (v < (uint32_t(1) << 24)) {
            m_bytes.push_back(0xF0);
            m_bytes.push_back(uint8_t(v >> 16));
            m_bytes.push_back(uint8_t(v >> 8));
            m_bytes.push_back(uint8_t(v));
        } else {
            m_bytes.push_back(0xF1);
            m_bytes.push_back(uint8_t(v >> 24));
            m_bytes.push_back(uint8_t(v >> 16));
            m_bytes.push_back(uint8_t(v >> 8));
            m_bytes.push_back(uint8_t(v));
        }
    }

    std::vector<uint8_t> m_bytes;
    std::vector<size_t> m_start;
    std::vector<char32_t> m_codePoints;
};

template<typename TextOf> QList<int> sortedOrder(qsizetype count, TextOf textOf, bool desc)
{
    // The keys of long lists are made on every core, in ranges of texts,
    // and joined in order.
    const int threads = Parallel::partsFor(count, 4096);
    std::vector<SortKeys> parts;
    for (int t = 0; t < threads; ++t)
        parts.emplace_back(count / threads + 1);
    Parallel::run(threads, [&](int t) {
        for (qsizetype i = count * t / threads; i < count * (t + 1) / threads; ++i)
            parts[size_t(t)].add(textOf(i));
    });
    SortKeys &keys = parts.front();
    for (size_t t = 1; t < parts.size(); ++t)
        keys.append(parts[t]);
    // Sorted by key, equal keys in their first order (the index decides),
    // which is what a stable sort gives.
    struct Item
    {
        uint64_t head;
        int index;
    };
    std::vector<Item> items(static_cast<size_t>(count));
    for (int i = 0; i < int(count); ++i)
        items[size_t(i)] = { keys.head(i), i };
    const auto before = [&](const Item &x, const Item &y) {
        if (x.head != y.head)
            return desc ? y.head < x.head : x.head < y.head;
        const int c = keys.compare(x.index, y.index);
        return c != 0 ? (desc ? c > 0 : c < 0) : x.index < y.index;
    };
    // Ranges sorted on every core, then merged pairwise; the order is a
    // total one, so the result is the same however the work is cut.
    std::vector<size_t> bounds;
    for (int t = 0; t <= threads; ++t)
        bounds.push_back(size_t(count * t / threads));
    Parallel::run(threads, [&](int t) {
        std::sort(items.begin() + long(bounds[size_t(t)]),
                  items.begin() + long(bounds[size_t(t) + 1]), before);
    });
    std::vector<Item> merged(items.size());
    while (bounds.size() > 2) {
        // Neighbouring ranges merged in pairs; an odd last one is copied.
        const int pairs = int(bounds.size()) / 2;
        Parallel::run(pairs, [&](int k) {
            const size_t from = bounds[size_t(2 * k)], middle = bounds[size_t(2 * k + 1)];
            const size_t to
                = size_t(2 * k + 2) < bounds.size() ? bounds[size_t(2 * k + 2)] : middle;
            std::merge(items.begin() + long(from), items.begin() + long(middle),
                       items.begin() + long(middle), items.begin() + long(to),
                       merged.begin() + long(from), before);
        });
        std::vector<size_t> next;
        for (size_t k = 0; k + 1 < bounds.size(); k += 2)
            next.push_back(bounds[k]);
        next.push_back(bounds.back());
        items.swap(merged);
        bounds.swap(next);
    }
    std::vector<int> order(static_cast<size_t>(count));
    for (size_t k = 0; k < items.size(); ++k)
        order[k] = items[k].index;
    return QList<int>(order.begin(), order.end());
}

} // namespace

QList<int> ListCorrelation::stringsSortOrder(const QStringList &texts, bool desc)
{
    return sortedOrder(
        texts.size(), [&](qsizetype i) -> const QString & { return texts.at(i); }, desc);
}

QStringList ListCorrelation::stringsSort(const QStringList &texts, bool desc)
{
    QStringList result;
    result.reserve(texts.size());
    for (int i : stringsSortOrder(texts, desc))
        result.append(texts.at(i));
    return result;
}

QList<QStringList> ListCorrelation::stringsSort(const QList<QStringList> &rows, bool desc,
                                                int column)
{
    const QList<int> order = sortedOrder(
        rows.size(),
        [&](qsizetype i) { return column >= 0 ? rows.at(i).value(column) : QString(); }, desc);
    QList<QStringList> result;
    result.reserve(rows.size());
    for (int i : order)
        result.append(rows.at(i));
    return result;
}

QStringList ListCorrelation::deleteEmptyStringList(const QStringList &list)
{
    QStringList result;
    result.reserve(list.size());
    for (const QString &s : list) {
        if (!s.trimmed().isEmpty())
            result.append(s);
    }
    return result;
}
