#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Prints what olefile reads from a compound file, one line per entry the tree reaches:
id, name (UTF-16LE hex), type, colour, left, right, child, CLSID, state bits, created,
modified, size, and for streams the length and CRC-32 of the bytes olefile reads.
Used by the compound-file tests as a reader independent of the engine."""
import sys
import zlib

import olefile


def main(path):
    ole = olefile.OleFileIO(path)
    paths = {}

    def walk(entry, prefix):
        for kid in entry.kids:
            paths[kid.sid] = prefix + [kid.name]
            walk(kid, prefix + [kid.name])

    walk(ole.root, [])
    print("version", ole.dll_version if hasattr(ole, "dll_version") else 0, ole.sector_size)
    for entry in ole.direntries:
        if entry is None:
            continue
        digest = "-"
        if entry.entry_type == olefile.STGTY_STREAM:
            data = ole.openstream(paths[entry.sid]).read()
            digest = "%d:%08x" % (len(data), zlib.crc32(data) & 0xFFFFFFFF)
        print("\t".join(str(x) for x in [
            entry.sid, entry.name_utf16.hex(), entry.entry_type, entry.color,
            entry.sid_left, entry.sid_right, entry.sid_child, entry.clsid or "-",
            entry.dwUserFlags, entry.createTime, entry.modifyTime, entry.size, digest]))


if __name__ == "__main__":
    main(sys.argv[1])
