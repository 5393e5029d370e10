#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""check_libreoffice.py INPUT OUTPUT [INPUT OUTPUT ...]

LibreOffice (headless) opens each trimmed .xls and its input and exports
every sheet as CSV; the values must be the same once the empty rows and
columns at the ends are stripped. Run on demand: one LibreOffice start per
file costs seconds. Prints one line per pair and exits 1 on any difference.
"""
import csv
import glob
import os
import subprocess
import sys
import tempfile

# Every sheet, UTF-8, formulas as their values.
FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"


def sheets(path, folder):
    out = folder
    subprocess.run(["soffice", "--headless", "--convert-to", FILTER, "--outdir", out, path],
                   check=True, capture_output=True, timeout=300)
    result = {}
    for f in sorted(glob.glob(os.path.join(out, "*.csv"))):
        rows = list(csv.reader(open(f, encoding="utf-8", newline="")))
        for r in rows:
            while r and r[-1] == "":
                r.pop()
        while rows and not rows[-1]:
            rows.pop()
        result[os.path.basename(f)[len(os.path.splitext(os.path.basename(path))[0]):]] = rows
    return result


def main(args):
    failed = False
    for i in range(0, len(args), 2):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            before, after = sheets(args[i], a), sheets(args[i + 1], b)
        same = before == after and before
        failed |= not same
        print(("same values: " if same else "DIFFERENT: ") + args[i + 1])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
