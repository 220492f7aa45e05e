#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds every compiled-in picture of Cantorel from its sources.

Sources are the Tango icon theme (public domain, Debian package tango-icon-theme)
and the program's own drawings in svg/. The generated files are committed, so a
normal build never runs this script; run it again after changing a drawing or
the table below:

    apt-get install tango-icon-theme librsvg2-bin imagemagick \
        fonts-dejavu-core fonts-noto-cjk
    /usr/bin/python3 resources/make_icons.py

Every output is written through ImageMagick with its metadata stripped, so a
second run over unchanged sources gives the same bytes.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SVG_DIR = os.path.join(HERE, "svg")
TANGO = "/usr/share/icons/Tango"
# The real ImageMagick; a shell wrapper earlier on PATH may stand in for it.
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
RSVG = shutil.which("rsvg-convert") or "rsvg-convert"


# --- recipes -------------------------------------------------------------
# A recipe is a small tuple that says how one picture is made at a given size.

def T(name):
    """A Tango icon, e.g. T("actions/list-add")."""
    return ("tango", name)


def S(name):
    """One of our own drawings, svg/<name>.svg."""
    return ("svg", name)


def B(base, badge, frac=0.6):
    """`base` with `badge` in its lower right corner, `frac` of the size."""
    return ("badge", base, badge, frac)


def STACK(item, count):
    """`count` copies of `item` fanned out from top left to bottom right."""
    return ("stack", item, count)


# Tree items, 16 x 16.
TREE = {
    "cd": T("devices/drive-optical"),
    "dir": T("places/folder"),
    "disk": T("devices/drive-harddisk"),
    "list": S("list16"),
    "music": T("mimetypes/audio-x-generic"),
    "net": S("net"),
    "normal": S("normal"),
    "repair": S("badge_wrench"),
    "select": S("selected"),
    "usb": S("usb16"),
    "wait": S("wait"),
    "warn": T("status/dialog-warning"),
}

PLAYLIST = S("playlist")
FOLDER = T("places/folder")
MUSIC = T("mimetypes/audio-x-generic")

# Toolbar and menu commands, 32 x 32 (cover.ico is handled apart).
TOOLBAR = {
    "about": S("about"),
    "add": S("badge_plus"),
    "addSenior": B(S("funnel"), S("badge_plus")),
    "all": T("actions/edit-select-all"),
    "analysis": S("analysis"),
    "appoint": B(MUSIC, S("badge_cursor"), 0.62),
    "bottom": T("actions/go-bottom"),
    "browse": B(T("status/folder-open"), S("badge_dots"), 0.62),
    "cancel": T("actions/process-stop"),
    "clean": T("actions/edit-clear"),
    "code": T("mimetypes/text-x-script"),
    "content": S("content"),
    "conver": B(PLAYLIST, S("badge_swap")),
    "copy": T("actions/edit-copy"),
    "copyPl": B(PLAYLIST, T("actions/edit-copy"), 0.62),
    "cut": T("actions/edit-cut"),
    "delErr": B(T("status/dialog-warning"), S("badge_del")),
    "delete": S("delete"),
    "delFile": B(MUSIC, T("places/user-trash"), 0.62),
    "delLrc": B(B(T("mimetypes/text-x-generic"), T("devices/audio-input-microphone"), 0.75),
                S("badge_del"), 0.5),
    "delRep": B(STACK(MUSIC, 2), S("badge_del")),
    "delSenior": B(S("funnel"), S("badge_minus")),
    "down": T("actions/go-down"),
    "drag": S("drag"),
    "edit": B(T("mimetypes/text-x-generic"), S("badge_pencil"), 0.7),
    "expPath": B(FOLDER, S("badge_forbid")),
    "fiex": B(PLAYLIST, S("badge_wrench")),
    "files": STACK(MUSIC, 3),
    "find": T("actions/edit-find"),
    "folder": FOLDER,
    "folder2": S("folder2"),
    "hide": S("panel_hide"),
    "higher": B(FOLDER, S("badge_down")),
    "ID3": S("id3"),
    "label": B(T("devices/drive-harddisk"), S("tag"), 0.62),
    "leave": T("actions/system-log-out"),
    "likeDv": B(FOLDER, S("badge_heart")),
    "likePh": B(S("tag"), S("badge_heart")),
    "local1": S("local1"),
    "local2": S("local2"),
    "local3": S("local3"),
    "lock": S("lock"),
    "lower": B(FOLDER, S("badge_up")),
    "lyrics": B(T("mimetypes/text-x-generic"), T("devices/audio-input-microphone"), 0.75),
    "new": T("actions/document-new"),
    "None": T("status/image-missing"),
    "notepad": T("apps/accessories-text-editor"),
    "notsee": S("notsee"),
    "open": T("actions/document-open"),
    "order1": S("order1"),
    "order2": S("order2"),
    "paste": T("actions/edit-paste"),
    "play": S("ctl_play"),
    "playlist": PLAYLIST,
    "plManager": B(STACK(PLAYLIST, 2), T("emblems/emblem-system"), 0.55),
    "random": S("random"),
    "refer": T("actions/document-print-preview"),
    "refresh": T("actions/view-refresh"),
    "rename": S("rename"),
    "reverse": S("reverse"),
    "reverse2": S("reverse2"),
    "save": T("actions/document-save"),
    "saveAs": T("actions/document-save-as"),
    "search": T("actions/system-search"),
    "search3": B(T("actions/system-search"), MUSIC, 0.6),
    "see": S("see"),
    "selected": S("selected"),
    "setup": T("categories/preferences-system"),
    "show": S("panel_show"),
    "sort": S("sort"),
    "sort2": S("sort2"),
    "sort_dir": B(FOLDER, S("badge_sort")),
    "sort_file": B(MUSIC, S("badge_sort")),
    "sort_pl": B(PLAYLIST, S("badge_sort")),
    "start": T("actions/go-jump"),
    "switch": S("switch"),
    "temp": S("temp"),
    "template": T("mimetypes/x-office-document-template"),
    "top": T("actions/go-top"),
    "unlock": S("unlock"),
    "up": T("actions/go-up"),
    "welcome": T("emotes/face-smile"),
}

