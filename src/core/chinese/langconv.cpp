// SPDX-License-Identifier: GPL-3.0-or-later
#include "langconv.h"

#include "zhwiki.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr uint64_t EMPTY_SLOT = ~uint64_t(0);

uint64_t slotKey(int entry, char32_t c)
{
    return (uint64_t(uint32_t(entry)) << 21) | uint64_t(c & 0x1FFFFF);
}

size_t slotOf(uint64_t key, size_t mask)
{
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

// Code points of a text; a lone surrogate stands for itself so that it
// passes through unchanged.
template<typename F> void forEachCodePoint(QStringView text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            f(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else {
            f(char32_t(u));
        }
    }
}

void appendCodePoint(QString &out, char32_t c)
{
    if (c > 0xFFFF) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

QHash<QString, const ConvertMap *> &registryStorage()
{
    static QHash<QString, const ConvertMap *> maps;
    return maps;
}

// The two tables of the program, built once on first use (thread-safe
// static initialisation) and never changed afterwards.
struct DefaultMaps
{
    ConvertMap hant = ConvertMap::fromChunks(QStringLiteral("zh-hant"), ZhWiki::zh2HantData());
    ConvertMap hans = ConvertMap::fromChunks(QStringLiteral("zh-hans"), ZhWiki::zh2HansData());
    DefaultMaps()
    {
        registery(hant.name(), &hant);
        registery(hans.name(), &hans);
    }
};

const DefaultMaps &defaultMaps()
{
    static const DefaultMaps maps;
    return maps;
}

} // namespace

bool Node::is_original_long_word() const
{
    return is_original && from_word.toUcs4().size() > 1;
}

ConvertMap::ConvertMap(const QString &name, const Table &table)
    : m_name(name)
{
    for (const auto &row : table)
        insert(row.first, row.second);
}

ConvertMap ConvertMap::fromChunks(const QString &name, const char *const *chunks)
{
    ConvertMap map;
    map.m_name = name;
    for (; chunks && *chunks; ++chunks) {
        const QString text = QString::fromUtf8(*chunks);
        QStringView rest(text);
        while (!rest.isEmpty()) {
            qsizetype nl = rest.indexOf(QLatin1Char('\n'));
            if (nl < 0)
                nl = rest.size();
            const QStringView line = rest.left(nl);
            rest = rest.mid(std::min(nl + 1, rest.size()));
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab <= 0)
                continue;
            map.insert(line.left(tab).toString(), line.mid(tab + 1).toString());
        }
    }
    return map;
}

void ConvertMap::insert(const QString &key, const QString &target)
{
    if (key.isEmpty())
        return;
    int e = 0;
    forEachCodePoint(key, [&](char32_t c) {
        m_entries[size_t(e)].have_child = true;
        int next = child(e, c);
        if (next < 0)
            next = addChild(e, c);
        e = next;
    });
    Entry &entry = m_entries[size_t(e)];
    // A key always converts to something: an empty target means "itself".
    const QString &to = target.isEmpty() ? key : target;
    entry.is_tail = true;
    entry.toOffset = int32_t(m_targets.size());
    entry.toLength = int32_t(to.size());
    m_targets.append(to);
}

int ConvertMap::child(int entry, char32_t c) const
{
    if (entry == 0 && c < 0x10000)
        return m_rootBmp[c];
    if (m_slotKeys.empty())
        return -1;
    const uint64_t key = slotKey(entry, c);
    const size_t mask = m_slotKeys.size() - 1;
    for (size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
        if (m_slotKeys[s] == key)
            return m_slotValues[s];
        if (m_slotKeys[s] == EMPTY_SLOT)
            return -1;
    }
}

int ConvertMap::addChild(int entry, char32_t c)
{
    const int index = int(m_entries.size());
    m_entries.push_back(Entry());
    if (entry == 0 && c < 0x10000) {
        m_rootBmp[c] = index;
        return index;
    }
    if ((m_slotCount + 1) * 2 > m_slotKeys.size())
        growSlots();
    const uint64_t key = slotKey(entry, c);
    const size_t mask = m_slotKeys.size() - 1;
    size_t s = slotOf(key, mask);
    while (m_slotKeys[s] != EMPTY_SLOT)
        s = (s + 1) & mask;
    m_slotKeys[s] = key;
    m_slotValues[s] = index;
    ++m_slotCount;
    return index;
}

