#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# What recompression costs and saves, over the OOXML and .xlsb workbooks of
# ../shared/corpus (or the files and folders given): tessaline-cli with
# --trim-only, with its default recompression and with --best, each run RUNS
# times (default 5) at -j 2; median wall and user CPU seconds, total bytes,
# and each mode's share of --best's saving. Then the recompression alone at
# every libdeflate level over the trimmed packages (one thread, CPU seconds),
# and the part-by-part comparison of tests/cli/compare_recompressed.py for
# both recompressing modes (bytes, names, order, timestamps, extra fields,
# openpyxl's cells).
#   [RUNS=N] [BUILD=DIR] bench/run-recompress-bench.sh [PATH...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${BUILD:-build-bench}
runs=${RUNS:-5}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tessaline-cli tessaline-recompress-levels >/dev/null
cli="$PWD/$build/tessaline-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
if [[ $# -eq 0 ]]; then
    if [[ ! -d ../shared/corpus ]]; then
        echo "No shared corpus at ../shared/corpus: name the workbooks or folders to measure." >&2
        exit 2
    fi
    for f in ../shared/corpus/*; do
        case "${f,,}" in *.xlsx | *.xlsm | *.xlsb | *.xltx | *.xltm) ln -s "$PWD/$f" "$work/in/" ;; esac
    done
    set -- "$work/in"
fi

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
declare -A wall user bytes
# The modes take turns within each round, so a load that comes and goes on
# the machine falls on all of them alike.
for ((r = 1; r <= runs; r++)); do
    for mode in trim-only default best; do
        option=()
        [[ $mode != default ]] && option=("--$mode")
        rm -rf "$work/$mode"
        /usr/bin/time -f "%e %U" -o "$work/time" "$cli" -q -j 2 "${option[@]}" \
            -o "$work/$mode" "$@" >/dev/null 2>&1 || true
        # The last line: a failed workbook (the corpus has a few) puts a
        # "Command exited with non-zero status" line before it.
        read -r w u < <(tail -1 "$work/time")
        wall[$mode]+="$w "
        user[$mode]+="$u "
        bytes[$mode]=$(du -cbL "$work/$mode"/* | tail -1 | cut -f1)
    done
done
base_wall=$(tr ' ' '\n' <<<"${wall[trim-only]}" | grep . | median)
base_user=$(tr ' ' '\n' <<<"${user[trim-only]}" | grep . | median)
best_saving=$((bytes[trim-only] - bytes[best]))
printf '%-10s %12s %8s %9s %8s %9s %8s\n' mode bytes "of best" "wall s" "x trim" "user s" "x trim"
for mode in trim-only default best; do
    w=$(tr ' ' '\n' <<<"${wall[$mode]}" | grep . | median)
    u=$(tr ' ' '\n' <<<"${user[$mode]}" | grep . | median)
    share=$(echo "scale=1; ($((bytes[trim-only] - bytes[$mode])) * 100) / $best_saving" | bc)
    printf '%-10s %12s %7s%% %9s %8s %9s %8s\n' "$mode" "${bytes[$mode]}" "$share" "$w" \
        "$(echo "scale=1; $w / $base_wall" | bc)" "$u" "$(echo "scale=1; $u / $base_user" | bc)"
done
echo "($runs runs each, medians; load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo
echo "Recompression alone over the trimmed packages, one thread:"
"$PWD/$build/bench/tessaline-recompress-levels" 1,6,7,8,9,10,11,12 "$work/trim-only"/*
for mode in default best; do
    echo
    echo "Parts of --$mode against --trim-only:"
    /usr/bin/python3 tests/cli/compare_recompressed.py "$work/trim-only" "$work/$mode" 2>&1 |
        tail -3 || true
done
