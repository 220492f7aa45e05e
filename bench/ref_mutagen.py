#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reference for bench_cli: reads the tags of the files named on the command
# line with mutagen (title, artist, album, year, genre, length, bit rate and
# the pictures) and prints them as one JSON array, as `tags read` does.
import json
import sys

import mutagen
from mutagen import aac


def text(tags, *keys):
    for key in keys:
        try:
            value = tags[key]
        except (KeyError, ValueError, TypeError):
            continue
        return str(value[0] if isinstance(value, list) and value else value)
    return ""


out = []
for path in sys.argv[1:]:
    record = {"path": path, "title": "", "artist": "", "album": "", "year": "", "genre": "",
              "length": 0, "bitrate": "", "pictures": []}
    try:
        f = mutagen.File(path)
        if path.endswith(".aac") and (f is None or type(f).__name__ == "APEv2File"):
            f = aac.AAC(path)
    except Exception:
        f = None
    if f is not None:
        tags = f.tags or {}
        record["title"] = text(tags, "TIT2", "title", "Title", "\xa9nam")
        record["artist"] = text(tags, "TPE1", "artist", "Artist", "\xa9ART")
        record["album"] = text(tags, "TALB", "album", "Album", "\xa9alb")
        record["year"] = text(tags, "TDRC", "date", "Year", "\xa9day")
        record["genre"] = text(tags, "TCON", "genre", "Genre", "\xa9gen")
        record["length"] = f.info.length
        record["bitrate"] = "%d KB" % round(getattr(f.info, "bitrate", 0) / 1000)
        pictures = list(getattr(f, "pictures", []))
        if hasattr(tags, "getall"):
            pictures += tags.getall("APIC")
        for p in pictures:
            record["pictures"].append({"type": int(p.type), "mime": p.mime, "desc": p.desc,
                                       "width": getattr(p, "width", 0), "height": getattr(p, "height", 0),
                                       "bytes": len(p.data)})
    out.append(record)
print(json.dumps(out, ensure_ascii=False))
