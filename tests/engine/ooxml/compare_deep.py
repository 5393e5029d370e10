#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Checks a workbook after the deep step against the workbook before it.

    compare_deep.py BEFORE AFTER [strings-kept]

openpyxl, reading each on its own, must report the same value, font, fill,
border, alignment, protection and number format for every cell, row and
column of every sheet, and the same named styles; the default format must be
the same; every part but the styles, shared strings and worksheets must
inflate to the same bytes; the shared strings part must hold each text once,
only texts a cell shows, and true counts (unless the step was to keep them);
every phonetic setting (a sheet's, an inline or shared string's, a comment's)
must name a font with the same attributes as before. Prints OK or the differences.
"""
import re
import sys
import zipfile

import warnings

import openpyxl

warnings.simplefilter("ignore")

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def style_of(thing):
    return (repr(thing.font), repr(thing.fill), repr(thing.border), repr(thing.alignment),
            repr(thing.protection), thing.number_format)


def dimension_style(dim):
    """A row's or column's own format; None without one."""
    return style_of(dim) if dim.has_style else None


def sheet_facts(wb):
    facts = {}
    for ws in wb.worksheets:
        for (r, c), cell in ws._cells.items():
            facts[(ws.title, "cell", r, c)] = (cell.value, cell.data_type) + style_of(cell)
        for r, dim in ws.row_dimensions.items():
            facts[(ws.title, "row", r)] = (dim.customFormat, dimension_style(dim))
        for key, dim in ws.column_dimensions.items():
            facts[(ws.title, "col", key, dim.min, dim.max)] = dimension_style(dim)
    return facts


def named_styles(wb):
    return [(s.name, repr(s.font), repr(s.fill), repr(s.border), repr(s.alignment),
             s.number_format) for s in wb._named_styles]


def default_format(wb):
    s = wb._cell_styles[0]
    return (repr(wb._fonts[s.fontId]), repr(wb._fills[s.fillId]), repr(wb._borders[s.borderId]),
            repr(wb._alignments[s.alignmentId]), repr(wb._protections[s.protectionId]), s.numFmtId)


def changed_parts(z):
    names = set(z.namelist())
    skip = {n for n in names if re.search(r"(styles|sharedStrings)\.xml$|worksheets/[^/]*\.xml$", n)}
    return {n: z.read(n) for n in names - skip}


def check_strings(z, problems):
    name = next((n for n in z.namelist() if n.endswith("sharedStrings.xml")), None)
    if name is None:
        return
    import xml.etree.ElementTree as ET
    root = ET.fromstring(z.read(name))
    entries = [ET.tostring(si) for si in root.findall(MAIN + "si")]
    if len(set(entries)) != len(entries):
        problems.append("shared strings: duplicate entries left")
    refs, shown = 0, set()
    for n in z.namelist():
        if re.search(r"worksheets/[^/]*\.xml$", n):
            for c in ET.fromstring(z.read(n)).iter(MAIN + "c"):
                v = c.find(MAIN + "v")
                if c.get("t") == "s" and v is not None:
                    refs += 1
                    shown.add(int(v.text))
    if shown != set(range(len(entries))):
        problems.append(f"shared strings: {len(entries) - len(shown & set(range(len(entries))))}"
                        " entries no cell shows, or cells naming missing entries")
    if root.get("uniqueCount") not in (None, str(len(entries))):
        problems.append(f"shared strings: uniqueCount {root.get('uniqueCount')} for {len(entries)}")
    if root.get("count") not in (None, str(refs)):
        problems.append(f"shared strings: count {root.get('count')} for {refs} cells")


def phonetic_fonts(z):
    """Each phonetic setting as (part, the text it reads, its font's attributes).

    Shared strings are one part whatever their order; a number past the font
    table reads as None."""
    import xml.etree.ElementTree as ET
    from openpyxl.styles.fonts import Font
    styles = next((n for n in z.namelist() if n.endswith("styles.xml")), None)
    table = ET.fromstring(z.read(styles)).find(MAIN + "fonts") if styles else None
    fonts = [repr(Font.from_tree(f)) for f in (table if table is not None else [])]
    facts = set()
    for name in z.namelist():
        if not re.search(r"(sharedStrings|comments[^/]*|worksheets/[^/]*)\.xml$", name):
            continue
        root = ET.fromstring(z.read(name))
        parents = {child: parent for parent in root.iter() for child in parent}
        for setting in root.iter(MAIN + "phoneticPr"):
            holder = parents.get(setting, root)
            text = "".join(holder.itertext()) if holder is not root else ""
            number = int(setting.get("fontId"))
            part = "shared strings" if name.endswith("sharedStrings.xml") else name
            facts.add((part, text, fonts[number] if number < len(fonts) else None))
    return facts


def check_phonetic(za, zb, problems):
    a, b = phonetic_fonts(za), phonetic_fonts(zb)
    kept = {f for f in a if f[0] != "shared strings"}
    # Shared strings no cell shows go; every other setting stays.
    for part, text, font in sorted((b - a) | (kept - b), key=repr):
        problems.append(f"phonetic setting in {part} for {text!r:.40} names another font")


FIELDS = ["value", "type", "font", "fill", "border", "alignment", "protection", "number format"]


def difference(a, b):
    if a is None or b is None:
        return "missing after" if b is None else "added"
    if len(a) != len(FIELDS):
        return f"{a} became {b}"
    return ", ".join(f"{name} {x!r:.80} became {y!r:.80}"
                     for name, x, y in zip(FIELDS, a, b) if x != y)


def main(before, after, strings_kept=False):
    problems = []
    a, b = openpyxl.load_workbook(before), openpyxl.load_workbook(after)
    fa, fb = sheet_facts(a), sheet_facts(b)
    for key in sorted(set(fa) | set(fb), key=repr):
        if fa.get(key) != fb.get(key):
            problems.append(f"{key}: {difference(fa.get(key), fb.get(key))}")
    if named_styles(a) != named_styles(b):
        problems.append("named styles differ")
    if default_format(a) != default_format(b):
        problems.append("the default cell format changed")
    with zipfile.ZipFile(before) as za, zipfile.ZipFile(after) as zb:
        if za.namelist() != zb.namelist():
            problems.append("the parts or their order changed")
        pa, pb = changed_parts(za), changed_parts(zb)
        for name in sorted(set(pa) | set(pb)):
            if pa.get(name) != pb.get(name):
                problems.append(f"part {name} changed")
        if not strings_kept:
            check_strings(zb, problems)
        check_phonetic(za, zb, problems)
    print("\n".join(problems[:20]) if problems else "OK")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:] == ["strings-kept"])
