#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The .xlsb and .xls sheet scans alone, one generated sheet per record kind
# (about 32 MB of records each): median MB/s of records over REPS runs
# (default 5), and with --callgrind the instructions each scan spends per MB
# of records (valgrind; one scan per kind). Target: 200 MB/s for any kind.
#   bench/run-record-scan-bench.sh [--callgrind] [REPS] [FILTER]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
callgrind=0
if [[ "${1:-}" == --callgrind ]]; then
    callgrind=1
    shift
fi
reps=${1:-5}
filter=${2:-.}
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaline-record-scan-bench >/dev/null
bench="$build/bench/tessaline-record-scan-bench"

if ((callgrind == 0)); then
    "$bench" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
        --benchmark_report_aggregates_only=true --benchmark_format=json |
        /usr/bin/python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        mbs = b["bytes_per_second"] / 1e6
        print(f"{b[\"run_name\"]:<28} {mbs:9.0f} MB/s  {\"met\" if mbs >= 200 else \"MISSED\"}")
'
    exit 0
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for name in $("$bench" --benchmark_list_tests | grep -E "$filter"); do
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
        --toggle-collect='engine::xlsb::scanSheet(engine::xlsb::RecordReader&)' \
        --toggle-collect='engine::xls::SheetScanner::scan*' \
        "$bench" --benchmark_filter="^$name\$" --benchmark_min_time=0.001 \
        --benchmark_format=json >"$out/json" 2>/dev/null
    ir=$(callgrind_annotate "$out/cg" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
    /usr/bin/python3 - "$name" "$ir" "$out/json" <<'PY'
import json, sys
name, ir, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
b = json.load(open(path))["benchmarks"][0]
scans = b["iterations"]  # no warm-up runs by default
mb = b["bytes_per_second"] * b["cpu_time"] / 1e3 / 1e6  # bytes of one scan, as MB
print(f"{name:<28} {ir / scans / mb:12.0f} instructions per MB")
PY
done
