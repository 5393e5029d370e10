#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Picture bytes before and after the picture step: PNG and JPEG parts (by
signature, in xl/media and the preview) of plainly trimmed outputs against
recompressed ones, by kind, uncompressed and as stored in the packages.

    picture_report.py TRIMMED_DIR RECOMPRESSED_DIR
"""
import os
import sys
import zipfile


def pictures(path):
    found = {}
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            lower = info.filename.lower()
            if not (lower.startswith("xl/media/") or lower.startswith("docprops/thumbnail.")):
                continue
            data = z.read(info)
            kind = "PNG" if data.startswith(b"\x89PNG") else \
                "JPEG" if data.startswith(b"\xff\xd8\xff") else None
            if kind:
                found[info.filename] = (kind, len(data), info.compress_size,
                                        "thumbnail" in lower)
    return found


def main():
    plain, packed = sys.argv[1], sys.argv[2]
    rows = {}
    for name in sorted(os.listdir(packed)):
        if not zipfile.is_zipfile(os.path.join(packed, name)):
            continue
        before, after = pictures(os.path.join(plain, name)), pictures(os.path.join(packed, name))
        for part, (kind, size, stored, thumb) in before.items():
            key = kind + (" preview" if thumb else "")
            r = rows.setdefault(key, [0, 0, 0, 0, 0, 0])
            r[0] += 1
            r[1] += after[part][1] < size
            r[2] += size
            r[3] += after[part][1]
            r[4] += stored
            r[5] += after[part][2]
    print("%-14s %6s %8s %12s %12s %8s %12s %12s %8s" % (
        "kind", "count", "smaller", "bytes", "after", "saved", "in package", "after", "saved"))
    total = [0] * 6
    for key in sorted(rows):
        r = rows[key]
        total = [a + b for a, b in zip(total, r)]
        print("%-14s %6d %8d %12d %12d %7.1f%% %12d %12d %7.1f%%" % (
            key, r[0], r[1], r[2], r[3], 100.0 * (r[2] - r[3]) / r[2], r[4], r[5],
            100.0 * (r[4] - r[5]) / r[4]))
    if total[2]:
        print("%-14s %6d %8d %12d %12d %7.1f%% %12d %12d %7.1f%%" % (
            "all", total[0], total[1], total[2], total[3], 100.0 * (total[2] - total[3]) / total[2],
            total[4], total[5], 100.0 * (total[4] - total[5]) / total[4]))


if __name__ == "__main__":
    main()
