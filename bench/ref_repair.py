#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reference for bench_cli: the repair search in plain Python on the same
# corpus. Reads the playlist, finds the entries whose file is missing, lists
# the start folder once (files in name order, then sub-folders), compares
# each missing entry's name with every file name by difflib's ratio and keeps
# those at or above the threshold, best first. Prints the candidates as JSON.
import difflib
import json
import os
import sys

playlist, threshold = sys.argv[1], int(sys.argv[2]) / 100.0
folder = os.path.dirname(os.path.abspath(playlist))
with open(playlist, encoding="utf-8-sig") as f:
    entries = [line.strip() for line in f if line.strip() and not line.startswith("#")]


def native(entry):
    return os.path.join(folder, entry.replace("\\", "/"))


missing = [(i, e) for i, e in enumerate(entries) if not os.path.isfile(native(e))]

files = []


def walk(path):
    names = sorted(os.listdir(path))
    subs = []
    for n in names:
        full = os.path.join(path, n)
        if os.path.isdir(full):
            subs.append(full)
        else:
            stem, _ = os.path.splitext(n)
            files.append((full, stem))
    for s in subs:
        walk(s)


walk(folder)
out = []
for position, entry in missing:
    name = os.path.splitext(entry.replace("\\", "/").rsplit("/", 1)[-1])[0]
    found = []
    for full, stem in files:
        r = difflib.SequenceMatcher(None, name, stem).ratio()
        if r >= threshold:
            found.append({"path": os.path.relpath(full, folder), "similarity": r})
    found.sort(key=lambda c: -c["similarity"])
    out.append({"position": position, "entry": entry, "candidates": found})
print(json.dumps({"entries": len(entries), "missing": out}, ensure_ascii=False))
