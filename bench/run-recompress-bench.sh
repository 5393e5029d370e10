#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Trimming alone against trimming and recompressing, over the OOXML and .xlsb
# workbooks of ../shared/corpus (or the files and folders given): per-file and
# total sizes, wall time of each run, and the part-by-part comparison of
# tests/cli/compare_recompressed.py (bytes, names, order, timestamps, extra
# fields, openpyxl's cells).
#   bench/run-recompress-bench.sh [PATH...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tessaline-cli >/dev/null
cli="$PWD/$build/tessaline-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/plain" "$work/packed"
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
seconds() { local s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; echo "$(date +%s.%N) - $s" | bc; }
plain=$(seconds "$cli" -q -j 2 -o "$work/plain" "$@")
packed=$(seconds "$cli" -q -j 2 --recompress -o "$work/packed" "$@")
/usr/bin/python3 tests/cli/compare_recompressed.py "$work/plain" "$work/packed" 2>/dev/null || true
mb=$(du -cbL "$work/plain"/* | tail -1 | cut -f1)
echo "trim alone: $plain s; trim and recompress: $packed s (-j 2);" \
    "recompression $(echo "scale=2; ($packed - $plain) * 1000000 / $mb" | bc) s per MB of trimmed output;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
