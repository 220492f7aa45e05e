#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the compiled-in pictures against the resource paths the program uses.

    /usr/bin/python3 resources/check_icons.py [path/to/rcc]

Fails when icons.qrc lists a path too many or too few, when a listed file is
missing, is not the picture it claims to be or has the wrong size, when two
pictures are the same bytes, when ICONS.md does not account for a file, or
when rcc refuses the resource file.
"""

import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))

# Every resource path the program refers to, with the pixel size of each group.
EXPECTED = [
    (":/tree/images/", 16, "cd dir disk list music net normal repair select usb wait warn"),
    (":/toolbar/images/", 32,
     "about add addSenior all analysis appoint bottom browse cancel clean code content "
     "conver copy copyPl cut delErr delete delFile delLrc delRep delSenior down drag "
     "edit expPath fiex files find folder folder2 hide higher ID3 label leave likeDv "
     "likePh local1 local2 local3 lock lower lyrics new None notepad notsee open order1 "
     "order2 paste play playlist plManager random refer refresh rename reverse reverse2 "
     "save saveAs search search3 see selected setup show sort sort2 sort_dir sort_file "
     "sort_pl start switch temp template top unlock up welcome"),
    (":/icon/images/", 16,
     "16_163 16_360 16_apple 16_baidu 16_bing 16_copy 16_del 16_export 16_kugou "
     "16_kuwo 16_paste 16_reduce 16_replace"),
    (":/top/images/", 12, "12_notTop 12_top"),
    (":/icons/images/", 16, "16_always 16_loop 16_mute 16_once 16_play 16_volum"),
    (":/control/images/", 48,
     "48_continue 48_next 48_pause 48_pervious 48_play 48_stop"),
    (":/about/images/", 128, "icon128 qr"),
]
COVER_ICO = ":/toolbar/images/cover.ico"
ABOUT_HTML = ":/html/about.html"


class Checker:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL: " + what)
        return ok


def read_qrc(path):
    """Maps each resource path of the .qrc file to the file on disk."""
    entries = {}
    duplicates = []
    root = ET.parse(path).getroot()
    for section in root.iter("qresource"):
        prefix = section.get("prefix", "/").rstrip("/") + "/"
        for node in section.iter("file"):
            name = node.get("alias") or node.text
            res = ":" + prefix + name
            if res in entries:
                duplicates.append(res)
            entries[res] = os.path.join(os.path.dirname(path), node.text)
    return entries, duplicates


def png_size(data):
    """(width, height) of PNG bytes, or None when they are not a PNG."""
    if len(data) < 24 or data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def ico_sizes(data):
    """The image sizes inside .ico bytes, or None when they are not an icon."""
    if len(data) < 6:
        return None
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if reserved != 0 or kind != 1 or count == 0 or len(data) < 6 + 16 * count:
        return None
    sizes = []
    for i in range(count):
        w, h = data[6 + 16 * i], data[7 + 16 * i]
        sizes.append((w or 256, h or 256))
    return sizes


def find_rcc(argv):
    if len(argv) > 1:
        return argv[1]
    for cand in ("/usr/lib/qt6/libexec/rcc", "/usr/lib/x86_64-linux-gnu/qt6/libexec/rcc"):
        if os.path.exists(cand):
            return cand
    return None


def main(argv):
    c = Checker()
    qrc = os.path.join(HERE, "icons.qrc")
    entries, duplicates = read_qrc(qrc)
    c.check(not duplicates, "icons.qrc lists a path twice: %s" % duplicates)

    wanted = {}
    for prefix, size, names in EXPECTED:
        for name in names.split():
            wanted[prefix + name + ".png"] = size
    expected_paths = set(wanted) | {COVER_ICO, ABOUT_HTML}
    for res in sorted(expected_paths - set(entries)):
        c.check(False, "icons.qrc lacks %s" % res)
    for res in sorted(set(entries) - expected_paths):
        c.check(False, "icons.qrc lists %s, which the program does not use" % res)

    seen = {}
    for res in sorted(expected_paths & set(entries)):
        path = entries[res]
        if not c.check(os.path.isfile(path), "%s: file %s is missing" % (res, path)):
            continue
        with open(path, "rb") as f:
            data = f.read()
        digest = hashlib.sha256(data).hexdigest()
        c.check(digest not in seen, "%s is the same picture as %s" % (res, seen.get(digest)))
        seen[digest] = res
        if res in wanted:
            size = wanted[res]
            c.check(png_size(data) == (size, size),
                    "%s: expected a %dx%d PNG, found %s" % (res, size, size, png_size(data)))
        elif res == COVER_ICO:
            sizes = ico_sizes(data)
            c.check(sizes is not None and (16, 16) in sizes and (32, 32) in sizes,
                    "%s: expected an icon with 16 and 32 pixel images, found %s" % (res, sizes))
        elif res == ABOUT_HTML:
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError:
                text = ""
            c.check("Cantorel" in text and "</html>" in text and "简介" in text,
                    "%s: not the Chinese about page of Cantorel" % res)

    # ICONS.md must account for every picture.
    with open(os.path.join(HERE, "ICONS.md"), encoding="utf-8") as f:
        notes = f.read()
    for res in sorted(expected_paths - {ABOUT_HTML}):
        rel = os.path.relpath(entries.get(res, res), HERE) if res in entries else res
        c.check("`%s`" % rel in notes, "ICONS.md does not record %s" % rel)

    rcc = find_rcc(argv)
    if c.check(rcc is not None and os.path.exists(rcc), "rcc not found (pass its path)"):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "icons.cpp")
            proc = subprocess.run([rcc, qrc, "-o", out], capture_output=True, text=True)
            c.check(proc.returncode == 0 and os.path.getsize(out) > 0,
                    "rcc refused icons.qrc: %s" % proc.stderr.strip())
            listing = subprocess.run([rcc, "--list-mapping", qrc],
                                     capture_output=True, text=True)
            mapped = {line.split("\t")[0] for line in listing.stdout.splitlines() if line}
            c.check(listing.returncode != 0 or mapped == expected_paths,
                    "rcc maps other paths than expected: %s"
                    % sorted(mapped ^ expected_paths))

    print("icons: %d passed, %d failed" % (c.passed, c.failed))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
