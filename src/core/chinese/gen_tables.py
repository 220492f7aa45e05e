#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes zhwiki.cpp: the two traditional/simplified conversion tables.

The data comes from OpenCC's dictionaries (Debian packages opencc and
libopencc-data, Apache-2.0, see NOTICE). Each table maps a source text of one
to four characters to a target of the same length:

  zh2Hant (simplified -> traditional): STCharacters, STPhrases, then the
          Taiwan vocabulary of TWPhrases (打印机 -> 印表機), keyed by the
          simplified form of its phrase.
  zh2Hans (traditional -> simplified): TSCharacters, TSPhrases, then the
          reverse vocabulary of TWPhrasesRev (印表機 -> 打印机).

Last come the vocabulary entries of vocabulary.tsv in this folder, phrases
OpenCC's Taiwan lists lack (帮助文件 -> 說明檔案), each with its source noted.

Where a dictionary lists several targets the first one is the default. Entries
whose target equals the key are kept: they protect a phrase (皇后, 乾隆) from
the conversion of its single characters.

Usage: /usr/bin/python3 gen_tables.py [DICT_DIR] [OUTPUT]
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DICT_DIR = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/opencc"
OUTPUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "zhwiki.cpp")
MAX_KEY = 4
CHUNK = 12000  # bytes per string literal, well below every compiler's limit


def load(name):
    """Reads one OpenCC dictionary as {key: [targets]} in file order."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, name + ".txt")
        subprocess.run(["opencc_dict", "-i", os.path.join(DICT_DIR, name + ".ocd2"),
                        "-o", out, "-f", "ocd2", "-t", "text"], check=True)
        table = {}
        with open(out, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line or "\t" not in line:
                    continue
                key, targets = line.split("\t", 1)
                table[key] = targets.split(" ")
        return table


def usable(key, target):
    return 1 <= len(key) <= MAX_KEY and len(target) == len(key) \
        and "\t" not in key + target and "\n" not in key + target


def load_vocabulary(path=os.path.join(HERE, "vocabulary.tsv")):
    """The entries of vocabulary.tsv as {table name: {key: target}}."""
    tables = {"zh2Hant": {}, "zh2Hans": {}}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) < 4 or fields[0] not in tables or not fields[3].strip():
                sys.exit("vocabulary.tsv:%d: want table, source, target and where it comes from" % number)
            name, key, target = fields[0], fields[1], fields[2]
            if not usable(key, target):
                sys.exit("vocabulary.tsv:%d: source and target of 1-%d characters, of one length"
                         % (number, MAX_KEY))
            tables[name][key] = target
    return tables


def per_char(text, chars):
    return "".join(chars[c][0] if c in chars else c for c in text)


def build():
    st_chars, st_phrases = load("STCharacters"), load("STPhrases")
    ts_chars, ts_phrases = load("TSCharacters"), load("TSPhrases")
    tw_phrases, tw_rev = load("TWPhrases"), load("TWPhrasesRev")

    hant = {}
    for source in (st_chars, st_phrases):
        for key, targets in source.items():
            if usable(key, targets[0]):
                hant[key] = targets[0]
    for key, targets in tw_phrases.items():
        simplified = per_char(key, ts_chars)
        if usable(simplified, targets[0]):
            hant[simplified] = targets[0]

    hans = {}
    for source in (ts_chars, ts_phrases):
        for key, targets in source.items():
            if usable(key, targets[0]):
                hans[key] = targets[0]
    for key, targets in tw_rev.items():
        simplified = per_char(targets[0], ts_chars)
        if usable(key, simplified):
            hans[key] = simplified

    vocabulary = load_vocabulary()
    hant.update(vocabulary["zh2Hant"])
    hans.update(vocabulary["zh2Hans"])
    return hant, hans


def literal(text):
    out = []
    for ch in text:
        if ch in '\\"?':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def chunks(table):
    """Lines "key<TAB>target" in code-point order, cut into literals."""
    pieces, current, size = [], [], 0
    for key in sorted(table):
        line = key + "\t" + table[key] + "\n"
        n = len(line.encode("utf-8"))
        if current and size + n > CHUNK:
            pieces.append("".join(current))
            current, size = [], 0
        current.append(line)
        size += n
    if current:
        pieces.append("".join(current))
    return pieces


def write(hant, hans):
    lines = [
        "// SPDX-License-Identifier: GPL-3.0-or-later AND Apache-2.0",
        "// Generated by gen_tables.py from OpenCC's dictionaries (Apache-2.0, see",
        "// NOTICE in this folder). Do not edit; run the script again instead.",
        '#include "zhwiki.h"',
        "",
        "namespace ZhWiki {",
        "",
    ]
    for name, table in (("zh2Hant", hant), ("zh2Hans", hans)):
        lines.append("// %d entries" % len(table))
        lines.append("static const char *const %sChunks[] = {" % name)
        for piece in chunks(table):
            lines.append('    "%s",' % literal(piece))
        lines.append("    nullptr};")
        lines.append("")
    lines += [
        "const char *const *zh2HantData()",
        "{",
        "    return zh2HantChunks;",
        "}",
        "",
        "const char *const *zh2HansData()",
        "{",
        "    return zh2HansChunks;",
        "}",
        "",
        "} // namespace ZhWiki",
        "",
    ]
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def stats(name, table):
    by_len = [0] * (MAX_KEY + 1)
    for key in table:
        by_len[len(key)] += 1
    same = sum(1 for k, v in table.items() if k == v)
    print("%s: %d entries, keys of 1-4 characters %s, self-mapping %d"
          % (name, len(table), "/".join(str(n) for n in by_len[1:]), same))


if __name__ == "__main__":
    hant_table, hans_table = build()
    write(hant_table, hans_table)
    stats("zh2Hant", hant_table)
    stats("zh2Hans", hans_table)
