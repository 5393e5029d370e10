#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Has LibreOffice read workbooks before and after trimming and compares them.

    compare_with_libreoffice.py WORK IN1 OUT1 [IN2 OUT2 ...]

Every workbook is converted to CSV, one file per sheet, in a single soffice
call (it starts slowly). Trailing empty cells and rows are dropped: they are
what trimming removes. Each pair must give the same sheets with the same
cells; the exit status is the number of pairs that differ. LibreOffice
recalculates volatile formulas (dates, random numbers) on every load, so each
input is read again after its output and cells that differ between the two
reads of the input are left out of the comparison, and so are cells whose
formula calls a volatile function (a random number can come out the same
twice by chance); the formulas come from a third read that exports them.
"""
import csv
import glob
import re
import os
import shutil
import subprocess
import sys


def sheets(folder, stem):
    found = {}
    for path in sorted(glob.glob(os.path.join(folder, stem + "*.csv"))):
        with open(path, newline="", encoding="utf-8", errors="replace") as f:
            rows = [[c for c in row] for row in csv.reader(f)]
        for row in rows:
            while row and row[-1] == "":
                row.pop()
        while rows and not rows[-1]:
            rows.pop()
        found[os.path.basename(path)[len(stem):]] = rows
    return found


def steady(before, again, after):
    """Marks the cells whose value changed between two reads of one input."""
    for name, rows in before.items():
        other, trimmed = again.get(name, []), after.get(name, [])
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if r < len(other) and c < len(other[r]) and other[r][c] == value:
                    continue
                row[c] = "(volatile)"
                if r < len(trimmed) and c < len(trimmed[r]):
                    trimmed[r][c] = "(volatile)"


VOLATILE = re.compile(r"\b(RAND|RANDBETWEEN|NOW|TODAY|OFFSET|INDIRECT|INFO|CELL)\s*\(", re.I)


def volatile_formulas(formulas, before, after):
    """Marks the cells whose formula calls a volatile function."""
    for name, rows in formulas.items():
        for r, row in enumerate(rows):
            for c, text in enumerate(row):
                if not VOLATILE.search(text):
                    continue
                for side in (before.get(name, []), after.get(name, [])):
                    if r < len(side) and c < len(side[r]):
                        side[r][c] = "(volatile)"


def convert(work, out, names, formulas):
    # Sheet -1: every sheet to its own file (LibreOffice 7.2 and later).
    options = "44,34,76,1,,0,false,true,false,%s,false,-1" % ("true" if formulas else "false")
    subprocess.run(["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):" + options,
                    "--outdir", out] + names, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600, check=False)


def first_difference(a, b):
    if sorted(a) != sorted(b):
        return f"sheets {sorted(a)} against {sorted(b)}"
    for name in sorted(a):
        x, y = a[name], b[name]
        for r in range(max(len(x), len(y))):
            rx, ry = x[r] if r < len(x) else [], y[r] if r < len(y) else []
            if rx != ry:
                return f"sheet {name} row {r + 1}: {rx[:8]} against {ry[:8]}"
    return "?"


def main():
    work, files = sys.argv[1], sys.argv[2:]
    pairs = list(zip(files[0::2], files[1::2]))
    staged = os.path.join(work, "staged")
    out = os.path.join(work, "csv")
    for folder in (staged, out):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    names = []
    for i, (before, after) in enumerate(pairs):
        # The second read of the input comes after the output's, so a value
        # that changed between input and output (a clock) changed by then too.
        for side, path in (("in", before), ("out", after), ("again", before)):
            name = f"{i:03}-{side}{os.path.splitext(path)[1]}"
            shutil.copy(path, os.path.join(staged, name))
            names.append(os.path.join(staged, name))
    convert(work, out, names, formulas=False)
    formula_names = []
    for i, (before, _) in enumerate(pairs):
        name = os.path.join(staged, f"{i:03}-formulas{os.path.splitext(before)[1]}")
        shutil.copy(before, name)
        formula_names.append(name)
    convert(work, out, formula_names, formulas=True)
    bad = 0
    for i, (before, after) in enumerate(pairs):
        a, b = sheets(out, f"{i:03}-in"), sheets(out, f"{i:03}-out")
        steady(a, sheets(out, f"{i:03}-again"), b)
        volatile_formulas(sheets(out, f"{i:03}-formulas"), a, b)
        if not a:
            print(f"LibreOffice could not read {before}")
            bad += 1
        elif a != b:
            print(f"differs: {before} -> {after}: {first_difference(a, b)}")
            bad += 1
    print(f"{len(pairs) - bad} of {len(pairs)} workbooks read the same before and after")
    sys.exit(bad)


if __name__ == "__main__":
    main()
