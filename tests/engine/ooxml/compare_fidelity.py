#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Checks a trimmed workbook of make_fidelity.py against its input with openpyxl.

    compare_fidelity.py INPUT OUTPUT ROWS COLUMNS

Sheet "Data" keeps ROWS rows and COLUMNS columns; every input cell inside
them keeps its value, formula (array formulas their range), number format
and fill; every note keeps its cell, author and text; every validation keeps
its type, operator and formulas with its ranges clipped to the kept cells
(one wholly deleted goes); merges are clipped; the print area keeps its
ranges inside the kept cells, in order; the panes stay frozen where they were
and the scrolled pane starts inside the kept cells; every selection keeps its
ranges clipped (its active cell when none is left) and its active range the
one holding its active cell. Prints "OK" or one line per difference.
"""
import sys

import openpyxl
from openpyxl.utils import range_boundaries
from openpyxl.utils.cell import coordinate_from_string, column_index_from_string


def clip(ref, rows, columns):
    c1, r1, c2, r2 = range_boundaries(ref)
    if r1 > rows or c1 > columns:
        return None
    return (c1, r1, min(c2, columns), min(r2, rows))


def inside(cell, rows, columns):
    letters, row = coordinate_from_string(cell)
    return row <= rows and column_index_from_string(letters) <= columns


def compare(a, b, rows, columns):
    problems = []
    sa, sb = openpyxl.load_workbook(a)["Data"], openpyxl.load_workbook(b)["Data"]
    if (sb.max_row, sb.max_column) != (rows, columns):
        problems.append("Data keeps %d rows and %d columns" % (sb.max_row, sb.max_column))
    for row in sa.iter_rows(max_row=rows, max_col=columns):
        for x in row:
            y = sb[x.coordinate]
            look = lambda c: (c.value, c.data_type, c.number_format, c.fill.fill_type,
                              c.fill.fgColor.rgb)
            if look(x) != look(y):
                problems.append("%s is %r, was %r" % (x.coordinate, y.value, x.value))
            if sa.formula_attributes.get(x.coordinate) != sb.formula_attributes.get(x.coordinate):
                problems.append("%s: formula attributes differ" % x.coordinate)
    notes = lambda s: {c.coordinate: (c.comment.author, c.comment.text)
                       for row in s.iter_rows() for c in row if c.comment}
    if not notes(sa) or notes(sa) != notes(sb):
        problems.append("notes %r, were %r" % (notes(sb), notes(sa)))
    validation = lambda dv: (dv.type, dv.operator, dv.formula1, dv.formula2)
    want = []
    for dv in sa.data_validations.dataValidation:
        kept = [c for c in (clip(r.coord, rows, columns) for r in dv.sqref.ranges) if c]
        if kept:
            want.append((validation(dv), kept))
    got = [(validation(dv), [range_boundaries(r.coord) for r in dv.sqref.ranges])
           for dv in sb.data_validations.dataValidation]
    if not want or got != want:
        problems.append("validations %r, expected %r" % (got, want))
    merges = sorted(filter(None, (clip(m.coord, rows, columns) for m in sa.merged_cells.ranges)))
    merges = [m for m in merges if m[:2] != m[2:]]
    if sorted(range_boundaries(m.coord) for m in sb.merged_cells.ranges) != merges:
        problems.append("merges %s" % sb.merged_cells.ranges)
    want = [c for c in (clip(r.replace("$", ""), rows, columns) for r in sa.print_area) if c]
    got = [range_boundaries(r.replace("$", "")) for r in sb.print_area]
    if got != want:
        problems.append("print area %s, expected %s" % (sb.print_area, want))
    split = lambda s: (s.sheet_view.pane.xSplit, s.sheet_view.pane.ySplit, s.sheet_view.pane.state)
    if split(sa) != split(sb):
        problems.append("panes %s, were %s" % (split(sb), split(sa)))
    for where in (sb.sheet_view.topLeftCell, sb.sheet_view.pane.topLeftCell):
        if where and not inside(where, rows, columns):
            problems.append("a view starts at %s, outside the kept cells" % where)
    check_selections(sa, sb, rows, columns, problems)
    return problems


def check_selections(sa, sb, rows, columns, problems):
    before, after = sa.sheet_view.selection, sb.sheet_view.selection
    if not any(" " in (s.sqref or "") for s in before) or len(before) != len(after):
        problems.append("selections %r, were %r" % (after, before))
        return
    for x, y in zip(before, after):
        ranges = [range_boundaries(r) for r in (y.sqref or y.activeCell).split()]
        want = [c for c in (clip(r, rows, columns) for r in (x.sqref or x.activeCell).split()) if c]
        if ranges != (want or [range_boundaries(y.activeCell)]):
            problems.append("selection of %s: ranges %s, expected %s" % (y.pane, ranges, want))
            continue
        letters, row = coordinate_from_string(y.activeCell)
        column = column_index_from_string(letters)
        index = y.activeCellId or 0
        c1, r1, c2, r2 = ranges[index] if index < len(ranges) else (0, 0, -1, -1)
        if not (c1 <= column <= c2 and r1 <= row <= r2):
            problems.append("selection of %s: active range %d does not hold %s"
                            % (y.pane, index, y.activeCell))


if __name__ == "__main__":
    found = compare(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    print("\n".join(found) if found else "OK")
