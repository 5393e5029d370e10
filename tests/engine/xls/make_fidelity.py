#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes .xls workbooks whose last content cell is each kind of cell record,
with a note, validations, a merge, a clipped print area and a scrolled,
frozen view with a selection of several ranges next to the rows and columns
trimming deletes.

    make_fidelity.py OUTDIR      (one CASE.xls per kind of cell; prints the names)

xlwt writes the cells, rows, columns, shared strings and views; the records it
cannot write (NOTE with its OBJ, TXO and CONTINUE records, DVAL and DV, the
print area's NAME with SUPBOOK and EXTERNSHEET) are spliced into its stream,
and the sheet positions in BOUNDSHEET follow.

Sheet "Data": content in A1:C5 and one cell of the case's kind at D6, the
only content in row 6 and in column D; formatted blanks reach P31 (P3 among
them, so that column P is used after the rows went), so rows 7 to 31 and
columns E to P are deleted. Sheet "Strings" holds enough shared
strings that the SST record continues in CONTINUE records.
"""
import os
import struct
import sys

import xlwt
from xlwt.CompoundDoc import XlsDoc

BOUNDSHEET, EOF, BOF, WINDOW2, EXTSST, SST = 0x85, 0x0A, 0x809, 0x23E, 0xFF, 0xFC
CONTINUE, NOTE, OBJ, TXO, DVAL, DV, NAME = 0x3C, 0x1C, 0x5D, 0x1B6, 0x1B2, 0x1BE, 0x18
SUPBOOK, EXTERNSHEET, COUNTRY, PANE, SELECTION = 0x1AE, 0x17, 0x8C, 0x41, 0x1D

NOTE_TEXT = "A note whose text lies in the CONTINUE records after its TXO. " * 3


def write_label(ws, r, c):
    ws.write(r, c, "last")


def write_error(ws, r, c):
    ws.row(r).set_cell_error(c, 0x2A)  # #N/A


# The kind of the one cell at D6: each must count as content.
CASES = {
    "number": lambda ws, r, c: ws.write(r, c, 2.5),
    "rk": lambda ws, r, c: ws.write(r, c, 7),
    "labelsst": write_label,
    "boolean": lambda ws, r, c: ws.write(r, c, True),
    "error": write_error,
    "formula": lambda ws, r, c: ws.write(r, c, xlwt.Formula("A1*2")),
}


def records(stream):
    out, pos = [], 0
    while pos < len(stream):
        kind, size = struct.unpack_from("<HH", stream, pos)
        out.append([kind, stream[pos + 4:pos + 4 + size]])
        pos += 4 + size
    return out


def substreams(recs):
    """The globals and each sheet, BOF to EOF."""
    parts, current = [], []
    for r in recs:
        current.append(r)
        if r[0] == EOF:
            parts.append(current)
            current = []
    return parts[0], parts[1:]


def serialize(recs):
    return b"".join(struct.pack("<HH", k, len(d)) + d for k, d in recs)


def join(globals_, sheets):
    """The stream with BOUNDSHEET positions and EXTSST offsets made right."""
    position = len(serialize(globals_))
    bounds = [r for r in globals_ if r[0] == BOUNDSHEET]
    for bound, sheet in zip(bounds, sheets):
        bound[1] = struct.pack("<I", position) + bound[1][4:]
        position += len(serialize(sheet))
    return serialize(globals_) + b"".join(serialize(s) for s in sheets)


def u16(n):
    return struct.pack("<H", n)


def text(s):  # XLUnicodeString, 8-bit characters
    return u16(len(s)) + b"\0" + s.encode("latin-1")


def area3d(row1, row2, col1, col2):  # tArea3d on EXTERNSHEET entry 0
    return b"\x3B" + u16(0) + u16(row1) + u16(row2) + u16(col1) + u16(col2)


def print_area():
    """Print_Area of sheet 1: A1:B2, C3:D4 and F20:H25 in one union; the last
    lies wholly in deleted cells and goes with its union operator."""
    body = (area3d(0, 1, 0, 1) + area3d(2, 3, 2, 3) + b"\x10" + area3d(19, 24, 5, 7) + b"\x10")
    formula = b"\x29" + u16(len(body)) + body  # tMemFunc around the union
    return (u16(0x0020) + b"\0" + b"\x01" + u16(len(formula)) + u16(0) + u16(1) + b"\0" * 4 +
            b"\0" + b"\x06" + formula)


def note_records():
    """OBJ (a comment), TXO with its text and formatting runs in CONTINUE
    records, and NOTE on B2."""
    obj = (u16(0x15) + u16(18) + u16(0x19) + u16(1) + u16(0x4011) + b"\0" * 12 +
           u16(0x0D) + u16(22) + b"\0" * 22 + u16(0) + u16(0))
    txo = u16(0x0212) + u16(0) + b"\0" * 6 + u16(len(NOTE_TEXT)) + u16(16) + u16(0) + b"\0" * 4
    runs = u16(0) + u16(0) + b"\0" * 4 + u16(len(NOTE_TEXT)) + u16(0) + b"\0" * 4
    note = u16(1) + u16(1) + u16(0) + u16(1) + text("Author") + b"\0"
    return [[OBJ, obj], [TXO, txo], [CONTINUE, b"\0" + NOTE_TEXT.encode("latin-1")],
            [CONTINUE, runs], [NOTE, note]]


def ref8(row1, row2, col1, col2):
    return u16(row1) + u16(row2) + u16(col1) + u16(col2)


def dv(kind, formula1, formula2, ranges):
    """A validation with its titles, texts, formulas and ranges."""
    head = struct.pack("<I", kind | 0x00040000)  # type, show the prompt
    for s in ("Title", "Error", "Prompt text", "Error text"):
        head += text(s)
    head += u16(len(formula1)) + u16(0) + formula1 + u16(len(formula2)) + u16(0) + formula2
    return [DV, head + u16(len(ranges)) + b"".join(ranges)]


def validations():
    """A list on B2:H30, a whole number between two bounds on C3:J4 and
    A20:A21 (the last wholly in deleted rows) and one on K8:L9, wholly
    deleted, which goes: DVAL's count of them must follow."""
    listed = b"\x17" + b"\x05\x00" + b"a\0b\0c"  # tStr "a<NUL>b<NUL>c"
    between = b"\x1E" + u16(1), b"\x1E" + u16(10)  # tInt 1, tInt 10
    return [[DVAL, u16(0) + b"\0" * 8 + struct.pack("<I", 0xFFFFFFFF) + struct.pack("<I", 3)],
            dv(3 | 0x80, listed, b"", [ref8(1, 29, 1, 7)]),
            dv(1, between[0], between[1], [ref8(2, 3, 2, 9), ref8(19, 20, 0, 0)]),
            dv(1, between[0], between[1], [ref8(7, 8, 10, 11)])]


def ref_u(row1, row2, col1, col2):
    return u16(row1) + u16(row2) + bytes([col1, col2])


def selection():
    """The active pane's selection: C3 active in the third of A1:B2, A20:B21
    (wholly deleted) and C3:D4, which becomes the second."""
    ranges = [ref_u(0, 1, 0, 1), ref_u(19, 20, 0, 1), ref_u(2, 3, 2, 3)]
    return [SELECTION, b"\x00" + u16(2) + u16(2) + u16(2) + u16(len(ranges)) + b"".join(ranges)]


def splice(stream, sheet_count):
    glob, sheets = substreams(records(stream))
    at = max(i for i, r in enumerate(glob) if r[0] == BOUNDSHEET) + 1
    glob[at:at] = [[SUPBOOK, u16(sheet_count) + u16(0x0401)],
                   [EXTERNSHEET, u16(1) + u16(0) + u16(0) + u16(0)], [NAME, print_area()]]
    data = sheets[0]
    w2 = next(i for i, r in enumerate(data) if r[0] == WINDOW2)
    data[w2:w2] = note_records()
    pane = next(i for i, r in enumerate(data) if r[0] == PANE)
    data[pane + 1:pane + 1] = [selection()]
    data[-1:-1] = validations()
    return join(glob, sheets)


def workbook(case):
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Data")
    shaded = xlwt.easyxf("pattern: pattern solid, fore_colour yellow")
    for r in range(5):
        for c in range(3):
            ws.write(r, c, r * 3 + c + 1 if (r + c) % 2 else "s%d-%d" % (r, c))
    CASES[case](ws, 5, 3)
    ws.write(2, 15, None, shaded)  # the used range keeps column P once the rows go
    for c in range(5, 16):
        ws.write(20, c, None, shaded)  # MULBLANK
    ws.write(30, 15, None, shaded)  # BLANK
    ws.row(26).set_style(shaded)
    ws.row(26).height_mismatch = True
    ws.row(26).height = 600
    ws.col(12).width = 6000
    ws.merge(1, 1, 2, 5)  # C2:F2 reaches into the deleted columns
    ws.set_panes_frozen(True)
    ws.set_horz_split_pos(1)
    ws.set_vert_split_pos(1)
    ws.set_horz_split_first_visible(25)  # the scrolled pane starts in deleted rows
    ws.set_vert_split_first_visible(10)
    strings = wb.add_sheet("Strings")
    for r in range(400):
        strings.write(r, 0, "shared string number %04d, long enough" % r)
    return splice(wb.get_biff_data(), 2)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for case in CASES:
        XlsDoc().save(os.path.join(folder, case + ".xls"), workbook(case))
        print(case)


if __name__ == "__main__":
    main(sys.argv[1])
