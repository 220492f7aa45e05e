#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the corpus that bench_cli runs the command-line program on.

Usage:
    /usr/bin/python3 make_cli_corpus.py OUTDIR

Everything is drawn from fixed seeds, so two runs give the same files:

tags/        2,000 mixed music files (copies of tests/fixtures/make_music.py's
             kinds, round robin); tags/list.txt names them, one per line
pairs.tsv    1,000,000 tab-separated file-name pairs (half of them a name and
             a slightly edited copy of it)
titles.txt   100,000 music titles, Chinese, Latin and mixed, one per line
simplified.txt  10 MB of simplified Chinese text in lines (sentences and runs of
             characters drawn from the whole common range)
tree/        100,000 files in 5,000 folders (50 top folders of 100 each):
             music files of several kinds, pictures, lyrics and playlists
playlist/    list.m3u8 with 100,000 entries (relative, with backslashes),
             90 % of them present under playlist/music
repair/      list.m3u8 with 1,000 entries of which 50 are missing, and a
             start folder of 2,100 music files (the missing ones renamed
             slightly, as files are when a collection is tidied)
"""

import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

ARTISTS = ["周杰伦", "王菲", "陈奕迅", "邓紫棋", "林俊杰", "Taylor Swift", "Adele", "Coldplay",
           "Beyond", "张学友", "Michael Jackson", "五月天", "蔡依林", "孙燕姿", "Queen", "刘德华"]
TITLES = ["晴天", "稻香", "十年", "红豆", "海阔天空", "光年之外", "Love Story", "Hello", "Yellow",
          "Billie Jean", "吻别", "倔强", "七里香", "Rolling in the Deep", "江南", "后来", "青花瓷",
          "小幸运", "Bohemian Rhapsody", "夜曲", "告白气球", "Someone Like You", "演员", "平凡之路"]
EXTENSIONS = [".mp3", ".flac", ".m4a", ".wma"]

SENTENCES = [
    "我们在这里学习计算机技术，并且认真地讨论软件的发展方向。",
    "这个国家的经济发展很快，许多城市都建起了新的图书馆和体育馆。",
    "他说这首歌曲的旋律优美，歌词写得也很感人，适合在车里听。",
    "请把这些音乐文件复制到优盘里，然后按照歌手的名字整理好。",
    "历史记录显示，这里的天气在夏天比较热，冬天却很少下雪。",
    "专辑里的每一首歌都经过了精心的录制和后期处理。",
    "网络上的资料虽然丰富，但是我们还是应该仔细核对来源。",
    "电视台报道了运动员在比赛中获得冠军的消息，观众们非常兴奋。",
    "这台机器的说明书写得很详细，连维修的方法都画出来了。",
    "妈妈准备了丰盛的晚饭，一家人围坐在桌子旁边聊天。",
    "开发人员发现了程序里的问题，并在当天发布了修复版本。",
    "图书馆里有很多关于中国传统文化的书籍，学生们经常来这里阅读。",
]


def file_name(rng):
    kind = rng.randrange(3)
    if kind == 0:
        return "%02d %s - %s%s" % (rng.randrange(1, 100), rng.choice(ARTISTS), rng.choice(TITLES),
                                   rng.choice(EXTENSIONS))
    if kind == 1:
        return rng.choice(TITLES) + " - " + rng.choice(ARTISTS) + rng.choice(EXTENSIONS)
    return rng.choice(ARTISTS) + "-" + rng.choice(TITLES) + " (Live)" + rng.choice(EXTENSIONS)


def edited(rng, name):
    for _ in range(rng.randrange(4)):
        if not name:
            break
        at = rng.randrange(len(name))
        if rng.randrange(2):
            name = name[:at] + name[at + 1:]
        else:
            name = name[:at] + chr(ord("a") + rng.randrange(26)) + name[at:]
    return name


def touch(path, data=b""):
    with open(path, "wb") as f:
        f.write(data)


def make_tags(out):
    made = os.path.join(out, "tags-kinds")
    subprocess.run(["/usr/bin/python3", os.path.join(HERE, "..", "tests", "fixtures", "make_music.py"), made],
                   check=True, stdout=subprocess.DEVNULL)
    kinds = sorted(k for k in os.listdir(made) if os.path.isfile(os.path.join(made, k)))
    folder = os.path.join(out, "tags")
    os.makedirs(folder)
    names = []
    for i in range(2000):
        kind = kinds[i % len(kinds)]
        to = os.path.join(folder, "%04d_%s" % (i, kind))
        shutil.copyfile(os.path.join(made, kind), to)
        names.append(to)
    with open(os.path.join(folder, "list.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(names) + "\n")
    shutil.rmtree(made)


def make_pairs(out):
    rng = random.Random(42)
    with open(os.path.join(out, "pairs.tsv"), "w", encoding="utf-8", newline="\n") as f:
        for _ in range(1000000):
            a = file_name(rng)
            b = edited(rng, a) if rng.randrange(2) else file_name(rng)
            f.write(a + "\t" + b + "\n")


def make_titles(out):
    rng = random.Random(7)
    with open(os.path.join(out, "titles.txt"), "w", encoding="utf-8", newline="\n") as f:
        for i in range(100000):
            kind = rng.randrange(4)
            if kind == 0:
                t = rng.choice(TITLES)
            elif kind == 1:
                t = rng.choice(ARTISTS) + " - " + rng.choice(TITLES)
            elif kind == 2:
                t = "%d %s" % (rng.randrange(1, 300), rng.choice(TITLES))
            else:
                t = rng.choice(TITLES) + " " + "".join(rng.choice("abcdefghijKLMNOP 0123") for _ in range(6))
            f.write(t + "\n")


def make_simplified(out):
    rng = random.Random(3)
    size = 0
    with open(os.path.join(out, "simplified.txt"), "w", encoding="utf-8", newline="\n") as f:
        while size < 10 * 1000 * 1000:
            # Sentences, and runs of any common characters so that the
            # phrase tables are searched widely, not only for a few phrases.
            if rng.randrange(2):
                line = "".join(rng.choice(SENTENCES) for _ in range(rng.randrange(1, 6)))
            else:
                line = "".join(chr(rng.randrange(0x4E00, 0x9FA6)) for _ in range(rng.randrange(10, 80)))
            line += "\n"
            f.write(line)
            size += len(line.encode("utf-8"))


def make_tree(out):
    rng = random.Random(11)
    root = os.path.join(out, "tree")
    kinds = [".mp3", ".mp3", ".flac", ".wma", ".m4a", ".ogg", ".jpg", ".lrc", ".txt"]
    for top in range(50):
        for sub in range(100):
            folder = os.path.join(root, "歌手%02d" % top, "专辑 %03d" % sub)
            os.makedirs(folder)
            names = []
            for k in range(20):
                if k == 0 and sub % 10 == 0:
                    ext = ".m3u8"
                else:
                    ext = rng.choice(kinds)
                name = "%02d %s%s" % (k, rng.choice(TITLES), ext)
                names.append(name)
            for name in names:
                data = b""
                if name.endswith(".m3u8"):
                    data = "\n".join(n for n in names if not n.endswith(".m3u8")).encode("utf-8") + b"\n"
                touch(os.path.join(folder, name), data)


def make_playlist(out):
    rng = random.Random(5)
    root = os.path.join(out, "playlist")
    lines = []
    for i in range(100000):
        folder = "d%02d\\s%02d" % (i % 50, (i // 50) % 20)
        name = "%05d %s%s" % (i, rng.choice(TITLES), rng.choice(EXTENSIONS))
        lines.append("music\\" + folder + "\\" + name)
        if i % 10 != 3:
            path = os.path.join(root, "music", folder.replace("\\", "/"))
            os.makedirs(path, exist_ok=True)
            touch(os.path.join(path, name))
    with open(os.path.join(root, "list.m3u8"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("#EXTM3U\n" + "\n".join(lines) + "\n")


def make_repair(out):
    rng = random.Random(9)
    root = os.path.join(out, "repair")
    music = os.path.join(root, "music")
    lines = []
    made = 0
    for i in range(1000):
        folder = "d%02d" % (i % 30)
        os.makedirs(os.path.join(music, folder), exist_ok=True)
        name = file_name(rng)
        stem, ext = os.path.splitext(name)
        name = "%04d %s%s" % (i, stem, ext)
        lines.append("music\\" + folder + "\\" + name)
        if i % 20 == 7:
            # Missing: the file is there under a slightly different name.
            touch(os.path.join(music, folder, edited(rng, stem) + " (2)" + ext))
        else:
            touch(os.path.join(music, folder, name))
        made += 1
    while made < 2100:
        folder = os.path.join(music, "more%02d" % (made % 30))
        os.makedirs(folder, exist_ok=True)
        touch(os.path.join(folder, "%04d %s" % (made, file_name(rng))))
        made += 1
    with open(os.path.join(root, "list.m3u8"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    for make in (make_tags, make_pairs, make_titles, make_simplified, make_tree, make_playlist, make_repair):
        make(out)


if __name__ == "__main__":
    main()
