#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""compare_workbooks.py INPUT OUTPUT REPORT.json

Checks a trimmed workbook against its input, reading both independently of the
engine: the package with zipfile, worksheet XML with a streaming parser, and the
workbook model with openpyxl. REPORT.json is what tessaline-engine-trim --json
printed. Prints one line per difference; exit status 0 when there is none.
"""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl
from openpyxl.worksheet.cell_range import CellRange

REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
STRICT_REL_NS = "http://purl.oclc.org/ooxml/officeDocument/relationships"

problems = []


def fail(text):
    problems.append(text)


def local(tag):
    return tag.rsplit("}", 1)[-1]


def truthy(value):
    return value in ("1", "true")


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch.upper()) - 64
    return n


def split_ref(ref):
    m = re.fullmatch(r"\$?([A-Za-z]{1,3})\$?(\d+)", ref)
    return (int(m.group(2)), col_number(m.group(1))) if m else None


def resolve(base, target):
    """Part name of a relationship target relative to the part `base`."""
    if target.startswith("/"):
        return target[1:]
    parts = base.split("/")[:-1]
    for piece in target.split("/"):
        if piece == "..":
            if parts:
                parts.pop()
        elif piece and piece != ".":
            parts.append(piece)
    return "/".join(parts)


def rels_of(zf, part):
    """{id: (type, resolved target or external URL, external?)}"""
    folder, _, name = part.rpartition("/")
    rels_name = (folder + "/" if folder else "") + "_rels/" + name + ".rels"
    if rels_name not in zf.namelist():
        return {}
    out = {}
    for el in ET.fromstring(zf.read(rels_name)).iter():
        if local(el.tag) == "Relationship":
            external = el.get("TargetMode") == "External"
            target = el.get("Target", "")
            out[el.get("Id")] = (el.get("Type", "").rsplit("/", 1)[-1], target if external else resolve(part, target), external)
    return out


def workbook_part_of(zf):
    return next(t for k, t, _ in rels_of(zf, "").values() if k == "officeDocument")


def worksheet_parts(zf):
    """[(sheet name, part name)] of the worksheets, in workbook order."""
    root_rels = rels_of(zf, "")
    book = next(t for k, t, _ in root_rels.values() if k == "officeDocument")
    rels = rels_of(zf, book)
    sheets = []
    for el in ET.fromstring(zf.read(book)).iter():
        if local(el.tag) == "sheet":
            rid = el.get("{%s}id" % REL_NS) or el.get("{%s}id" % STRICT_REL_NS)
            kind, target, _ = rels.get(rid, ("", "", False))
            if kind == "worksheet":
                sheets.append((el.get("name"), target))
    return book, sheets


class SheetScan:
    """What a worksheet part holds, read as a stream."""

    def __init__(self, zf, part):
        self.cells = {}         # (row, col) -> description of every cell element
        self.content = set()    # (row, col) of cells with content
        self.row_attrs = {}     # row -> attributes other than spans
        self.formatted_rows = set()
        self.formatted_cols = set()
        self.dimension = None
        self.merges = []
        self.hyperlinks = []
        row = 0
        for _, el in ET.iterparse(zf.open(part)):
            tag = local(el.tag)
            if tag == "row":
                row = int(el.get("r")) if el.get("r") else row + 1
                self.scan_row(row, el)
                el.clear()
            elif tag == "col" and el.get("style") not in (None, "0"):
                self.formatted_cols.update(range(int(el.get("min")), int(el.get("max")) + 1))
            elif tag == "dimension":
                self.dimension = el.get("ref")
            elif tag == "mergeCell":
                self.merges.append(el.get("ref"))
            elif tag == "hyperlink":
                self.hyperlinks.append(tuple(sorted((local(k), v) for k, v in el.attrib.items())))

    def scan_row(self, row, el):
        attrs = {k: v for k, v in el.attrib.items() if k not in ("spans", "r")}
        if attrs:
            self.row_attrs[row] = attrs
        # A row counts towards the used range when it carries a format, a height
        # of its own or is hidden: each changes how the sheet looks below the data.
        if (truthy(el.get("customFormat")) and el.get("s")) or truthy(el.get("customHeight")) \
                or truthy(el.get("hidden")):
            self.formatted_rows.add(row)
        col = 0
        for c in el:
            if local(c.tag) != "c":
                continue
            ref = split_ref(c.get("r")) if c.get("r") else None
            col = ref[1] if ref else col + 1
            parts = {local(k.tag): k for k in c}
            has_content = "f" in parts or "v" in parts or "is" in parts
            f = parts.get("f")
            self.cells[(row, col)] = (
                c.get("t"), c.get("s"), parts["v"].text if "v" in parts else None,
                (f.text, tuple(sorted(f.attrib.items()))) if f is not None else None,
                "".join(parts["is"].itertext()) if "is" in parts else None)
            if has_content:
                self.content.add((row, col))
            # Every cell of an array formula's range shows the formula, stored or not.
            if f is not None and f.get("t") == "array" and f.get("ref"):
                corner = split_ref(f.get("ref").split(":")[-1])
                if corner:
                    self.content.add(corner)

    def last_content(self):
        if not self.content:
            return 0, 0
        return max(r for r, _ in self.content), max(c for _, c in self.content)

    def used_box(self, max_row=None):
        """(first row, first col, last row, last col) of the used range, or None."""
        used = set(self.cells) | self.content
        rows = {r for r, _ in used if max_row is None or r <= max_row} | {
            r for r in self.formatted_rows if max_row is None or r <= max_row}
        cols = {c for r, c in used if max_row is None or r <= max_row} | self.formatted_cols
        if not rows or not cols:
            return None
        return min(rows), min(cols), max(rows), max(cols)


def clip(ref, last_row, last_col):
    """ref clipped to rows 1..last_row and columns 1..last_col, or None."""
    r = CellRange(ref)
    if r.min_row > last_row or r.min_col > last_col:
        return None
    return CellRange(min_col=r.min_col, min_row=r.min_row, max_col=min(r.max_col, last_col),
                     max_row=min(r.max_row, last_row)).coord


def clip_all(refs, last_row, last_col):
    return sorted(x for x in (clip(r, last_row, last_col) for r in refs) if x)


def clip_merges(refs, last_row, last_col):
    """Merged ranges clipped to the content box; one cell left is no merge at all."""
    return [r for r in clip_all(refs, last_row, last_col) if ":" in r and len(set(r.split(":"))) == 2]


def raw_entry(path, info):
    """The compressed bytes of one zip entry, as stored."""
    with open(path, "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
        name_len = int.from_bytes(header[26:28], "little")
        extra_len = int.from_bytes(header[28:30], "little")
        f.seek(info.header_offset + 30 + name_len + extra_len)
        return f.read(info.compress_size)


def check_package(inp, out, zin, zout, changeable):
    names_in = [i.filename for i in zin.infolist()]
    names_out = [i.filename for i in zout.infolist()]
    if names_in != names_out:
        fail(f"package parts differ: input {names_in}, output {names_out}")
    bad = zout.testzip()
    if bad:
        fail(f"output part {bad} is corrupt")
    out_infos = {i.filename: i for i in zout.infolist()}
    for info in zin.infolist():
        other = out_infos.get(info.filename)
        if other is None or info.filename in changeable:
            continue
        if (info.CRC, info.compress_type) != (other.CRC, other.compress_type) or \
                raw_entry(inp, info) != raw_entry(out, other):
            fail(f"part {info.filename} changed although trimming did not touch it")


def check_sheet(name, before, after, trim):
    L, C = before.last_content()
    if (trim["last_row"], trim["last_column"]) != (L, C):
        fail(f"{name}: engine found the last content at row {trim['last_row']}, column "
             f"{trim['last_column']}; the sheet's last content is at row {L}, column {C}")
    if after.last_content() != (L, C):
        fail(f"{name}: last content moved from {(L, C)} to {after.last_content()}")
    # Everything inside the content box keeps its value, formula and style.
    inside = {k: v for k, v in before.cells.items() if k[0] <= L and k[1] <= C}
    after_inside = {k: v for k, v in after.cells.items() if k[0] <= L and k[1] <= C}
    if inside != after_inside:
        diff = sorted(set(inside.items()) ^ set(after_inside.items()))[:5]
        fail(f"{name}: cells inside the content changed, e.g. {diff}")
    rows_kept = {r: a for r, a in before.row_attrs.items() if r <= L}
    if rows_kept != {r: a for r, a in after.row_attrs.items() if r <= L}:
        fail(f"{name}: row properties above the last content row changed")
    if L == 0 or C == 0 or trim["refused"]:
        return
    used = before.used_box()
    if used and trim["used_last_row"] != used[2]:
        fail(f"{name}: engine's used range ends at row {trim['used_last_row']}, the sheet's at {used[2]}")
    after_rows = before.used_box(max_row=L)
    if after_rows and trim["used_last_column"] != after_rows[3]:
        fail(f"{name}: after the row phase the engine's used range ends at column "
             f"{trim['used_last_column']}, the sheet's at {after_rows[3]}")
    now = after.used_box()
    if now and (now[2], now[3]) != (L, C):
        fail(f"{name}: output used range ends at row {now[2]}, column {now[3]}, not at the "
             f"last content cell (row {L}, column {C})")
    if trim["rows_deleted"] or trim["columns_deleted"]:
        if now and after.dimension:
            want = CellRange(min_row=now[0], min_col=now[1], max_row=now[2], max_col=now[3]).coord
            got = after.dimension if ":" in after.dimension else f"{after.dimension}:{after.dimension}"
            if CellRange(got).coord != want:
                fail(f"{name}: dimension says {after.dimension}, the used range is {want}")
        if clip_merges(before.merges, L, C) != clip_merges(after.merges, L, C):
            fail(f"{name}: merged cells differ: {before.merges} became {after.merges}")
    elif before.merges != after.merges:
        fail(f"{name}: merged cells changed on an untrimmed sheet")
    if before.hyperlinks != after.hyperlinks:
        fail(f"{name}: hyperlinks changed: {before.hyperlinks} became {after.hyperlinks}")


def model_view(ws, last_row, last_col):
    """What openpyxl sees of a sheet, with ranges clipped to the content box."""
    values = {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None}
    comments = {c.coordinate: (c.comment.author, c.comment.text)
                for row in ws.iter_rows() for c in row if c.comment}
    links = {c.coordinate: (c.hyperlink.target, c.hyperlink.location)
             for row in ws.iter_rows() for c in row if c.hyperlink}
    merges = clip_merges([r.coord for r in ws.merged_cells.ranges], last_row, last_col)
    # A validation lying wholly in the trimmed area goes with it.
    validations = sorted(
        (v for v in ((dv.type, dv.operator, dv.formula1, dv.formula2,
                      tuple(clip_all([r.coord for r in dv.sqref.ranges], last_row, last_col)))
                     for dv in ws.data_validations.dataValidation) if v[4]),
        key=repr)
    return {"values and formulas": values, "comments": comments, "hyperlinks": links,
            "merged cells": merges, "data validations": validations}


# The built-in names the application shrinks itself when rows or columns go:
# clipped to the kept cells, every other name stays as written.
CLIPPED_NAMES = {"_xlnm.print_area", "_xlnm._filterdatabase", "_xlnm.criteria", "_xlnm.extract"}
AREA = re.compile(r"^(\$?)([A-Za-z]{0,3})(\$?)([0-9]{0,7})$")


def split_names_list(text):
    items, quoted, start = [], False, 0
    for i, ch in enumerate(text):
        if ch == "'":
            quoted = not quoted
        elif ch == "," and not quoted:
            items.append(text[start:i])
            start = i + 1
    items.append(text[start:])
    return items


def surviving(first, last, kept, deleted):
    """The part of lines first..last left when kept+1..kept+deleted go, renumbered."""
    first, last = min(first, last), max(first, last)
    low = (first, min(last, kept)) if first <= kept else None
    high = (max(first, kept + deleted + 1) - deleted, last - deleted) if last > kept + deleted else None
    if not low and not high:
        return None
    return (low or high)[0], (high or low)[1]


def expected_name(text, trims):
    """The clipped text; "" when wholly trimmed; the text itself when it is no plain address list."""
    kept = []
    for item in split_names_list(text):
        sheet, _, area = item.rpartition("!")
        key = sheet[1:-1].replace("''", "'") if sheet.startswith("'") else sheet
        if key.lower() not in trims:
            return text
        L, C, rd, cd = trims[key.lower()]
        ends = [AREA.match(e) for e in area.split(":")]
        if not sheet or len(ends) > 2 or not all(ends):
            return text
        first, last = ends[0], ends[-1]
        rows = cols = None
        if first.group(4):
            rows = surviving(int(first.group(4)), int(last.group(4)), L, rd)
        if first.group(2):
            cols = surviving(column_number(first.group(2)), column_number(last.group(2)), C, cd)
        if (first.group(4) and not rows) or (first.group(2) and not cols):
            continue
        def end(m, i):
            out = ""
            if m.group(2):
                out += m.group(1) + column_letters(cols[i])
            if m.group(4):
                out += m.group(3) + str(rows[i])
            return out
        kept.append(sheet + "!" + end(first, 0) + ("" if len(ends) == 1 else ":" + end(last, 1)))
    return ",".join(kept)


def column_letters(n):
    s = ""
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def column_number(letters):
    n = 0
    for ch in letters.upper():
        n = n * 26 + ord(ch) - 64
    return n


def check_names(win, wout, trims):
    """Defined names: the built-in address names clipped, every other name unchanged."""
    before = sorted((d.name, d.localSheetId, d.attr_text) for d in win.defined_names.definedName)
    after = sorted((d.name, d.localSheetId, d.attr_text) for d in wout.defined_names.definedName)
    if [(n, i) for n, i, _ in before] != [(n, i) for n, i, _ in after]:
        fail(f"defined names differ: {before} became {after}")
        return
    for (name, sheet, text), (_, _, saved) in zip(before, after):
        want = expected_name(text, trims) if name.lower() in CLIPPED_NAMES else text
        if want == "":  # wholly trimmed: some range inside the kept cells, never #REF!
            m = re.match(r"^.*!\$?([A-Z]+)\$?([0-9]+)(:\$?([A-Z]+)\$?([0-9]+))?$", saved or "")
            if not m or "#REF!" in saved:
                fail(f"defined name {name} ({text}) became {saved}, not a range of kept cells")
        elif saved != want:
            fail(f"defined name {name} ({text}) became {saved}, expected {want}")


def print_areas(ws):
    """The sheet's print area as a list of ranges without the sheet (openpyxl keeps it apart
    from the defined names)."""
    area = ws.print_area
    if not area:
        return []
    items = area if isinstance(area, (list, tuple)) else split_names_list(area)
    return [i.rpartition("!")[2] for i in items]


def check_print_area(name, win, wout, trims):
    before, after = print_areas(win[name]), print_areas(wout[name])
    if not before:
        return
    quoted = "'" + name.replace("'", "''") + "'"
    want = expected_name(",".join(quoted + "!" + r for r in before), trims)
    if want == "":
        if len(after) != 1:
            fail(f"{name}: the print area {before} became {after}, not the kept cells")
        return
    want = [i.rpartition("!")[2] for i in split_names_list(want)]
    if after != want:
        fail(f"{name}: the print area {before} became {after}, expected {want}")


def check_model(inp, out, boxes, trims):
    try:
        win = openpyxl.load_workbook(inp)
    except Exception as e:  # the independent reader cannot read the input: nothing to compare
        print(f"note: openpyxl cannot read {inp}: {e}")
        return
    try:
        wout = openpyxl.load_workbook(out)
    except Exception as e:
        fail(f"openpyxl cannot read the output: {e}")
        return
    check_names(win, wout, trims)
    if win.sheetnames != wout.sheetnames:
        fail(f"sheets differ: {win.sheetnames} became {wout.sheetnames}")
        return
    for name in win.sheetnames:
        if name not in boxes:
            continue
        check_print_area(name, win, wout, trims)
        a = model_view(win[name], *boxes[name])
        b = model_view(wout[name], *boxes[name])
        for key in a:
            if a[key] != b[key]:
                fail(f"{name}: {key} differ (openpyxl): {a[key]} became {b[key]}"[:600])


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    inp, out, report_path = sys.argv[1:]
    with open(report_path) as f:
        report = json.load(f)
    zin, zout = zipfile.ZipFile(inp), zipfile.ZipFile(out)
    _, sheets = worksheet_parts(zin)
    if [s["name"] for s in report["sheets"]] != [n for n, _ in sheets]:
        fail(f"engine's worksheets {[s['name'] for s in report['sheets']]} are not the "
             f"workbook's {[n for n, _ in sheets]}")
        sheets = []
    changeable = set()
    boxes = {}
    trims = {}
    for (name, part), trim in zip(sheets, report["sheets"]):
        if trim["rows_deleted"] or trim["columns_deleted"]:
            changeable.add(part)
            # The workbook part changes only through the clipped built-in names,
            # which check_names holds to their expected text.
            changeable.add(workbook_part_of(zin))
            trims[name.lower()] = (trim["last_row"], trim["last_column"], trim["rows_deleted"],
                                   trim["columns_deleted"])
            changeable.update(t for k, t, ext in rels_of(zin, part).values() if k == "table" and not ext)
        before, after = SheetScan(zin, part), SheetScan(zout, part)
        check_sheet(name, before, after, trim)
        L, C = before.last_content()
        boxes[name] = (L or 1048576, C or 16384) if trim["rows_deleted"] or trim["columns_deleted"] else (1048576, 16384)
    check_package(inp, out, zin, zout, changeable)
    check_model(inp, out, boxes, trims)
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