# Picture manager and search menu, 16 x 16.
ICON16 = {
    "16_163": S("search_163"),
    "16_360": S("search_360"),
    "16_apple": S("search_apple"),
    "16_baidu": S("search_baidu"),
    "16_bing": S("search_bing"),
    "16_copy": T("actions/edit-copy"),
    "16_del": S("delete"),
    "16_export": S("export16"),
    "16_kugou": S("search_kugou"),
    "16_kuwo": S("search_kuwo"),
    "16_paste": T("actions/edit-paste"),
    "16_reduce": S("reduce16"),
    "16_replace": S("replace16"),
}

# Player: repeat modes, sound and the slider knob, 16 x 16.
ICONS16 = {
    "16_always": S("always16"),
    "16_loop": S("loop16"),
    "16_mute": T("status/audio-volume-muted"),
    "16_once": S("once16"),
    "16_play": S("knob16"),
    "16_volum": T("status/audio-volume-high"),
}

# Stay-on-top pin, 12 x 12.
TOP12 = {
    "12_notTop": S("pin_off"),
    "12_top": S("pin_top"),
}

# Player buttons, 48 x 48.
CONTROL48 = {
    "48_continue": S("ctl_continue"),
    "48_next": S("ctl_next"),
    "48_pause": S("ctl_pause"),
    "48_pervious": S("ctl_pervious"),
    "48_play": S("ctl_play"),
    "48_stop": S("ctl_stop"),
}

# (folder, size, table)
GROUPS = [
    ("tree", 16, TREE),
    ("toolbar", 32, TOOLBAR),
    ("icon", 16, ICON16),
    ("icons", 16, ICONS16),
    ("top", 12, TOP12),
    ("control", 48, CONTROL48),
]

COVER_ICO_SIZES = (16, 24, 32, 48)


# --- rendering -----------------------------------------------------------

def run(*args):
    subprocess.run(args, check=True)


class Renderer:
    def __init__(self, workdir):
        self.workdir = workdir
        self.count = 0

    def _tmp(self):
        self.count += 1
        return os.path.join(self.workdir, "r%04d.png" % self.count)

    def render(self, recipe, size):
        """Returns the path of a size x size PNG made from `recipe`."""
        kind = recipe[0]
        out = self._tmp()
        if kind == "tango":
            # The hand-tuned pixel versions look best at their own sizes.
            png = os.path.join(TANGO, "%dx%d" % (size, size), recipe[1] + ".png")
            if os.path.exists(png):
                shutil.copyfile(os.path.realpath(png), out)
            else:
                svg = os.path.join(TANGO, "scalable", recipe[1] + ".svg")
                run(RSVG, "-w", str(size), "-h", str(size), "-o", out, svg)
        elif kind == "svg":
            svg = os.path.join(SVG_DIR, recipe[1] + ".svg")
            run(RSVG, "-w", str(size), "-h", str(size), "-o", out, svg)
        elif kind == "badge":
            base = self.render(recipe[1], size)
            small = max(6, round(size * recipe[3]))
            badge = self.render(recipe[2], small)
            run(CONVERT, base, badge, "-gravity", "southeast", "-composite", out)
        elif kind == "stack":
            count = recipe[2]
            step = max(1, round(size * 0.14))
            small = size - step * (count - 1)
            item = self.render(recipe[1], small)
            args = [CONVERT, "-size", "%dx%d" % (size, size), "xc:none"]
            for i in range(count):
                args += [item, "-geometry", "+%d+%d" % (i * step, i * step), "-composite"]
            run(*args, out)
        else:
            raise ValueError("unknown recipe %r" % (recipe,))
        return out