void ConvertMap::growSlots()
{
    std::vector<uint64_t> keys(std::max<size_t>(1024, m_slotKeys.size() * 2), EMPTY_SLOT);
    std::vector<int32_t> values(keys.size(), -1);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < m_slotKeys.size(); ++i) {
        if (m_slotKeys[i] == EMPTY_SLOT)
            continue;
        size_t s = slotOf(m_slotKeys[i], mask);
        while (keys[s] != EMPTY_SLOT)
            s = (s + 1) & mask;
        keys[s] = m_slotKeys[i];
        values[s] = m_slotValues[i];
    }
    m_slotKeys.swap(keys);
    m_slotValues.swap(values);
}

Node ConvertMap::operator[](const QString &text) const
{
    Node node;
    node.from_word = text;
    node.to_word = text;
    int e = text.isEmpty() ? -1 : 0;
    forEachCodePoint(text, [&](char32_t c) {
        if (e >= 0)
            e = child(e, c);
    });
    if (e <= 0)
        return node;
    const Entry &entry = m_entries[size_t(e)];
    node.is_tail = entry.is_tail;
    node.have_child = entry.have_child;
    node.is_original = false;
    if (entry.toOffset >= 0)
        node.to_word = m_targets.mid(entry.toOffset, entry.toLength);
    return node;
}

bool ConvertMap::contains(const QString &text) const
{
    int e = text.isEmpty() ? -1 : 0;
    forEachCodePoint(text, [&](char32_t c) {
        if (e >= 0)
            e = child(e, c);
    });
    return e > 0;
}

const QHash<QString, const ConvertMap *> &MAPS()
{
    defaultMaps();
    return registryStorage();
}

void registery(const QString &name, const ConvertMap *map)
{
    registryStorage().insert(name, map);
}

void StatesMachine::append(int32_t value, std::vector<Piece> &pieces)
{
    pieces.push_back(Piece { final, value });
    final = int32_t(pieces.size() - 1);
    ++len;
}

std::optional<StatesMachine> StatesMachine::feed(char32_t c, const ConvertMap &map,
                                                 std::vector<Piece> &pieces)
{
    if (state == END) {
        state = START;
        return feed(c, map, pieces);
    }
    const int e = map.child(pool, c);
    const bool is_tail = e < 0 || map.entry(e).is_tail;
    const bool have_child = e >= 0 && map.entry(e).have_child;
    const int32_t unconverted = -int32_t(c) - 1;

    if (!have_child) {
        if (!is_tail) { // cannot happen: an entry that is no key is a prefix
            state = FAIL;
            return std::nullopt;
        }
        // TAIL. A waiting machine whose phrase did not come true fails; its
        // twin that took the characters one by one goes on.
        if (state == WAIT_TAIL && e < 0) {
            state = FAIL;
            return std::nullopt;
        }
        append(e >= 0 ? e : unconverted, pieces);
        pool = 0;
        poolLength = 0;
        state = END;
        return std::nullopt;
    }

    if (state == WAIT_TAIL && !is_tail) { // CONNECTOR while waiting: the phrase grows
        pool = e;
        ++poolLength;
        return std::nullopt;
    }
    StatesMachine copy = *this;
    copy.state = WAIT_TAIL;
    copy.pool = e;
    copy.poolLength = poolLength + 1;
    if (is_tail) { // MATCHED_SWITCH: take the phrase, and let a copy look for a longer one
        append(e, pieces);
        pool = 0;
        poolLength = 0;
        state = END;
        return copy;
    }
    // CONNECTOR at the start: the character as it is, and a copy that waits
    append(unconverted, pieces);
    state = END;
    return copy;
}

Converter::Converter(const QString &to_encoding)
    : m_map(MAPS().value(to_encoding))
{
    if (!m_map) {
        static const ConvertMap none;
        qWarning().noquote() << "Chinese conversion: unknown target" << to_encoding
                             << "- the text is left as it is";
        m_map = &none;
    }
}

Converter::Converter(const ConvertMap &map)
    : m_map(&map)
{
}

QString Converter::convert(const QString &text)
{
    m_result.clear();
    m_result.reserve(text.size());
    m_machines.assign(1, StatesMachine());
    m_pieces.clear();
    m_flushAt = m_historyLimit;
    forEachCodePoint(text, [this](char32_t c) { feed(c); });
    commit(true);
    QString result;
    result.swap(m_result);
    return result;
}

