#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes a version 3 compound file (512-byte sectors) as an old writer would:
large enough that the allocation table's index runs past the header into two
index sectors of its own, with the high half of every entry's 64-bit size
left as garbage (readers take only the low half in version 3).

    make_old_large.py TARGET

Entries: "Workbook", a stream of BIG bytes in regular sectors, and "Small",
a stream in the mini stream. The layout: the stream's sectors, the mini
stream, the directory, the mini allocation table, then the allocation table,
then its index sectors last (an order the engine's writer does not use).
Stream bytes are a fixed pattern (see pattern()) so a reader's result shows
any misplaced sector.
"""
import struct
import sys

SS, MINI = 512, 64
END, FREE, FATSECT, DIFSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFC
NOSTREAM = 0xFFFFFFFF
BIG = 17 * 1024 * 1024 + 100
SMALL = 1000
GARBAGE = 0x5A17C0DE


def pattern(size, seed):
    out = bytearray(size)
    x = seed
    for i in range(size):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out[i] = (x >> 16) & 0xFF
    return bytes(out)


def units(size, unit):
    return (size + unit - 1) // unit


def entry(name, kind, child, left, right, start, size, high):
    units16 = (name + "\0").encode("utf-16-le")
    return (units16.ljust(64, b"\0") + struct.pack("<HBB", len(units16), kind, 1) +
            struct.pack("<III", left, right, child) + b"\0" * 16 + struct.pack("<I", 0) +
            b"\0" * 16 + struct.pack("<III", start, size, high))


def main(target):
    big, small = pattern(BIG, 7), pattern(SMALL, 11)
    high = GARBAGE
    big_sectors = units(BIG, SS)
    mini_stream = small.ljust(units(SMALL, MINI) * MINI, b"\0")
    mini_sectors = units(len(mini_stream), SS)
    # Sectors before the table: stream, mini stream, directory (4 entries), mini table.
    fixed = big_sectors + mini_sectors + 1 + 1
    fat = difat = 0
    while True:
        total = fixed + fat + difat
        need_fat = units(total, SS // 4)
        need_difat = units(max(0, need_fat - 109), SS // 4 - 1)
        if (need_fat, need_difat) == (fat, difat):
            break
        fat, difat = need_fat, need_difat
    assert difat >= 2, "the file must need two index sectors"
    dir_at = big_sectors + mini_sectors
    minifat_at = dir_at + 1
    fat_at = minifat_at + 1
    difat_at = fat_at + fat
    table = [FREE] * (fat * SS // 4)
    for first, count in ((0, big_sectors), (big_sectors, mini_sectors), (dir_at, 1),
                         (minifat_at, 1)):
        for i in range(count):
            table[first + i] = first + i + 1 if i + 1 < count else END
    for i in range(fat):
        table[fat_at + i] = FATSECT
    for i in range(difat):
        table[difat_at + i] = DIFSECT
    fat_numbers = [fat_at + i for i in range(fat)]
    header_difat = fat_numbers[:109] + [FREE] * (109 - min(109, fat))
    rest = fat_numbers[109:]
    index = b""
    for i in range(difat):
        chunk = rest[i * 127:(i + 1) * 127]
        chunk += [FREE] * (127 - len(chunk))
        nxt = difat_at + i + 1 if i + 1 < difat else END
        index += struct.pack("<128I", *chunk, nxt)
    minifat = [i + 1 if i + 1 < units(SMALL, MINI) else END for i in range(units(SMALL, MINI))]
    minifat += [FREE] * (SS // 4 - len(minifat))
    directory = (entry("Root Entry", 5, 1, NOSTREAM, NOSTREAM, big_sectors, len(mini_stream), high) +
                 entry("Workbook", 2, NOSTREAM, 2, NOSTREAM, 0, BIG, high) +
                 entry("Small", 2, NOSTREAM, NOSTREAM, NOSTREAM, 0, SMALL, high) +
                 entry("", 0, NOSTREAM, NOSTREAM, NOSTREAM, 0, 0, 0))
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6 +
              struct.pack("<IIIIIIIII", 0, fat, dir_at, 0, 4096, minifat_at, 1,
                          difat_at if difat else END, difat) +
              struct.pack("<109I", *header_difat))
    body = (big.ljust(big_sectors * SS, b"\0") + mini_stream.ljust(mini_sectors * SS, b"\0") +
            directory + struct.pack(f"<{SS // 4}I", *minifat) +
            struct.pack(f"<{len(table)}I", *table) + index)
    with open(target, "wb") as f:
        f.write(header + body)


if __name__ == "__main__":
    main(sys.argv[1])
