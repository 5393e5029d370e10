#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Peak memory of saving workbooks whose parts or pictures are huge once
# inflated or decoded (bench/make_memory_workbooks.py writes them): the
# maximum resident set size and wall time of tessaline-cli, as
# /usr/bin/time -v reports them, with --trim-only, by default and with
# --best, one workbook at a time (-j 1), then two at once (-j 2).
#   [BUILD=DIR] [CLI=PATH] bench/run-memory-bench.sh [WORKBOOK...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${BUILD:-build-bench}
if [[ -z ${CLI:-} ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target tessaline-cli >/dev/null
    CLI="$PWD/$build/tessaline-cli"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ $# -eq 0 ]]; then
    /usr/bin/python3 bench/make_memory_workbooks.py "$work/in"
    set -- "$work"/in/png16k.xlsx "$work"/in/png16k-four.xlsx "$work"/in/jpeg12k.xlsx \
        "$work"/in/parts250.xlsx "$work"/in/sheet150.xlsx
fi

# Peak resident MB and wall seconds of one run; "failed" when it did not reduce.
measure() {
    local status=ok
    rm -rf "$work/out"
    /usr/bin/time -v -o "$work/time" "$CLI" -q -o "$work/out" "$@" >/dev/null 2>"$work/err" ||
        status=failed
    local kb wall
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time")
    printf '%8.1f %10s %s' "$(echo "scale=1; $kb / 1024" | bc)" "$wall" "$status"
}

printf '%-18s %-12s %8s %10s %s\n' workbook mode "peak MB" "wall" status
for input in "$@"; do
    for mode in trim-only default best; do
        option=()
        [[ $mode != default ]] && option=("--$mode")
        printf '%-18s %-12s %s\n' "$(basename "$input")" "$mode" \
            "$(measure -j 1 "${option[@]}" "$input")"
    done
done
echo
echo "Two workbooks at once (-j 2), default:"
printf '%-18s %-12s %s\n' "all above" "-j 2" "$(measure -j 2 "$@")"
