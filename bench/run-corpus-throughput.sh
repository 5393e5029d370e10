#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Workbooks per second of the whole command line over the shared corpus
# (../shared/corpus, every *.xl* file in it, damaged ones included): one
# tessaline-cli process reducing them all at -j 1 and at -j 2, best of RUNS
# (default 5) wall seconds, with the peak memory of that run (/usr/bin/time).
#   bench/run-corpus-throughput.sh [RUNS]
# Leaves out nothing else; without the corpus it says so and exits 0.
# BENCH_BUILD names the build folder (default build-bench).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-5}
corpus=../shared/corpus
if [[ ! -d "$corpus" ]]; then
    echo "No corpus at $corpus: the throughput over it is skipped." >&2
    exit 0
fi
build=${BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaline-cli >/dev/null

count=$(find "$corpus" -type f -iname '*.xl*' | wc -l)
bytes=$(find "$corpus" -type f -iname '*.xl*' -printf '%s\n' | awk '{s += $1} END {print s}')
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%s workbooks, %.1f MB, load average %s\n' "$count" "$(awk -v b="$bytes" 'BEGIN{print b / 1e6}')" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %8s %12s %8s\n' jobs "s" "workbooks/s" "peak MB"
for jobs in 1 2; do
    best="" mem=""
    for ((i = 1; i <= runs; i++)); do
        rm -rf "$out/reduced"
        # Exit status 1 is expected: the corpus holds damaged workbooks too.
        /usr/bin/time -f "%e %M" -o "$out/time" \
            "$build/tessaline-cli" -q -j "$jobs" -o "$out/reduced" "$corpus" >/dev/null 2>&1 || true
        # A failed run adds a line before the figures: they are the last.
        read -r t m < <(tail -n 1 "$out/time")
        if [[ -z "$best" ]] || awk "BEGIN{exit !($t < $best)}"; then
            best=$t
            mem=$m
        fi
    done
    awk -v j="$jobs" -v t="$best" -v n="$count" -v m="$mem" \
        'BEGIN{printf "%-6s %8.2f %12.1f %8.1f\n", j, t, (t > 0 ? n / t : 0), m / 1024}'
done
