#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The same workbook as .xlsb and as .xlsx, each with its sheet formatted down
# to row 1,048,576 across 12 columns, trimmed by the engine: the binary
# workbook must cost no more than the XML one. Prints the best of RUNS
# (default 3) for each, with the floor of inflating and deflating it once.
#   bench/run-xlsb-bench.sh [RUNS]
# The pair starts from tests/data/sheetjs-merge_cells.xlsb and its .xlsx
# conversion (LibreOffice), padded alike by tests/engine/xlsb/pad_workbook.py.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-3}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaline-engine-trim tessaline-package-floor >/dev/null

books="$build/bench/xlsb-workbooks"
mkdir -p "$books"
for ext in xlsb xlsx; do
    book="$books/merge-cells-full-height.$ext"
    if [[ ! -f "$book" || tests/engine/xlsb/pad_workbook.py -nt "$book" ]]; then
        /usr/bin/python3 tests/engine/xlsb/pad_workbook.py "tests/data/sheetjs-merge_cells.$ext" \
            "$book" --rows 1048576 --columns 12
    fi
done

results="$build/bench/xlsb-results.jsonl"
: >"$results"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((i = 1; i <= runs; i++)); do
    for ext in xlsb xlsx; do
        book="$books/merge-cells-full-height.$ext"
        floor=$("$build/bench/tessaline-package-floor" "$book")
        trim=$("$build/bench/tessaline-engine-trim" --json "$book" "$out/trimmed.$ext")
        echo "{\"workbook\":\"$(basename "$book")\",\"bytes_in\":$(stat -c %s "$book"),\"bytes_out\":$(stat -c %s "$out/trimmed.$ext"),\"floor\":$floor,\"trim\":$trim}" >>"$results"
    done
done
/usr/bin/python3 bench/report.py "$results"
/usr/bin/python3 - "$results" <<'PY'
import json, sys
best = {}
for line in open(sys.argv[1]):
    r = json.loads(line)
    ext = r["workbook"].rsplit(".", 1)[1]
    best[ext] = min(best.get(ext, 1e9), r["trim"]["total_s"])
ok = best["xlsb"] <= best["xlsx"]
print(f"\n.xlsb {best['xlsb']:.3f} s against .xlsx {best['xlsx']:.3f} s: "
      f"{'met ' if ok else 'MISSED'} the binary workbook costs no more than the XML one")
PY