void Converter::feed(char32_t c)
{
    m_copies.clear();
    const size_t n = m_machines.size();
    for (size_t i = 0; i < n; ++i) {
        if (std::optional<StatesMachine> copy = m_machines[i].feed(c, *m_map, m_pieces))
            m_copies.push_back(*copy);
    }
    m_machines.insert(m_machines.end(), m_copies.begin(), m_copies.end());

    // Drop failed machines, and of machines in the same state (all ended
    // ones, or the ones waiting on the same pool) keep only the one with the
    // fewest units, the earliest on a tie. Such machines read the rest of the
    // text identically and their copies keep the order of their parents, so
    // the dropped ones could never win a commit; without this the number of
    // machines would grow with every overlapping phrase.
    size_t kept = 0;
    for (size_t i = 0; i < m_machines.size(); ++i) {
        const StatesMachine &m = m_machines[i];
        if (m.state == StatesMachine::FAIL)
            continue;
        const int key = m.state == StatesMachine::END ? -1 : m.pool;
        bool dropped = false;
        for (size_t j = 0; j < kept; ++j) {
            StatesMachine &other = m_machines[j];
            const int otherKey = other.state == StatesMachine::END ? -1 : other.pool;
            if (otherKey != key)
                continue;
            if (m.len < other.len) {
                // The later one wins: remove the earlier, keep list order.
                std::move(m_machines.begin() + j + 1, m_machines.begin() + kept,
                          m_machines.begin() + j);
                --kept;
                break;
            }
            dropped = true;
            break;
        }
        if (!dropped)
            m_machines[kept++] = m;
    }
    m_machines.resize(kept);

    const bool allEnded
        = std::all_of(m_machines.begin(), m_machines.end(),
                      [](const StatesMachine &m) { return m.state == StatesMachine::END; });
    if (allEnded)
        commit(false);
    else if (m_pieces.size() > m_flushAt)
        flushSharedHistory();
}

void Converter::commit(bool atEnd)
{
    // At the end a machine still waiting for a longer phrase is dropped; its
    // twin in END holds the same characters.
    const StatesMachine *best = nullptr;
    for (const StatesMachine &m : m_machines) {
        if (atEnd && m.state != StatesMachine::END)
            continue;
        if (!best || m.len < best->len)
            best = &m;
    }
    if (best)
        emitChain(best->final);
    m_pieces.clear();
    m_machines.assign(1, StatesMachine());
    m_flushAt = m_historyLimit;
}

void Converter::emitChain(int32_t last)
{
    m_scratch.clear();
    for (int32_t p = last; p >= 0; p = m_pieces[size_t(p)].parent)
        m_scratch.push_back(m_pieces[size_t(p)].value);
    const QChar *targets = m_map->targets();
    for (auto it = m_scratch.rbegin(); it != m_scratch.rend(); ++it) {
        if (*it >= 0) {
            const ConvertMap::Entry &e = m_map->entry(*it);
            m_result.append(targets + e.toOffset, e.toLength);
        } else {
            appendCodePoint(m_result, char32_t(-(*it + 1)));
        }
    }
}

void Converter::flushSharedHistory()
{
    // Every live machine descends from the one that ended a few characters
    // ago, so their texts share a beginning that no later choice can change:
    // write it out and keep only what follows.
    std::vector<std::vector<int32_t>> chains(m_machines.size());
    size_t common = SIZE_MAX;
    for (size_t i = 0; i < m_machines.size(); ++i) {
        std::vector<int32_t> &chain = chains[i];
        for (int32_t p = m_machines[i].final; p >= 0; p = m_pieces[size_t(p)].parent)
            chain.push_back(p);
        std::reverse(chain.begin(), chain.end());
        if (i == 0) {
            common = chain.size();
        } else {
            size_t k = 0;
            while (k < common && k < chain.size() && chain[k] == chains[0][k])
                ++k;
            common = k;
        }
    }
    if (common == 0 || common == SIZE_MAX) {
        m_flushAt = std::max(m_historyLimit, m_pieces.size() * 2);
        return;
    }
    emitChain(chains[0][common - 1]);

    std::vector<Piece> kept;
    std::vector<int32_t> remap(m_pieces.size(), -1);
    for (size_t i = 0; i < m_machines.size(); ++i) {
        int32_t previous = -1;
        for (size_t k = common; k < chains[i].size(); ++k) {
            const int32_t old = chains[i][k];
            if (remap[size_t(old)] < 0) {
                kept.push_back(Piece { previous, m_pieces[size_t(old)].value });
                remap[size_t(old)] = int32_t(kept.size() - 1);
            }
            previous = remap[size_t(old)];
        }
        m_machines[i].final = previous;
    }
    m_pieces.swap(kept);
    m_flushAt = std::max(m_historyLimit, m_pieces.size() * 2);
}
