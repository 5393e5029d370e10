#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Compares recompressed packages with plainly trimmed ones: every part's
uncompressed bytes, name, order, timestamp and extra field equal; for
workbooks openpyxl reads, the same values, formulas and styles. Pictures
(PNG and JPEG in xl/media and the preview) may be smaller instead: then the
same pixels (ImageMagick's compare), the same chunks or segments, stored or
deflated, whichever is smaller. Every package's records are checked as a
strict reader does (local header against central record, the version needed
for deflate; unzip -t). Prints one line per package and the totals.

    recompress_check.py TRIMMED_DIR RECOMPRESSED_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile


PICTURES = {"png": 0, "jpeg": 0, "before": 0, "after": 0}


def png_chunks(data):
    """Every chunk whole, each run of IDAT as one entry."""
    chunks, at = [], 8
    while at + 12 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind = data[at + 4:at + 8]
        if kind != b"IDAT":
            chunks.append(data[at:at + 12 + length])
        elif not chunks or chunks[-1] != b"IDAT":
            chunks.append(b"IDAT")
        at += 12 + length
    return chunks


def jpeg_segments(data):
    """Application and comment segments and the frame marker, up to the first scan."""
    kept, at = [], 2
    while at + 4 <= len(data):
        code, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if 0xE0 <= code <= 0xEF or code == 0xFE:
            kept.append(data[at:at + 2 + length])
        elif code in (0xC0, 0xC1, 0xC2):
            kept.append(bytes([code]))
        if code == 0xDA:
            break
        at += 2 + length
    return kept


def is_picture_part(name):
    lower = name.lower()
    return lower.startswith("xl/media/") or lower.startswith("docprops/thumbnail.")


def differing_pixels(old, new):
    with tempfile.TemporaryDirectory() as tmp:
        paths = [os.path.join(tmp, "old"), os.path.join(tmp, "new")]
        for path, data in zip(paths, (old, new)):
            with open(path, "wb") as f:
                f.write(data)
        run = subprocess.run(["compare", "-metric", "AE"] + paths + ["null:"],
                             capture_output=True, text=True)
        return run.stderr.strip()


def same_picture(name, old, new):
    if len(new) >= len(old):
        return "%s changed without getting smaller" % name
    if old.startswith(b"\x89PNG\r\n\x1a\n"):
        if png_chunks(old) != png_chunks(new):
            return "chunks of %s differ" % name
        PICTURES["png"] += 1
    elif old.startswith(b"\xff\xd8\xff"):
        if jpeg_segments(old) != jpeg_segments(new):
            return "segments of %s differ" % name
        PICTURES["jpeg"] += 1
    else:
        return "%s is no picture but changed" % name
    pixels = differing_pixels(old, new)
    if pixels != "0":
        return "pixels of %s differ (%s)" % (name, pixels)
    PICTURES["before"] += len(old)
    PICTURES["after"] += len(new)
    return None


def record_problems(path, plain):
    """What a strict reader refuses: a local header that disagrees with its
    central record, a part deflated that asks for a reader older than zip
    2.0, deflate options left on a part whose method changed; and whatever
    unzip's own test finds."""
    with open(path, "rb") as f:
        data = f.read()
    methods = {i.filename: i.compress_type for i in zipfile.ZipFile(plain).infolist()}
    for info in zipfile.ZipFile(path).infolist():
        local = struct.unpack("<4s5H3L", data[info.header_offset:info.header_offset + 26])
        version, flags, method, crc, packed, size = local[1], local[2], local[3], *local[6:9]
        central = (info.extract_version | info.reserved << 8, info.flag_bits, info.compress_type,
                   info.CRC, info.compress_size, info.file_size)
        if (version, flags, method, crc, packed, size) != central:
            return "the local header of %s disagrees with its central record" % info.filename
        if method == zipfile.ZIP_DEFLATED and version & 0xFF < 20:
            return "%s is deflated but asks only for zip %d.%d" % (
                info.filename, (version & 0xFF) // 10, (version & 0xFF) % 10)
        if method != methods.get(info.filename) and flags & 6:
            return "%s changed its method but kept deflate options" % info.filename
    run = subprocess.run(["unzip", "-tqq", path], capture_output=True, text=True)
    if run.returncode != 0:
        return "unzip -t: %s" % (run.stdout + run.stderr).strip()[:200]
    return None


def same_package(a, b):
    problem = record_problems(b, a)
    if problem:
        return problem
    za, zb = zipfile.ZipFile(a), zipfile.ZipFile(b)
    ia, ib = za.infolist(), zb.infolist()
    if [i.filename for i in ia] != [i.filename for i in ib]:
        return "part names or order differ"
    for x, y in zip(ia, ib):
        old, new = za.read(x), zb.read(y)  # zipfile checks each CRC against the bytes
        if old != new and is_picture_part(x.filename):
            if (x.date_time, x.extra) != (y.date_time, y.extra):
                return "entry fields of %s differ" % x.filename
            # Stored or deflated, whichever is smaller.
            if y.compress_size > len(new):
                return "%s deflated larger than stored" % x.filename
            problem = same_picture(x.filename, old, new)
            if problem:
                return problem
            continue
        if (x.date_time, x.extra, x.CRC, x.file_size) != (y.date_time, y.extra, y.CRC, y.file_size):
            return "entry fields of %s differ" % x.filename
        if y.compress_type == zipfile.ZIP_STORED and x.compress_type != zipfile.ZIP_STORED:
            return "%s became stored" % x.filename
        if old != new:
            return "bytes of %s differ" % x.filename
    return None


def cells(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                out.append((ws.title, c.coordinate, c.value, c.style_id, c.number_format))
    return out


def main():
    trimmed, packed = sys.argv[1], sys.argv[2]
    total_t = total_p = 0
    failures = 0
    for name in sorted(os.listdir(packed)):
        a, b = os.path.join(trimmed, name), os.path.join(packed, name)
        if not zipfile.is_zipfile(b):
            continue
        problem = same_package(a, b)
        if problem is None and name.lower().endswith((".xlsx", ".xlsm", ".xltx", ".xltm")):
            try:
                if cells(a) != cells(b):
                    problem = "openpyxl reads different cells"
            except Exception as e:  # openpyxl refuses some valid packages; bytes are compared above
                print("  (openpyxl cannot read %s: %s)" % (name, str(e)[:60]))
        ta, tb = os.path.getsize(a), os.path.getsize(b)
        total_t += ta
        total_p += tb
        print("%-70s %9d %9d %6.1f%%  %s" % (name, ta, tb, 100.0 * (ta - tb) / ta, problem or "same"))
        failures += problem is not None
    print("TOTAL %d -> %d bytes, %.1f%% smaller; %d differing" %
          (total_t, total_p, 100.0 * (total_t - total_p) / total_t, failures))
    print("PICTURES %d PNG, %d JPEG made smaller: %d -> %d bytes" %
          (PICTURES["png"], PICTURES["jpeg"], PICTURES["before"], PICTURES["after"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
