#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the sample workbooks shipped in the program's "Samples" folder.

Each sample holds a little content and formatting that runs far beyond it,
the way real workbooks grow when whole columns or pages get formatted, so a
reduction visibly shrinks them. The output is byte-for-byte reproducible:
run it again after changing it and commit the workbooks with the script.

    /usr/bin/python3 assets/samples/make-samples.py [output folder]
"""

import datetime
import io
import os
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.styles import Border, Font, PatternFill, Side

FIXED_TIME = datetime.datetime(2024, 1, 1, 12, 0, 0)
THIN = Side(style="thin", color="FF9E9E9E")
GRID = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
BAND = PatternFill("solid", fgColor="FFEAF1FB")
HEADER = Font(bold=True, color="FF1F3864")


def format_block(ws, rows, cols, banded=True):
    """Formats every cell of rows x cols, whether it holds anything or not."""
    for r in range(1, rows + 1):
        fill = BAND if banded and r % 2 == 0 else None
        for c in range(1, cols + 1):
            cell = ws.cell(row=r, column=c)
            cell.border = GRID
            cell.number_format = "#,##0.00"
            if fill:
                cell.fill = fill


def budget(wb):
    ws = wb.active
    ws.title = "Budget"
    format_block(ws, 1500, 12)
    months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun"]
    ws.cell(row=1, column=1, value="Item").font = HEADER
    for i, m in enumerate(months, start=2):
        ws.cell(row=1, column=i, value=m).font = HEADER
    items = ["Rent", "Power", "Water", "Internet", "Travel", "Office supplies", "Insurance"]
    for r, item in enumerate(items, start=2):
        ws.cell(row=r, column=1, value=item)
        for c in range(2, 2 + len(months)):
            ws.cell(row=r, column=c, value=round(100 + 37.5 * r + 11.25 * c, 2))
    total = len(items) + 2
    ws.cell(row=total, column=1, value="Total").font = HEADER
    for c in range(2, 2 + len(months)):
        col = ws.cell(row=1, column=c).column_letter
        ws.cell(row=total, column=c, value=f"=SUM({col}2:{col}{total - 1})")


def inventory(wb):
    ws = wb.active
    ws.title = "Stock"
    format_block(ws, 400, 60, banded=False)
    for c, title in enumerate(["Item code", "Description", "On hand", "Reorder at"], start=1):
        ws.cell(row=1, column=c, value=title).font = HEADER
    for r in range(2, 32):
        ws.cell(row=r, column=1, value=f"P-{1000 + r}")
        ws.cell(row=r, column=2, value=f"Bracket size {r % 7 + 1}")
        ws.cell(row=r, column=3, value=(r * 37) % 250)
        ws.cell(row=r, column=4, value=50)
    notes = wb.create_sheet("Notes")
    format_block(notes, 800, 8)
    notes["A1"] = "Counted on the first Monday of every month."


def contacts(wb):
    ws = wb.active
    ws.title = "Contacts"
    format_block(ws, 2500, 6)
    for c, title in enumerate(["Name", "Phone", "City"], start=1):
        ws.cell(row=1, column=c, value=title).font = HEADER
    people = [("Ada", "555-0101", "Leeds"), ("Ben", "555-0102", "York"),
              ("Cleo", "555-0103", "Bath"), ("Dev", "555-0104", "Hull")]
    for r, person in enumerate(people, start=2):
        for c, value in enumerate(person, start=1):
            ws.cell(row=r, column=c, value=value)
    ws.cell(row=2500, column=6).fill = PatternFill("solid", fgColor="FFFFFF00")


SAMPLES = {
    "Budget - formatted far below.xlsx": budget,
    "Inventory - formatted far right.xlsx": inventory,
    "Contacts - formatted to row 2500.xlsx": contacts,
}


def reproducible(data):
    """Rewrites a zip with fixed entry times so reruns give identical bytes."""
    src = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            entry = zipfile.ZipInfo(info.filename, date_time=FIXED_TIME.timetuple()[:6])
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            dst.writestr(entry, src.read(info.filename), compresslevel=9)
    return out.getvalue()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, build in SAMPLES.items():
        wb = Workbook()
        wb.properties.creator = "Tessaline"
        wb.properties.created = FIXED_TIME
        wb.properties.modified = FIXED_TIME
        build(wb)
        buffer = io.BytesIO()
        wb.save(buffer)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(reproducible(buffer.getvalue()))


if __name__ == "__main__":
    main()
