#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Benchmarks the workbook engine on three generated bloated workbooks and
# prints, per workbook, open, find, delete-loop and save times and peak memory
# against the floor measured in the same run (inflating every part of the
# package once and deflating it once at zlib's default level).
#   bench/run-engine-bench.sh [--check] [RUNS]    (best of RUNS, default 3)
# --check also has the fidelity checker compare the trimmed 100,000-row and
# real-sized workbooks with their inputs (about a minute; the full-height one is
# left out, the independent reader would need gigabytes for it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
check=0
if [[ "${1:-}" == --check ]]; then
    check=1
    shift
fi
runs=${1:-3}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaline-engine-trim tessaline-package-floor >/dev/null

books="$build/bench/workbooks"
stamp="$books/.generated"
if [[ ! -f "$stamp" || scripts/make-bloated.py -nt "$stamp" ]]; then
    echo "Generating the benchmark workbooks (about a minute)..." >&2
    /usr/bin/python3 scripts/make-bloated.py big "$books"
    touch "$stamp"
fi

results="$build/bench/results.jsonl"
: >"$results"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for book in "$books"/full-height-12-columns.xlsx "$books"/formatted-100000-rows.xlsx "$books"/real-sized.xlsx; do
    for ((i = 1; i <= runs; i++)); do
        floor=$("$build/bench/tessaline-package-floor" "$book")
        trim=$("$build/bench/tessaline-engine-trim" --json "$book" "$out/trimmed.xlsx")
        echo "{\"workbook\":\"$(basename "$book")\",\"bytes_in\":$(stat -c %s "$book"),\"bytes_out\":$(stat -c %s "$out/trimmed.xlsx"),\"floor\":$floor,\"trim\":$trim}" >>"$results"
    done
done
/usr/bin/python3 bench/report.py "$results"

if [[ $check -eq 1 ]]; then
    for name in formatted-100000-rows real-sized; do
        "$build/bench/tessaline-engine-trim" --json "$books/$name.xlsx" "$out/$name.xlsx" >"$out/$name.json"
        if /usr/bin/python3 -W ignore tests/engine/fidelity/compare_workbooks.py \
            "$books/$name.xlsx" "$out/$name.xlsx" "$out/$name.json"; then
            echo "fidelity ok: $name.xlsx"
        else
            echo "fidelity FAILED: $name.xlsx"
            exit 1
        fi
    done
fi
