#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks `tessaline-cli --explain --json` against independent readers:
python's zipfile for every part's compressed and uncompressed size, openpyxl
for each worksheet's used range and last content row.

    explain_oracle.py CLI WORKBOOK...    (prints problems; exit 1 on any)
"""
import json
import subprocess
import sys
import zipfile


def used_range(ws):
    """Cells, rows with their own format, height or hidden state, and columns
    with a style: the rule the used range follows."""
    rows = [c.row for row in ws.iter_rows() for c in row if c.has_style or c.value is not None]
    cols = [c.column for row in ws.iter_rows() for c in row if c.has_style or c.value is not None]
    for r, dim in ws.row_dimensions.items():
        if (dim.customFormat and dim.s) or dim.customHeight or dim.hidden:
            rows.append(r)
    for letter, dim in ws.column_dimensions.items():
        if dim.style_id:
            cols += range(dim.min, dim.max + 1)
    if not rows or not cols:
        return "A1"
    from openpyxl.utils import get_column_letter as col
    first, last = "%s%d" % (col(min(cols)), min(rows)), "%s%d" % (col(max(cols)), max(rows))
    return first if first == last else first + ":" + last


def check(cli, path):
    out = subprocess.run([cli, "--explain", "--json", path], capture_output=True, text=True)
    report = json.loads(out.stdout)
    problems = []
    parts = {p["name"]: (p["compressed"], p["uncompressed"]) for p in report["parts"]}
    expected = {i.filename: (i.compress_size, i.file_size)
                for i in zipfile.ZipFile(path).infolist() if not i.is_dir()}
    if parts != expected:
        problems.append("part sizes %s != zipfile %s" % (parts, expected))
    if path.lower().endswith((".xlsx", ".xlsm")):
        import openpyxl
        wb = openpyxl.load_workbook(path)
        sheets = {s["name"]: s for s in report["sheets"]}
        for ws in wb.worksheets:
            s = sheets.get(ws.title)
            last = max([c.row for row in ws.iter_rows() for c in row if c.value is not None],
                       default=0)
            if s is None or s["used_range"] != used_range(ws) or s["last_content_row"] != last:
                problems.append("%s: %s != openpyxl %s, last content row %d" %
                                (ws.title, s, used_range(ws), last))
    if report["bytes_trimmed"] is None or report["damage"]:
        problems.append("not measured: %s %s" % (report["trim_error"], report["damage"]))
    return problems


def main():
    problems = [p for path in sys.argv[2:] for p in check(sys.argv[1], path)]
    print("\n".join(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
