#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of every fuzz target into the folder given
(default: build-fuzz/seeds). One sub-folder per target, a few small inputs
each: the everyday forms of every format plus a few awkward ones."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), '..', 'build-fuzz', 'seeds')

M3U = [
    b'#EXTM3U\r\n#EXTINF:215,Artist - Title\r\nMusic\\a.mp3\r\n#EXTINF:-1,x\r\nE:\\Music\\b.flac\r\n',
    b'a.mp3\nsub/b.mp3\n\n  c.wma  \n/abs/d.ogg\n',
    '\ufeff#EXTM3U\n#EXTINF:1,歌手 - 歌名\n音乐\\歌.mp3\n'.encode('utf-8'),
    '#EXTM3U\n#EXTINF:1,歌\n歌.mp3\n'.encode('gbk'),
    '\ufeff#EXTM3U\n歌.mp3\n'.encode('utf-16-le'),
    b'\\\\server\\share\\x.mp3\n\\Music\\rooted.mp3\n..\\up.mp3\n',
]
PLS = [
    b'[playlist]\r\nFile1=Music\\a.mp3\r\nTitle1=A\r\nLength1=215\r\n'
    b'File2=b.flac\r\nNumberOfEntries=2\r\nVersion=2\r\n',
    b'[playlist]\nfile3=c.mp3\nFILE1=a.mp3\nFile2 = b.mp3\nNumberOfEntries=9\n',
    '[playlist]\nFile1=歌.mp3\n'.encode('gbk'),
]
WPL = [
    b'<?wpl version="1.0"?>\r\n<smil>\r\n<head>\r\n<meta name="Generator" content="x"/>\r\n'
    b'<title>My list</title>\r\n</head>\r\n<body>\r\n<seq>\r\n'
    b'<media src="Music\\a.mp3"/>\r\n<media src="..\\b &amp; c.flac" tid="{1}"/>\r\n'
    b'</seq>\r\n</body>\r\n</smil>\r\n',
    '<smil><head><title>歌单</title></head><body><seq><media src="歌.mp3"/>'
    '<media src=\'x.mp3\'></media></seq></body></smil>'.encode('utf-8'),
    b'<smil><body><seq><media src="a&#x41;&#65;&lt;.mp3"/><media/></seq></body>',
]
TEMPLATES = [
    b'#EXTM3U\r\n[!Musics]#EXTINF:[!Length],[!Artist] - [!Title]\r\n[!Path2]\r\n[!Musics]',
    b'[playlist]\r\n[!Musics]File[!Number]=[!Path]\r\nTitle[!Number]=[!Title]\r\n'
    b'Length[!Number]=[!Length]\r\n[!Musics]NumberOfEntries=[!Count]\r\nVersion=2\r\n',
    b'<?wpl version="1.0"?><smil><head><title>[!Name]</title></head><body><seq>'
    b'[!Musics]<media src="[!Path2]"/>[!Musics]</seq></body></smil>\0T\nAl\nAr\n\n\n\nT3\n\n\nName',
    b'[!Musics][!Musics][!Musics]\0a & b\n<c>\n"d"',
    b'[!Number][!FileName][!Album][!Path1][!Extension][!Unknown]',
]
LRC = [
    '[ti:x]\n[ar:y]\n[offset:500]\n[00:05.00][00:20.00]副歌\n[01:02.345]Hello\nplain\n'.encode('utf-8'),
    b'[00:01]a\r\n[00:02:50]b\r[1:2.3]c\x85[99:59.999]d\n[offset:-1000]\n',
    'just plain text\n第二行\u2028third'.encode('utf-8'),
    b'[00:00.00]<00:00.50>w<00:01.00>o\n[12:34.5.6]bad\n[:]\n[00:]\n',
]


def wma_record(units, text):
    return struct.pack('<Q', units) + text.encode('utf-16-le') + b'\0\0'


WMA = [
    wma_record(50000000, '[00:05.00]副歌') + wma_record(620000000, 'Hello'),
    wma_record(0, '') + wma_record(2**64 - 1, 'end'),
    wma_record(10000000, 'a')[:-1],
    struct.pack('<Q', 1) + b'\x00\xd8\x00\x00',
]


def hdrop(paths, wide=True):
    files = b''.join((p.encode('utf-16-le') if wide else p.encode('latin-1')) +
                     (b'\0\0' if wide else b'\0') for p in paths)
    files += b'\0\0' if wide else b'\0'
    return struct.pack('<IiiII', 20, 0, 0, 0, 1 if wide else 0) + files


HDROP = [
    hdrop(['C:\\Music\\a.mp3', 'D:\\歌\\b.flac']),
    hdrop(['C:\\x.mp3'], wide=False),
    hdrop([]),
    struct.pack('<IiiII', 0xffffffff, 0, 0, 0, 1) + b'a\0\0\0',
]
MOUNTINFO = [
    b'22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n'
    b'40 22 8:17 / /media/user/STICK rw,nosuid - vfat /dev/sdb1 rw,uid=1000\n'
    b'41 22 0:50 / /mnt/share rw - cifs //server/share rw\n'
    b'42 22 0:5 / /proc rw - proc proc rw\n',
    b'50 22 8:33 /sub /media/bind rw - ext4 /dev/sdc1 rw\n'
    b'51 22 8:34 / /media/with\\040space rw - exfat /dev/sdc2 rw\n'
    b'52 22 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n'
    b'53 22 0:60 / /net rw shared:5 master:2 - nfs4 host:/export rw\n',
    b'bad line\n1 2 3\n60 22 8:1 / /x rw - \n',
]
TEXT = [
    b'\x00' + 'UTF-8 文字 ✓\n'.encode('utf-8'),
    b'\x01' + '\ufeff文字'.encode('utf-16-le'),
    b'\x04' + '中文文字，简体。'.encode('gbk'),
    b'\x07' + '中文文字，繁體。'.encode('big5'),
    b'\x06' + '\U0001F600 中文'.encode('gb18030'),
    b'\x00\xff\xfe\xc3\x28\xe2\x82',
    b'\x08caf\xe9 na\xefve\n',
]

SEEDS = {
    'fuzz_playlist_m3u': M3U, 'fuzz_playlist_m3u8': M3U,
    'fuzz_playlist_pls': PLS, 'fuzz_playlist_wpl': WPL,
    'fuzz_template': TEMPLATES,
    'fuzz_temporary_template': [bytes([0]) + s for s in M3U[:3]] +
                               [bytes([2]) + s for s in PLS] + [bytes([3]) + s for s in WPL],
    'fuzz_lrc': LRC, 'fuzz_wma_lyrics': WMA, 'fuzz_hdrop': HDROP,
    'fuzz_mountinfo': MOUNTINFO, 'fuzz_textcodec': TEXT,
}

for target, seeds in SEEDS.items():
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    for i, seed in enumerate(seeds):
        with open(os.path.join(folder, 'seed%02d' % i), 'wb') as f:
            f.write(seed)
print('seeds written to', os.path.abspath(out))
