#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes .xlsx workbooks with openpyxl whose last content cell is each kind
of cell, with a note, validations, a merge, a print area of several ranges
and a scrolled, frozen view next to the rows and columns trimming deletes.

    make_fidelity.py OUTDIR      (one CASE.xlsx per kind of cell; prints the names)

Sheet "Data": content in A1:C5 and one cell of the case's kind at D6, the
only content in row 6 and in column D; formatted blanks reach P31 (P3 among
them, so that column P is used after the rows went), so rows 7 to 31 and
columns E to P are deleted.
"""
import datetime
import os
import sys
import zipfile

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import PatternFill
from openpyxl.worksheet.datavalidation import DataValidation


def array_formula(ws, cell):
    ws[cell] = "=A1*2"
    ws.formula_attributes[cell] = {"t": "array", "ref": cell}


# The kind of the one cell at D6: each must count as content.
CASES = {
    "number": lambda ws: ws.__setitem__("D6", 2.5),
    "string": lambda ws: ws.__setitem__("D6", "last"),
    "boolean": lambda ws: ws.__setitem__("D6", True),
    "error": lambda ws: ws.__setitem__("D6", "#N/A"),
    "formula": lambda ws: ws.__setitem__("D6", "=A1*2"),
    "date": lambda ws: ws.__setitem__("D6", datetime.date(2001, 2, 3)),
    "array formula": lambda ws: array_formula(ws, "D6"),
    "inline string": lambda ws: ws.__setitem__("D6", "INLINE"),
}

INLINE = '<c r="D6" t="inlineStr"><is><t>inline</t></is></c>'


def inline_string(path):
    """openpyxl writes no inline strings: the placeholder cell becomes one."""
    with zipfile.ZipFile(path) as z:
        parts = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == "xl/worksheets/sheet1.xml":
                start = data.index(b'<c r="D6"')
                end = data.index(b"</c>", start) + 4
                data = data[:start] + INLINE.encode() + data[end:]
            z.writestr(info, data)


def workbook(case, path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    shaded = PatternFill("solid", fgColor="FFFF00")
    for r in range(1, 6):
        for c in range(1, 4):
            ws.cell(r, c, r * 3 + c if (r + c) % 2 else "s%d-%d" % (r, c))
    CASES[case](ws)
    ws.cell(3, 16).fill = shaded  # the used range keeps column P once the rows go
    for c in range(6, 17):
        ws.cell(21, c).fill = shaded
    ws.cell(31, 16).fill = shaded
    ws.row_dimensions[27].height = 30
    ws.column_dimensions["M"].width = 30
    ws["B2"].comment = Comment("A note on a kept cell", "Author")
    ws.merge_cells("C2:F2")
    listed = DataValidation(type="list", formula1='"a,b,c"', sqref="B2:H30")
    between = DataValidation(type="whole", operator="between", formula1="1", formula2="10",
                             sqref="C3:J4 A20:A21")
    ws.add_data_validation(listed)
    ws.add_data_validation(between)
    ws.print_area = ["A1:B2", "C3:D4", "F20:H25"]
    ws.freeze_panes = "B2"
    # The active pane selects three ranges, the second wholly in deleted rows;
    # its active cell lies in the third, which becomes the second.
    for selection in ws.sheet_view.selection:
        if selection.pane == "bottomRight":
            selection.activeCell, selection.sqref, selection.activeCellId = (
                "C3", "A1:B2 A20:B21 C3:D4", 2)
    ws.sheet_view.topLeftCell = "K26"
    ws.sheet_view.pane.topLeftCell = "K26"
    wb.save(path)
    if case == "inline string":
        inline_string(path)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for case in CASES:
        workbook(case, os.path.join(folder, case.replace(" ", "-") + ".xlsx"))
        print(case.replace(" ", "-"))


if __name__ == "__main__":
    main(sys.argv[1])
