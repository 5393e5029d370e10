#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Nested extension conditional formats, the shape a hostile workbook uses to
# make a rewrite copy each level's body into its parent's: the trim and save
# must grow linearly with the nesting. Prints the best of RUNS (default 3)
# for each depth and the time per 10,000 levels.
#   bench/run-nesting-bench.sh [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-3}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaline-engine-trim >/dev/null

books="$build/bench/nesting-workbooks"
mkdir -p "$books"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-8s %9s %9s %14s\n' depth "in KB" "total s" "s per 10,000"
for depth in 40000 80000 160000 320000; do
    book="$books/nested-$depth.xlsx"
    [[ -f "$book" ]] || /usr/bin/python3 bench/make_nested.py "$depth" "$book"
    best=
    for ((i = 1; i <= runs; i++)); do
        total=$("$build/bench/tessaline-engine-trim" --json "$book" "$out/trimmed.xlsx" |
            /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["total_s"])')
        best=$(/usr/bin/python3 -c "print(min(float('$total'), float('${best:-1e9}')))")
    done
    /usr/bin/python3 -c "print(f'{$depth:<8} {$(stat -c %s "$book") / 1024:9.1f} {$best:9.3f} {$best / $depth * 10000:14.4f}')"
done
