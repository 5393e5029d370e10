#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Benchmarks the engine on two generated legacy .xls workbooks beside
# Gnumeric's ssconvert re-saving the same file as .xls in the same run (the
# fastest peer for .xls on this machine).
#   bench/run-xls-bench.sh [RUNS]    (best of RUNS, default 3)
# Prints open, find, delete-loop and save times and peak memory of the engine,
# ssconvert's time and peak memory, and checks the targets: at least ten times
# faster than ssconvert, peak memory under 30 MB plus twice the file's size.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-3}
command -v ssconvert >/dev/null || { echo "ssconvert (Debian package gnumeric) is needed" >&2; exit 2; }
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaline-engine-trim >/dev/null

books="$build/bench/xls-workbooks"
generator=tests/engine/xls/make_bloated.py
mkdir -p "$books"
if [[ ! -f "$books/.generated" || "$generator" -nt "$books/.generated" ]]; then
    echo "Generating the benchmark workbooks (about a minute)..." >&2
    /usr/bin/python3 "$generator" "$books/formatted-65536-rows.xls" formatted
    /usr/bin/python3 "$generator" "$books/real-sized.xls" real
    touch "$books/.generated"
fi

results="$build/bench/xls-results.jsonl"
: >"$results"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for book in "$books"/formatted-65536-rows.xls "$books"/real-sized.xls; do
    for ((i = 1; i <= runs; i++)); do
        trim=$("$build/bench/tessaline-engine-trim" --json "$book" "$out/trimmed.xls")
        /usr/bin/time -f '%e %M' -o "$out/peer" ssconvert "$book" "$out/peer.xls" 2>/dev/null
        read -r peer_s peer_kb <"$out/peer"
        echo "{\"workbook\":\"$(basename "$book")\",\"bytes_in\":$(stat -c %s "$book"),\"bytes_out\":$(stat -c %s "$out/trimmed.xls"),\"peer_s\":$peer_s,\"peer_kb\":$peer_kb,\"trim\":$trim}" >>"$results"
    done
done
/usr/bin/python3 bench/xls_report.py "$results"
