#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Checks a binary workbook after the deep step against the workbook before it.

    compare_deep.py BEFORE AFTER WORK [strings-kept]

LibreOffice converts both to .xlsx (in WORK); openpyxl, reading each, must
report the same value, font, fill, border, alignment, protection and number
format for every cell, row and column of every sheet (the checks of
tests/engine/ooxml/compare_deep.py). The binary parts themselves: every part
but the styles and shared strings inflates to the same bytes, except the
worksheets, which keep their size (their index parts stay true); every table
of the styles part and the shared strings part counts its entries truly; the
shared strings hold each entry once, only entries a cell shows (unless the
step was to keep them); each sheet's phonetic setting names a font with the
same bytes as before. Prints OK, SKIP (no LibreOffice) or the differences.
"""
import os
import shutil
import struct
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ooxml"))
import compare_deep as xml  # noqa: E402
import make_deep_fixture as fixture  # noqa: E402

TABLES = {611: (612, 43), 603: (604, 45), 613: (614, 46), 626: (627, 47), 617: (618, 47)}


def converted(before, after, work):
    os.makedirs(work, exist_ok=True)
    books = []
    for name, path in (("before", before), ("after", after)):
        books.append(os.path.join(work, name + ".xlsb"))
        shutil.copy(path, books[-1])
    profile = "file://" + os.path.join(os.path.abspath(work), "profile")
    subprocess.run(["soffice", f"-env:UserInstallation={profile}", "--headless", "--convert-to",
                    "xlsx", "--outdir", work] + books, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)
    return [b[:-1] + "x" for b in books]


def check_tables(styles, problems):
    open_table, count = None, 0
    for rtype, _, payload in fixture.records(styles):
        if rtype in TABLES:
            open_table, count, said = rtype, 0, struct.unpack_from("<I", payload)[0]
        elif open_table and rtype == TABLES[open_table][1]:
            count += 1
        elif open_table and rtype == TABLES[open_table][0]:
            if count != said:
                problems.append(f"styles table {open_table} says {said} entries, holds {count}")
            open_table = None


def check_strings(z, sheets, problems):
    name = next((n for n in z.namelist() if n.lower().endswith("sharedstrings.bin")), None)
    if name is None:
        return
    entries, counts = [], None
    for rtype, _, payload in fixture.records(z.read(name)):
        if rtype == fixture.SST_ITEM:
            entries.append(payload)
        elif rtype == fixture.BEGIN_SST:
            counts = struct.unpack_from("<II", payload)
    refs, shown = 0, set()
    for sheet in sheets:
        future = 0
        for rtype, _, payload in fixture.records(z.read(sheet)):
            future += (rtype == 35) - (rtype == 36)
            if not future and rtype in (7, 18):
                refs += 1
                shown.add(struct.unpack_from("<I", payload, 8 if rtype == 7 else 4)[0])
    if len(set(entries)) != len(entries):
        problems.append("shared strings: duplicate entries left")
    if shown != set(range(len(entries))):
        problems.append("shared strings: entries no cell shows, or cells naming missing entries")
    if counts != (refs, len(entries)):
        problems.append(f"shared strings: counts {counts} for {refs} cells and {len(entries)}")


def phonetic_fonts(z):
    """Each sheet's phonetic settings, as the bytes of the font each names
    (None past the font table)."""
    styles = next((n for n in z.namelist() if n.lower().endswith("styles.bin")), None)
    fonts = [payload for rtype, _, payload in fixture.records(z.read(styles) if styles else b"")
             if rtype == fixture.FONT]
    named = {}
    for name in z.namelist():
        if name.startswith("xl/worksheets/sheet"):
            numbers = [struct.unpack_from("<H", payload)[0]
                       for rtype, _, payload in fixture.records(z.read(name))
                       if rtype == fixture.PHONETIC_INFO]
            named[name] = [fonts[n] if n < len(fonts) else None for n in numbers]
    return named


def main(before, after, work, strings_kept=False):
    problems = []
    with zipfile.ZipFile(before) as za, zipfile.ZipFile(after) as zb:
        if za.namelist() != zb.namelist():
            problems.append("the parts or their order changed")
        sheets = [n for n in zb.namelist() if n.startswith("xl/worksheets/sheet")]
        for name in za.namelist():
            low = name.lower()
            if low.endswith(("styles.bin", "sharedstrings.bin")):
                continue
            a, b = za.read(name), zb.read(name) if name in zb.namelist() else None
            if name in sheets and b is not None and len(a) != len(b):
                problems.append(f"part {name} changed its size")
            elif name not in sheets and a != b:
                problems.append(f"part {name} changed")
        styles = next(n for n in zb.namelist() if n.lower().endswith("styles.bin"))
        check_tables(zb.read(styles), problems)
        if not strings_kept:
            check_strings(zb, sheets, problems)
        if phonetic_fonts(za) != phonetic_fonts(zb):
            problems.append("a sheet's phonetic setting names another font")
    if not shutil.which("soffice"):
        print("\n".join(problems[:20]) if problems else "SKIP")
        return
    xa, xb = converted(before, after, work)
    a, b = xml.openpyxl.load_workbook(xa), xml.openpyxl.load_workbook(xb)
    fa, fb = xml.sheet_facts(a), xml.sheet_facts(b)
    for key in sorted(set(fa) | set(fb), key=repr):
        if fa.get(key) != fb.get(key):
            problems.append(f"{key}: {xml.difference(fa.get(key), fb.get(key))}")
    if xml.named_styles(a) != xml.named_styles(b):
        problems.append("named styles differ")
    if xml.default_format(a) != xml.default_format(b):
        problems.append("the default cell format changed")
    print("\n".join(p[:300] for p in problems[:20]) if problems else "OK")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:] == ["strings-kept"])
