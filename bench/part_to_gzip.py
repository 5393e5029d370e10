#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes one part of a zip package as a gzip file holding the very same
deflate data (not deflated again), so that inflating it costs what inflating
the part costs.

    part_to_gzip.py PACKAGE PART OUT.gz
"""
import struct
import sys
import zipfile


def main(package, part, out):
    with zipfile.ZipFile(package) as z, open(package, "rb") as f:
        info = z.getinfo(part)
        if info.compress_type != zipfile.ZIP_DEFLATED:
            sys.exit(f"{part} is not deflated")
        f.seek(info.header_offset)
        header = f.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        f.seek(info.header_offset + 30 + name_length + extra_length)
        data = f.read(info.compress_size)
    with open(out, "wb") as g:
        g.write(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff")
        g.write(data)
        g.write(struct.pack("<II", info.CRC, info.file_size & 0xFFFFFFFF))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
