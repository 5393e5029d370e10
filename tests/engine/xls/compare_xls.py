#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Checks a trimmed .xls against its input with independent readers.

compare_xls.py INPUT OUTPUT
xlrd (formatting_info=True): sheet names and visibility, defined names (the
print area, filter, criteria and extract ranges of a trimmed sheet cover the
same kept cells as before and reach no further than the used range; the
filter keeps its columns), and for every sheet: every input cell with content is kept with its value, type
and format; every cell of the output has the input's value, type and format;
merged ranges are the input's, clipped to the output's size; column widths
and row heights inside the output are the input's. olefile: every stream
and storage other than the workbook stream is byte-identical, with the same
CLSID and timestamps. Prints "OK" or one line per difference; prints
"UNREADABLE <reason>" when xlrd cannot read the input itself.
"""
import os
import sys

import olefile
import xlrd


def workbook_stream(ole):
    return "Workbook" if ole.exists("Workbook") else "Book"


def compare_streams(a, b, problems):
    oa, ob = olefile.OleFileIO(a), olefile.OleFileIO(b)
    main = workbook_stream(oa)
    entries_a = sorted(oa.listdir(streams=True, storages=True))
    entries_b = sorted(ob.listdir(streams=True, storages=True))
    if entries_a != entries_b:
        problems.append("entries differ: %s / %s" % (entries_a, entries_b))
        return
    for path in entries_a:
        name = "/".join(path)
        ea, eb = oa.direntries[oa._find(path)], ob.direntries[ob._find(path)]
        if (ea.clsid, ea.createTime, ea.modifyTime, ea.entry_type) != (
                eb.clsid, eb.createTime, eb.modifyTime, eb.entry_type):
            problems.append("entry %s: CLSID, type or timestamps differ" % name)
        if ea.entry_type == olefile.STGTY_STREAM and path != [main]:
            if oa.openstream(path).read() != ob.openstream(path).read():
                problems.append("stream %s differs" % name)
    ra, rb = oa.direntries[0], ob.direntries[0]
    if (ra.clsid, ra.modifyTime) != (rb.clsid, rb.modifyTime):
        problems.append("root entry CLSID or timestamp differs")


def clip_merge(m, nrows, ncols):
    r1, r2, c1, c2 = m  # xlrd: exclusive ends
    r2, c2 = min(r2, nrows), min(c2, ncols)
    if r1 >= r2 or c1 >= c2 or (r2 - r1 == 1 and c2 - c1 == 1):
        return None
    return (r1, r2, c1, c2)


def compare_sheet(sa, sb, problems):
    where = "sheet %r" % sa.name
    if (sa.name, sa.visibility) != (sb.name, sb.visibility):
        problems.append("%s: name or visibility differs" % where)
    # Whole rows at a time: with formatting_info every row holds every column.
    empty = {xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK}
    for r in range(sa.nrows):
        kept = sb.row_len(r) if r < sb.nrows else 0
        if set(sa._cell_types[r][kept:]) - empty:
            problems.append("%s: content in row %d lost" % (where, r + 1))
            return
    for r in range(sb.nrows):
        n = sb.row_len(r)
        got = [(sb._cell_types[r][:n], sb._cell_values[r][:n], sb._cell_xf_indexes[r][:n])]
        want = [(sa._cell_types[r][:n], sa._cell_values[r][:n], sa._cell_xf_indexes[r][:n])
                if r < sa.nrows else None]
        if got != want and not (want == [None] and set(got[0][0]) <= {xlrd.XL_CELL_EMPTY}):
            problems.append("%s: row %d differs: %r, was %r" % (where, r + 1, got, want))
            return
    want = sorted(filter(None, (clip_merge(m, sb.nrows, sb.ncols) for m in sa.merged_cells)))
    if sorted(sb.merged_cells) != want:
        problems.append("%s: merged ranges %s, expected %s" % (where, sorted(sb.merged_cells), want))
    for c, info in sb.colinfo_map.items():
        old = sa.colinfo_map.get(c)
        if c < sb.ncols and (old is None or (old.width, old.hidden, old.xf_index) !=
                             (info.width, info.hidden, info.xf_index)):
            problems.append("%s: column %d width or format differs" % (where, c))
            return
    for r in range(sb.nrows):
        a, b = sa.rowinfo_map.get(r), sb.rowinfo_map.get(r)
        if (a is None) != (b is None) or (a and (a.height, a.hidden) != (b.height, b.hidden)):
            problems.append("%s: row %d height differs" % (where, r + 1))
            return


CLIPPED = {"Print_Area", "_FilterDatabase", "Criteria", "Extract"}


def references(name):
    r = name.result
    if r is None or r.kind != xlrd.oREF or not r.value:
        return None
    return [tuple(ref.coords) for ref in r.value]


def compare_clipped(a, b, book, problems):
    ra, rb = references(a), references(b)
    if not ra or not rb or len({ref[0] for ref in ra + rb}) != 1:
        problems.append("defined name %s: not the same sheet's ranges" % a.name)
        return
    sheet = book.sheet_by_index(ra[0][0])
    nrows, ncols = sheet.nrows, sheet.ncols

    def kept(ref):  # the part of a range on the cells the saved sheet holds
        _, _, r1, r2, c1, c2 = ref
        r2, c2 = min(r2, nrows), min(c2, ncols)
        return (r1, r2, c1, c2) if r1 < r2 and c1 < c2 else None

    before = sorted(filter(None, map(kept, ra)))
    after = sorted(filter(None, map(kept, rb)))
    if before and before != after:
        problems.append("defined name %s covers other cells: %s, was %s" % (a.name, rb, ra))
    for _, _, r1, r2, c1, c2 in rb:
        whole_columns, whole_rows = r1 == 0 and r2 == 65536, c1 == 0 and c2 == 256
        if (not whole_columns and r2 > nrows) or (
                not whole_rows and c2 > ncols and a.name != "_FilterDatabase"):
            problems.append("defined name %s reaches past the used range: %s" % (a.name, rb))
    if a.name == "_FilterDatabase" and [r[4:] for r in ra] != [r[4:] for r in rb]:
        problems.append("defined name %s changed its columns: %s, was %s" % (a.name, rb, ra))


def compare_names(ba, bb, problems):
    na, nb = ba.name_obj_list, bb.name_obj_list
    if [(n.name, n.scope) for n in na] != [(n.name, n.scope) for n in nb]:
        problems.append("defined names differ")
        return
    for a, b in zip(na, nb):
        if a.raw_formula == b.raw_formula:
            continue
        if a.name not in CLIPPED:
            problems.append("defined name %s changed" % a.name)
            continue
        compare_clipped(a, b, bb, problems)


def main(a, b):
    quiet = open(os.devnull, "w")  # xlrd reports damage it works around on its log
    try:
        ba = xlrd.open_workbook(a, formatting_info=True, logfile=quiet)
    except Exception as e:  # the oracle cannot read the input: nothing to compare
        print("UNREADABLE %s" % str(e).splitlines()[0] if str(e) else type(e).__name__)
        return
    bb = xlrd.open_workbook(b, formatting_info=True, logfile=quiet)
    problems = []
    if ba.nsheets != bb.nsheets:
        problems.append("sheet count differs")
    compare_names(ba, bb, problems)
    for sa, sb in zip(ba.sheets(), bb.sheets()):
        compare_sheet(sa, sb, problems)
    compare_streams(a, b, problems)
    print("\n".join(problems) if problems else "OK")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
