#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Copies a compound file into version 4 (4,096-byte sectors) with olefile as the reader:
same directory entries, same stream bytes. The layout differs on purpose from the engine's
writer: regular streams in reverse order, then the mini stream, the directory, the mini
allocation table and the allocation table last. Unreached entries become free entries.
    make_v4.py SOURCE TARGET"""
import struct
import sys

import olefile

SS = 4096
END, FREE, FATSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD


def units(size, unit):
    return (size + unit - 1) // unit


def main(source, target):
    ole = olefile.OleFileIO(source)
    ole.directory_fp.seek(0)
    raw = ole.directory_fp.read()
    entries = [bytearray(raw[i:i + 128]) for i in range(0, len(raw) - 127, 128)]
    data = {}

    def walk(entry, prefix):
        for kid in entry.kids:
            if kid.entry_type == olefile.STGTY_STREAM:
                data[kid.sid] = ole.openstream(prefix + [kid.name]).read()
            walk(kid, prefix + [kid.name])

    walk(ole.root, [])
    sectors, fat = [], {}

    def chain(blob):
        count = units(len(blob), SS)
        start = len(sectors)
        for i in range(count):
            sectors.append(blob[i * SS:(i + 1) * SS].ljust(SS, b"\0"))
            fat[start + i] = start + i + 1 if i + 1 < count else END
        return start if count else END

    def place(sid, start, size):
        struct.pack_into("<IQ", entries[sid], 116, start, size)

    for sid in sorted(data, reverse=True):
        if len(data[sid]) >= 4096:
            place(sid, chain(data[sid]), len(data[sid]))
    mini, minifat = bytearray(), []
    for sid in sorted(data):
        blob = data[sid]
        if 0 < len(blob) < 4096:
            start, count = len(mini) // 64, units(len(blob), 64)
            mini += blob.ljust(count * 64, b"\0")
            minifat += [start + i + 1 if i + 1 < count else END for i in range(count)]
            place(sid, start, len(blob))
        elif not blob:
            place(sid, END, 0)
    for sid, entry in enumerate(entries):
        reached = ole.direntries[sid] if sid < len(ole.direntries) else None
        if reached is None:
            entries[sid] = bytearray(68) + struct.pack("<III", FREE, FREE, FREE) + bytearray(48)
        elif entry[66] == olefile.STGTY_STORAGE:
            place(sid, 0, 0)
    place(0, chain(bytes(mini)) if mini else END, len(mini))
    directory = b"".join(entries)
    directory += (bytearray(68) + struct.pack("<III", FREE, FREE, FREE) + bytearray(48)) * (
        units(len(directory), SS) * SS // 128 - len(entries))
    first_dir = chain(directory)
    minifat_bytes = struct.pack("<%dI" % len(minifat), *minifat)
    minifat_bytes += struct.pack("<I", FREE) * ((units(len(minifat_bytes), SS) * SS - len(minifat_bytes)) // 4)
    first_minifat = chain(minifat_bytes) if minifat else END
    fat_count = units(len(sectors) + units(len(sectors), 1024) + 1, 1024)
    first_fat = len(sectors)
    for i in range(fat_count):
        fat[first_fat + i] = FATSECT
    table = [fat.get(i, FREE) for i in range(fat_count * 1024)]
    for i in range(fat_count):
        sectors.append(struct.pack("<1024I", *table[i * 1024:(i + 1) * 1024]))
    assert fat_count <= 109
    header = bytearray(512)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 24, 0x3E, 4, 0xFFFE, 12, 6)
    struct.pack_into("<IIIIIIIIII", header, 40, units(len(directory), SS), fat_count, first_dir,
                     0, 4096, first_minifat, units(len(minifat_bytes), SS) if minifat else 0,
                     END, 0, 0)
    difat = [first_fat + i for i in range(fat_count)] + [FREE] * (109 - fat_count)
    struct.pack_into("<109I", header, 76, *difat)
    with open(target, "wb") as out:
        out.write(bytes(header).ljust(SS, b"\0") + b"".join(sectors))


if __name__ == "__main__":
    main(*sys.argv[1:])
