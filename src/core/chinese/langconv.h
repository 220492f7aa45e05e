// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// The result of looking a text up in a convert map. A text without an entry
// is "original": it converts to itself and ends every phrase that reaches it.
struct Node
{
    QString from_word;
    QString to_word;
    bool is_tail = true;
    bool have_child = false;
    bool is_original = true;

    // An original text of more than one character: a phrase that was
    // hoped for but is not in the table.
    bool is_original_long_word() const;
};

// A conversion table prepared for phrase matching: every key and every
// proper prefix of a key has an entry (is_tail, have_child, to_word). The
// entries form a trie over code points, so a machine can walk from its pool
// to the pool plus one character in a single step.
class ConvertMap
{
public:
    using Table = QList<QPair<QString, QString>>;

    ConvertMap() = default;
    ConvertMap(const QString &name, const Table &table);
    // Reads the generated "source<TAB>target\n" chunks of zhwiki.h.
    static ConvertMap fromChunks(const QString &name, const char *const *chunks);

    QString name() const { return m_name; }
    Node operator[](const QString &text) const;
    bool contains(const QString &text) const;
    // Keys and prefixes that have an entry.
    qsizetype size() const { return qsizetype(m_entries.size()) - 1; }

    // Fast path used by the state machines. Entry 0 is the empty text.
    struct Entry
    {
        int32_t toOffset = -1; // into the target buffer; -1: only a prefix
        int32_t toLength = 0; // in UTF-16 units
        bool is_tail = false;
        bool have_child = false;
    };
    // The entry for the text of `entry` followed by `c`, or -1.
    int child(int entry, char32_t c) const;
    const Entry &entry(int index) const { return m_entries[size_t(index)]; }
    const QChar *targets() const { return m_targets.constData(); }

private:
    void insert(const QString &key, const QString &target);
    int addChild(int entry, char32_t c);
    void growSlots();

    QString m_name;
    std::vector<Entry> m_entries { Entry() };
    QString m_targets;
    // Children of the empty text in the Basic Multilingual Plane, directly.
    std::vector<int32_t> m_rootBmp = std::vector<int32_t>(0x10000, -1);
    // Every other (entry, character) -> child, open addressing.
    std::vector<uint64_t> m_slotKeys;
    std::vector<int32_t> m_slotValues;
    size_t m_slotCount = 0;
};

// The registered convert maps by target name: exactly "zh-hant" and
// "zh-hans", built on first use and then shared read-only by all threads.
const QHash<QString, const ConvertMap *> &MAPS();
void registery(const QString &name, const ConvertMap *map);

// The pieces that machines have produced since the last commit, as a tree:
// a machine's text is the chain from its last piece back to the root, so a
// machine is copied without copying its text.
struct Piece
{
    int32_t parent; // -1: first piece after the commit
    int32_t value; // >= 0: a map entry whose target is the text; < 0: code point -(c + 1)
};

// One way of cutting the text into phrases and single characters.
class StatesMachine
{
public:
    enum State { START, END, FAIL, WAIT_TAIL };

    State state = START;
    int32_t final = -1; // last piece of the text produced since the last commit
    int len = 0; // units produced: characters or phrases
    int pool = 0; // map entry of the characters that may still become a phrase
    int poolLength = 0; // in characters

    // Feeds one character; a machine that forks hands back its copy.
    std::optional<StatesMachine> feed(char32_t c, const ConvertMap &map,
                                      std::vector<Piece> &pieces);

private:
    void append(int32_t value, std::vector<Piece> &pieces);
};

// Phrase-aware conversion with one of the registered maps. Between two
// commits every cut of the text into table phrases and single characters is
// followed; the cut with the fewest pieces wins, and among equally short cuts
// the one whose phrase match started first. Used by one thread at a time.
class Converter
{
public:
    explicit Converter(const QString &to_encoding);
    explicit Converter(const ConvertMap &map);

    QString convert(const QString &text);
    // How many pieces may pile up between two commits before the beginning
    // that all live machines share is written out (memory for text without
    // commit points). Small limits let tests exercise it.
    void setHistoryLimit(size_t pieces) { m_historyLimit = std::max<size_t>(1, pieces); }

private:
    void feed(char32_t c);
    void commit(bool atEnd);
    void flushSharedHistory();
    void emitChain(int32_t last);

    const ConvertMap *m_map;
    std::vector<StatesMachine> m_machines;
    std::vector<StatesMachine> m_copies;
    std::vector<Piece> m_pieces;
    std::vector<int32_t> m_scratch;
    size_t m_historyLimit = 4096;
    size_t m_flushAt = 0;
    QString m_result;
};
