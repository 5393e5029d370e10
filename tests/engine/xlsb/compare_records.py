#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Compares the first worksheet of a trimmed binary workbook with its input,
record by record, reading the records itself.

    compare_records.py INPUT OUTPUT ROWS COLUMNS

The output keeps ROWS rows and COLUMNS columns (its dimension and its
cells): every input cell inside them is kept with its kind, style and value
bytes (a short cell compared as the full cell it stands for), and no cell
lies outside them. Every validation keeps the bytes before and after its
range list (flags, texts, formulas) and its ranges clipped to the kept
cells, one wholly deleted going, and the validations' head counts those
left. The view and the pane start inside the kept cells; every selection
keeps its ranges clipped and its active range the one holding its active
cell. Prints "OK" or one line per difference.
"""
import struct
import sys
import zipfile

SHEET = "xl/worksheets/sheet1.bin"
ROW, DVAL, WSDIM, WSVIEW, PANE, RSTRING, SEL, BEGIN_DVALS = 0, 64, 148, 137, 151, 62, 152, 573


def records(data):
    i = 0
    while i < len(data):
        kind = data[i]
        i += 1
        if kind & 0x80:
            kind = (kind & 0x7F) | ((data[i] & 0x7F) << 7)
            i += 1
        size = 0
        for k in range(4):
            byte = data[i]
            i += 1
            size |= (byte & 0x7F) << (7 * k)
            if not byte & 0x80:
                break
        yield kind, data[i:i + size]
        i += size


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def read(path):
    """Cells by (row, column), validations, the dimension and the view cells."""
    cells, dvals, found = {}, [], {"selections": []}
    row = column = -1
    for kind, data in records(zipfile.ZipFile(path).read(SHEET)):
        if kind == ROW:
            row, column = u32(data, 0), -1
        elif 1 <= kind <= 11 or kind == RSTRING:
            column = u32(data, 0)
            cells[row, column] = (kind, u32(data, 4), data[8:])
        elif 12 <= kind <= 18:
            column += 1
            cells[row, column] = (kind - 11, u32(data, 0), data[4:])
        elif kind == DVAL:
            count = u32(data, 4)
            end = 8 + 16 * count
            ranges = [struct.unpack_from("<4I", data, 8 + 16 * k) for k in range(count)]
            dvals.append((data[:4] + data[end:], ranges))
        elif kind == WSDIM:
            found["dimension"] = struct.unpack_from("<4I", data, 0)
        elif kind == WSVIEW:
            found["view"] = (u32(data, 6), u32(data, 10))
        elif kind == PANE:
            found["pane"] = (u32(data, 16), u32(data, 20))
        elif kind == BEGIN_DVALS:
            found["validations said"] = u32(data, 14)
        elif kind == SEL:
            pane, row, column, active, count = struct.unpack_from("<5I", data)
            ranges = [struct.unpack_from("<4I", data, 20 + 16 * k) for k in range(count)]
            found["selections"].append((pane, row, column, active, ranges))
    return cells, dvals, found


def compare(a, b, rows, columns):
    problems = []
    cells_a, dvals_a, found_a = read(a)
    cells_b, dvals_b, found_b = read(b)
    kept = {k: v for k, v in cells_a.items() if k[0] < rows and k[1] < columns}
    if cells_b != kept:
        lost = sorted(set(kept) - set(cells_b))
        changed = sorted(k for k in kept if k in cells_b and cells_b[k] != kept[k])
        outside = sorted(set(cells_b) - set(kept))
        problems.append("cells lost %s, changed %s, outside %s" % (lost, changed, outside))
    if found_b.get("dimension") != (0, rows - 1, 0, columns - 1):
        problems.append("dimension %s" % (found_b.get("dimension"),))
    for view in ("view", "pane"):
        if view in found_a and not (found_b[view][0] < rows and found_b[view][1] < columns):
            problems.append("the %s starts at %s, outside the kept cells" % (view, found_b[view]))
    want = []
    for head, ranges in dvals_a:
        clipped = [(r1, min(r2, rows - 1), c1, min(c2, columns - 1))
                   for r1, r2, c1, c2 in ranges if r1 < rows and c1 < columns]
        if clipped:
            want.append((head, clipped))
    if not dvals_a or dvals_b != want:
        problems.append("validations %r, expected %r" % (dvals_b, want))
    if found_b.get("validations said") != len(dvals_b):
        problems.append("the validations' head counts %s for %d"
                        % (found_b.get("validations said"), len(dvals_b)))
    check_selections(found_a["selections"], found_b["selections"], rows, columns, problems)
    return problems


def check_selections(before, after, rows, columns, problems):
    if not any(len(s[4]) > 1 for s in before) or len(before) != len(after):
        problems.append("selections %r, were %r" % (after, before))
        return
    for (_, _, _, _, ranges_a), (pane, row, column, active, ranges) in zip(before, after):
        want = [(r1, min(r2, rows - 1), c1, min(c2, columns - 1))
                for r1, r2, c1, c2 in ranges_a if r1 < rows and c1 < columns]
        if ranges != (want or [(row, row, column, column)]):
            problems.append("selection of pane %d: ranges %s, expected %s" % (pane, ranges, want))
        elif active >= len(ranges) or not (ranges[active][0] <= row <= ranges[active][1] and
                                           ranges[active][2] <= column <= ranges[active][3]):
            problems.append("selection of pane %d: active range %d does not hold the active cell"
                            % (pane, active))


if __name__ == "__main__":
    found = compare(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    print("\n".join(found) if found else "OK")
