#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes bloated .xls workbooks with xlwt for the .xls engine's tests.

make_bloated.py OUT.xls KIND
  formatted  content in A1:E10, every row to 65,536 and every column to IV
             formatted, merges, a shared style, a hidden and a tall row,
             a second sheet with content to C3 and formatted rows to 300,
             a hidden third sheet without content, a frozen pane
  small      formatted, with rows to 60 and columns to Z (a fuzzing seed)
  plain      content in A1:B2 only (nothing to delete)
  real       a real-sized workbook for the benchmark: four sheets, 20,000 x 15
             of numbers, text and formulas on the first, merges, formatting
             well beyond the data on every sheet (about 5 MB)
"""
import sys

import xlwt


def formatted(path, rows=65536, columns=256):
    book = xlwt.Workbook()
    fill = xlwt.easyxf("pattern: pattern solid, fore_colour light_yellow")
    bold = xlwt.easyxf("font: bold on")
    sheet = book.add_sheet("Data", cell_overwrite_ok=True)
    cut = (7, 12, 4, 6)  # a merge the deletions cut on both sides

    def in_cut(r, c):
        return cut[0] <= r <= cut[1] and cut[2] <= c <= cut[3]

    for r in range(10):
        for c in range(5):
            if in_cut(r, c) or (r, c) == (9, 3):
                continue
            if (r + c) % 3 == 0:
                sheet.write(r, c, r * 10 + c)
            elif (r + c) % 3 == 1:
                sheet.write(r, c, "text %d,%d" % (r, c), bold)
            else:
                sheet.write(r, c, xlwt.Formula("%d+%d" % (r, c)))
    sheet.write(9, 3, xlwt.Formula('""'))  # a formula whose result is empty text
    for r in range(10, rows):
        sheet.row(r).set_style(fill)
    for c in range(5, columns):
        sheet.col(c).set_style(fill)
    sheet.col(1).width = 6000
    sheet.row(3).height = 700
    sheet.row(3).height_mismatch = True
    sheet.row(5).hidden = True
    for r in range(10, 40):
        for c in range(0, 12):
            if not in_cut(r, c):
                sheet.write(r, c, None, fill)  # formatted blank cells
    sheet.write_merge(0, 0, 5, 7, None, fill)  # a merge wholly past the content
    sheet.write_merge(2, 3, 0, 1, "merged", bold)
    sheet.write_merge(*cut, "cut", bold)
    sheet.set_panes_frozen(True)
    sheet.set_horz_split_pos(1)
    sheet.set_vert_split_pos(1)
    sheet.horz_page_breaks = [(5, 0, 255), (20, 0, 255)]
    sheet.vert_page_breaks = [(2, 0, 65535), (9, 0, 65535)]

    second = book.add_sheet("Second sheet")
    for r in range(3):
        for c in range(3):
            second.write(r, c, "%s" % chr(65 + c) * (r + 1))
    for r in range(3, 300):
        second.row(r).set_style(fill)

    hidden = book.add_sheet("Hidden")
    hidden.visibility = 1
    for r in range(0, 50):
        hidden.row(r).set_style(fill)
    book.save(path)


def plain(path):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Only")
    sheet.write(0, 0, 1)
    sheet.write(1, 1, "b")
    book.save(path)


def real(path):
    book = xlwt.Workbook()
    fill = xlwt.easyxf("pattern: pattern solid, fore_colour pale_blue")
    money = xlwt.easyxf(num_format_str="#,##0.00")
    for index, (rows, beyond) in enumerate([(20000, 30000), (5000, 65536), (2000, 10000),
                                            (300, 65536)]):
        sheet = book.add_sheet("Sheet %d" % (index + 1))
        for r in range(rows):
            for c in range(15):
                if c % 5 == 4:
                    sheet.write(r, c, xlwt.Formula("A%d*2+B%d" % (r + 1, r + 1)))
                elif c % 5 == 2:
                    sheet.write(r, c, "item %d" % (r % 500))
                else:
                    sheet.write(r, c, r * 15 + c, money)
        for r in range(rows, beyond):
            sheet.row(r).set_style(fill)
        for c in range(15, 60):
            sheet.col(c).set_style(fill)
        for r in range(0, rows, 100):
            sheet.write_merge(rows + r // 100, rows + r // 100, 16, 18, None, fill)
    book.save(path)


if __name__ == "__main__":
    {"formatted": formatted, "small": lambda p: formatted(p, 60, 26), "plain": plain,
     "real": real}[sys.argv[2]](sys.argv[1])
