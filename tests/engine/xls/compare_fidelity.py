#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Checks a trimmed workbook of make_fidelity.py against its input.

    compare_fidelity.py INPUT OUTPUT ROWS COLUMNS

compare_xls.py's checks (cells, formats, merges, names, other streams), and:
sheet "Data" keeps ROWS rows and COLUMNS columns; every note keeps its cell,
author and text (xlrd); the frozen panes keep their split and the scrolled
pane starts inside the kept cells (xlrd); every validation keeps its type,
texts and formulas byte for byte and its ranges clipped to the kept cells,
one wholly deleted going (the DV records, read with olefile), and DVAL counts
the DV records left; every selection keeps its ranges clipped and its active
range the one holding its active cell. Prints "OK" or one line per difference.
"""
import contextlib
import io
import os
import struct
import sys

import olefile
import xlrd

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_xls  # noqa: E402

DV, DVAL, SELECTION = 0x1BE, 0x1B2, 0x1D


def records(path):
    stream = olefile.OleFileIO(path).openstream("Workbook").read()
    pos = 0
    while pos + 4 <= len(stream):  # the stream may be padded to its sector
        kind, size = struct.unpack_from("<HH", stream, pos)
        yield kind, stream[pos + 4:pos + 4 + size]
        pos += 4 + size


def validation_counts(path):
    """What DVAL records say, and how many DV records there are."""
    said = sum(struct.unpack_from("<I", d, 14)[0] for k, d in records(path) if k == DVAL)
    return said, sum(1 for k, _ in records(path) if k == DV)


def selections(path):
    """(pane, active cell, index of the active range, [ranges]) of each SELECTION."""
    out = []
    for kind, data in records(path):
        if kind == SELECTION:
            pane, row, col, active, count = struct.unpack_from("<BHHHH", data)
            ranges = [struct.unpack_from("<HHBB", data, 9 + 6 * i) for i in range(count)]
            out.append((pane, (row, col), active, ranges))
    return out


def check_selections(a, b, rows, columns, problems):
    sa, sb = selections(a), selections(b)
    if not sa or len(sa) != len(sb):
        problems.append("selections %r, were %r" % (sb, sa))
        return
    for (_, _, _, before), (pane, (row, col), active, ranges) in zip(sa, sb):
        want = clipped(before, rows, columns) or [(row, row, col, col)]
        if ranges != want:
            problems.append("selection of pane %d: ranges %r, expected %r" % (pane, ranges, want))
        elif active >= len(ranges) or not (ranges[active][0] <= row <= ranges[active][1] and
                                           ranges[active][2] <= col <= ranges[active][3]):
            problems.append("selection of pane %d: active range %d does not hold the active cell"
                            % (pane, active))


def validations(path):
    """(everything before the range list, [ranges]) of each DV record."""
    out = []
    for kind, data in records(path):
        if kind != DV:
            continue
        at = 4
        for _ in range(4):  # prompt title, error title, prompt, error text
            n, wide = struct.unpack_from("<HB", data, at)
            at += 3 + n * (2 if wide & 1 else 1)
        for _ in range(2):  # the two formulas
            at += 4 + struct.unpack_from("<H", data, at)[0]
        count = struct.unpack_from("<H", data, at)[0]
        ranges = [struct.unpack_from("<4H", data, at + 2 + 8 * i) for i in range(count)]
        out.append((data[:at], ranges))
    return out


def clipped(ranges, rows, columns):
    out = []
    for r1, r2, c1, c2 in ranges:
        if r1 < rows and c1 < columns:
            out.append((r1, min(r2, rows - 1), c1, min(c2, columns - 1)))
    return out


def compare(a, b, rows, columns):
    with contextlib.redirect_stdout(io.StringIO()) as printed:
        compare_xls.main(a, b)
    problems = [p for p in printed.getvalue().splitlines() if p != "OK"]
    quiet = open(os.devnull, "w")
    sa = xlrd.open_workbook(a, formatting_info=True, logfile=quiet).sheet_by_name("Data")
    sb = xlrd.open_workbook(b, formatting_info=True, logfile=quiet).sheet_by_name("Data")
    if (sb.nrows, sb.ncols) != (rows, columns):
        problems.append("Data keeps %d rows and %d columns" % (sb.nrows, sb.ncols))
    notes = lambda s: {k: (n.author, n.text) for k, n in s.cell_note_map.items()}
    if not notes(sa) or notes(sa) != notes(sb):
        problems.append("notes %r, were %r" % (notes(sb), notes(sa)))
    if (sa.panes_are_frozen, sa.horz_split_pos, sa.vert_split_pos) != (
            sb.panes_are_frozen, sb.horz_split_pos, sb.vert_split_pos):
        problems.append("frozen panes differ")
    if sb.horz_split_first_visible >= rows or sb.vert_split_first_visible >= columns:
        problems.append("the scrolled pane starts outside the kept cells")
    va, vb = validations(a), validations(b)
    want = [(head, clipped(r, rows, columns)) for head, r in va]
    if not va or vb != [(head, r) for head, r in want if r]:
        problems.append("validations %r, expected %r" % (vb, want))
    said, counted = validation_counts(b)
    if said != counted:
        problems.append("DVAL counts %d validations for %d" % (said, counted))
    check_selections(a, b, rows, columns, problems)
    return problems


if __name__ == "__main__":
    found = compare(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    print("\n".join(found) if found else "OK")