def finish(src, dest, size):
    """Writes `src` as a clean RGBA PNG of exactly size x size."""
    run(CONVERT, src, "-background", "none", "-gravity", "center",
        "-extent", "%dx%d" % (size, size), "-strip",
        "-define", "png:exclude-chunks=date,time", "PNG32:" + dest)


# --- the QR-like placeholder ---------------------------------------------

def write_qr_svg(path):
    """Draws a square of modules that looks like a QR code and encodes nothing.

    Three finder squares, the timing rows and a fixed pseudo-random fill, so
    every run draws the same picture.
    """
    n = 25
    grid = [[None] * n for _ in range(n)]

    def finder(r0, c0):
        for r in range(-1, 8):
            for c in range(-1, 8):
                rr, cc = r0 + r, c0 + c
                if 0 <= rr < n and 0 <= cc < n:
                    ring = max(abs(r - 3), abs(c - 3))
                    grid[rr][cc] = ring in (0, 1, 3) if r in range(7) and c in range(7) else False

    finder(0, 0)
    finder(0, n - 7)
    finder(n - 7, 0)
    for i in range(8, n - 8):
        grid[6][i] = grid[i][6] = (i % 2 == 0)
    # Small alignment square.
    for r in range(-2, 3):
        for c in range(-2, 3):
            grid[n - 7 + r][n - 7 + c] = max(abs(r), abs(c)) != 1
    seed = 0x5EED
    for r in range(n):
        for c in range(n):
            if grid[r][c] is None:
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                grid[r][c] = (seed >> 16) & 1 == 1
    quiet = 3.5
    size = n + 2 * quiet
    rects = []
    for r in range(n):
        c = 0
        while c < n:
            if grid[r][c]:
                start = c
                while c < n and grid[r][c]:
                    c += 1
                rects.append('<rect x="%g" y="%g" width="%d" height="1"/>'
                             % (start + quiet, r + quiet, c - start))
            else:
                c += 1
    with open(path, "w", encoding="utf-8") as f:
        f.write("<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n")
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" '
                'viewBox="0 0 %g %g" shape-rendering="crispEdges">\n' % (size, size))
        f.write("  <!-- Placeholder square in the manner of a QR code; it encodes nothing."
                " Written by make_icons.py. -->\n")
        f.write('  <rect width="%g" height="%g" fill="#ffffff"/>\n' % (size, size))
        f.write('  <g fill="#000000">\n')
        for rect in rects:
            f.write("    %s\n" % rect)
        f.write("  </g>\n</svg>\n")


# --- resource file -------------------------------------------------------

