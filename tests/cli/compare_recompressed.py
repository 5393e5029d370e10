#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Compares recompressed packages with plainly trimmed ones: every part's
uncompressed bytes, name, order, timestamp and extra field equal; for
workbooks openpyxl reads, the same values, formulas and styles. Prints one
line per package and the totals.

    recompress_check.py TRIMMED_DIR RECOMPRESSED_DIR
"""
import os
import sys
import zipfile


def same_package(a, b):
    za, zb = zipfile.ZipFile(a), zipfile.ZipFile(b)
    ia, ib = za.infolist(), zb.infolist()
    if [i.filename for i in ia] != [i.filename for i in ib]:
        return "part names or order differ"
    for x, y in zip(ia, ib):
        if (x.date_time, x.extra, x.CRC, x.file_size) != (y.date_time, y.extra, y.CRC, y.file_size):
            return "entry fields of %s differ" % x.filename
        if y.compress_type == zipfile.ZIP_STORED and x.compress_type != zipfile.ZIP_STORED:
            return "%s became stored" % x.filename
        if za.read(x) != zb.read(y):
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
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
