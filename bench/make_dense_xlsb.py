#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""A small .xlsb whose first sheet inflates to a large part of number cells,
content to its last row, so trimming keeps it whole (the shape that makes
`--explain` hold the most memory: the trimmed sheet is as large as the input's).

    make_dense_xlsb.py IN.xlsb OUT.xlsb --rows N [--columns C]

IN's first sheet is replaced; every other part is copied; its binary index,
which would name offsets of the old sheet, is left out with its relationship.
"""
import argparse
import re
import struct
import zipfile


def record(kind, data):
    head = bytes([kind]) if kind < 0x80 else bytes([(kind & 0x7F) | 0x80, kind >> 7])
    size, out = len(data), b""
    while True:
        byte = size & 0x7F
        size >>= 7
        out += bytes([byte | (0x80 if size else 0)])
        if not size:
            return head + out + data


def sheet(rows, columns):
    dim = struct.pack("<4I", 0, rows - 1, 0, columns - 1)
    parts = [record(129, b""), record(148, dim), record(145, b"")]
    for r in range(rows):
        parts.append(record(0, struct.pack("<IIHBBB", r, 0, 300, 0, 0, 0) +
                            struct.pack("<III", 1, 0, columns - 1)))
        for c in range(columns):
            rk = ((r * columns + c) % 100000) << 2 | 2  # an integer
            parts.append(record(2, struct.pack("<III", c, 0, rk)))
    parts += [record(146, b""), record(130, b"")]
    return b"".join(parts)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--rows", type=int, required=True)
    p.add_argument("--columns", type=int, default=8)
    a = p.parse_args()
    with zipfile.ZipFile(a.input) as z, zipfile.ZipFile(a.output, "w", zipfile.ZIP_DEFLATED) as out:
        for info in z.infolist():
            data = z.read(info.filename)
            if "binaryIndex" in info.filename:
                continue
            if info.filename == "xl/worksheets/sheet1.bin":
                data = sheet(a.rows, a.columns)
            elif info.filename.endswith(".rels"):
                data = re.sub(rb"<Relationship [^>]*binaryIndex[^>]*/>", b"", data)
            elif info.filename == "[Content_Types].xml":
                data = re.sub(rb"<Override [^>]*binaryIndex[^>]*/>", b"", data)
            out.writestr(info, data, zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main()
