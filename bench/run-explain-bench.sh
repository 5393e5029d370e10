#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Time and peak memory of `tessaline-cli --explain` on large generated
# workbooks, against the bound of 64 MB plus twice the largest part
# uncompressed: the padded workbook of run-xlsb-bench.sh (formatted down to
# row 1,048,576 across 12 columns) as .xlsb and .xlsx, and an .xlsb whose
# sheet holds a million rows of numbers (bench/make_dense_xlsb.py), which
# trimming keeps whole, so recompressing it is the most memory --explain
# takes (about three minutes on a shared two-core machine).
#   bench/run-explain-bench.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tessaline-cli >/dev/null

books="$build/bench/explain-workbooks"
mkdir -p "$books"
for ext in xlsb xlsx; do
    book="$books/merge-cells-full-height.$ext"
    if [[ ! -f "$book" || tests/engine/xlsb/pad_workbook.py -nt "$book" ]]; then
        /usr/bin/python3 tests/engine/xlsb/pad_workbook.py "tests/data/sheetjs-merge_cells.$ext" \
            "$book" --rows 1048576 --columns 12
    fi
done
dense="$books/numbers-million-rows.xlsb"
if [[ ! -f "$dense" || bench/make_dense_xlsb.py -nt "$dense" ]]; then
    /usr/bin/python3 bench/make_dense_xlsb.py tests/data/sheetjs-merge_cells.xlsb "$dense" \
        --rows 1000000 --columns 8
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for book in "$books/merge-cells-full-height.xlsb" "$books/merge-cells-full-height.xlsx" "$dense"; do
    /usr/bin/time -v "$build/tessaline-cli" --explain --json "$book" >"$out/report.json" \
        2>"$out/time.txt"
    /usr/bin/python3 - "$book" "$out/report.json" "$out/time.txt" <<'PY'
import json, re, sys
book, report, times = sys.argv[1:]
r = json.load(open(report))
t = open(times).read()
peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", t).group(1)) * 1024
wall = re.search(r"Elapsed \(wall clock\) time.*: (\S+)", t).group(1)
largest = max(p["uncompressed"] for p in r["parts"])
bound = 64 * 2**20 + 2 * largest
print(f"{book.rsplit('/', 1)[1]}: {r['bytes'] / 2**20:.1f} MB, largest part "
      f"{largest / 2**20:.1f} MB; --explain {wall} wall, peak {peak / 2**20:.1f} MB "
      f"({'within' if peak <= bound else 'PAST'} the bound of {bound / 2**20:.1f} MB)")
PY
done
