#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reference for bench_cli: reads tab-separated pairs from standard input and
# prints difflib's ratio of each pair, one per line, as
# `cantorel-cli text similarity --pairs` does.
import difflib
import sys

out = []
for line in sys.stdin.buffer.read().decode("utf-8").split("\n"):
    if not line:
        continue
    a, b = line.rstrip("\r").split("\t", 1)
    out.append(repr(difflib.SequenceMatcher(None, a, b).ratio()))
sys.stdout.write("\n".join(out) + "\n")