def write_qrc(path):
    """Lists every picture under the resource paths the program uses.

    Folder "tree" holds ":/tree/images/<name>", and so on; the about page is
    ":/html/about.html".
    """
    sections = []
    for folder, _size, table in GROUPS:
        names = [n + ".png" for n in table]
        if folder == "toolbar":
            names.append("cover.ico")
        sections.append((folder, "images/", folder, names))
    sections.append(("about", "images/", "about", ["icon128.png", "qr.png"]))
    sections.append(("html", "", "html", ["about.html"]))
    lines = ["<!DOCTYPE RCC>", "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->",
             "<!-- Written by make_icons.py; see ICONS.md. -->",
             '<RCC version="1.0">']
    for prefix, alias_dir, folder, names in sections:
        lines.append('  <qresource prefix="/%s">' % prefix)
        for name in sorted(names, key=str.lower):
            lines.append('    <file alias="%s%s">%s/%s</file>' % (alias_dir, name, folder, name))
        lines.append("  </qresource>")
    lines.append("</RCC>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# --- ICONS.md ------------------------------------------------------------

NOTES_HEAD = """# Compiled-in pictures

Written by `make_icons.py` from its tables; edit those, not this file.

All pictures are built by `make_icons.py` (run it with `/usr/bin/python3`) and
committed, so a normal build only compiles `icons.qrc`. `check_icons.py`
checks that every resource path the program uses is listed in `icons.qrc`,
exists, has its size and is distinct, and that rcc accepts the file.

Sources and licences:

- **Tango**: the Tango icon theme, Debian package `tango-icon-theme`, released into
  the public domain by its authors. The 16, 22, 24 and 32 pixel versions are the
  theme's hand-made PNGs; other sizes are rendered from its scalable SVGs.
- **Own**: drawings made for Cantorel, in `svg/`, under the program's licence
  (GPL-3.0-or-later). `svg/qr.svg` is drawn by `make_icons.py` and encodes nothing.
  The search pictures of `icon/` are generic magnifiers with a letter or number;
  they are not the logos of any service.
- Rendering: `rsvg-convert` (librsvg2-bin) and ImageMagick; the lettering uses the
  DejaVu Sans and Noto Sans CJK fonts (fonts-dejavu-core, fonts-noto-cjk).

A source written "A + badge B" is picture A with B drawn smaller in its lower
right corner; "N x A" is N copies of A fanned out.
"""


def describe(recipe):
    kind = recipe[0]
    if kind == "tango":
        return "Tango `%s`" % recipe[1]
    if kind == "svg":
        return "own `svg/%s.svg`" % recipe[1]
    if kind == "badge":
        return "%s + badge %s" % (describe(recipe[1]), describe(recipe[2]))
    if kind == "stack":
        return "%d x %s" % (recipe[2], describe(recipe[1]))
    raise ValueError(recipe)


def licence(recipe):
    text = describe(recipe)
    parts = []
    if "Tango" in text:
        parts.append("public domain (Tango)")
    if "own" in text:
        parts.append("GPL-3.0-or-later (own)")
    return ", ".join(parts)


def write_notes(path):
    rows = []
    for folder, size, table in GROUPS:
        for name in sorted(table, key=str.lower):
            rows.append((folder, name + ".png", size, table[name]))
        if folder == "toolbar":
            rows.append((folder, "cover.ico", "/".join(map(str, COVER_ICO_SIZES)),
                         T("mimetypes/image-x-generic")))
    rows.append(("about", "icon128.png", 128, S("logo128")))
    rows.append(("about", "qr.png", 128, S("qr")))
    with open(path, "w", encoding="utf-8") as f:
        f.write(NOTES_HEAD)
        current = None
        for folder, name, size, recipe in rows:
            if folder != current:
                current = folder
                f.write("\n## `:/%s/images/`\n\n" % folder)
                f.write("| File | Pixels | Source | Licence |\n|---|---|---|---|\n")
            f.write("| `%s/%s` | %s | %s | %s |\n"
                    % (folder, name, size, describe(recipe), licence(recipe)))
        f.write("\n## `:/html/`\n\n| File | Source | Licence |\n|---|---|---|\n"
                "| `html/about.html` | own text | GPL-3.0-or-later |\n")


# --- main ----------------------------------------------------------------

def main():
    if not os.path.isdir(TANGO):
        sys.exit("make_icons: %s is missing (apt-get install tango-icon-theme)" % TANGO)
    with tempfile.TemporaryDirectory() as work:
        r = Renderer(work)
        made = 0
        for folder, size, table in GROUPS:
            os.makedirs(os.path.join(HERE, folder), exist_ok=True)
            for name, recipe in sorted(table.items()):
                finish(r.render(recipe, size), os.path.join(HERE, folder, name + ".png"), size)
                made += 1

        # Cover picture as a Windows icon with several sizes inside.
        layers = [r.render(T("mimetypes/image-x-generic"), s) for s in COVER_ICO_SIZES]
        run(CONVERT, *layers, "-strip", os.path.join(HERE, "toolbar", "cover.ico"))
        made += 1

        # About window: the logo and the placeholder square.
        os.makedirs(os.path.join(HERE, "about"), exist_ok=True)
        finish(r.render(S("logo128"), 128), os.path.join(HERE, "about", "icon128.png"), 128)
        write_qr_svg(os.path.join(SVG_DIR, "qr.svg"))
        finish(r.render(S("qr"), 128), os.path.join(HERE, "about", "qr.png"), 128)
        made += 2
    write_qrc(os.path.join(HERE, "icons.qrc"))
    write_notes(os.path.join(HERE, "ICONS.md"))
    print("make_icons: wrote %d pictures, icons.qrc and ICONS.md" % made)


if __name__ == "__main__":
    main()
