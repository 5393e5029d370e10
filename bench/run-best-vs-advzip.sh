#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# --best (with and without --deep) against advzip -z -4 -i 5 (zopfli on every
# zip entry) run on the --trim-only outputs, over the OOXML and .xlsb
# workbooks of ../shared/corpus (or the paths given) and the generated ones
# (scripts/make-bloated.py big, scripts/make-pictures.py workbooks): each
# workbook's bytes in every mode, the totals and the wall seconds at -j 2.
# Fails when --best is larger than advzip's output on any workbook; says so
# and exits 0 without the corpus.
#   [BUILD=DIR] bench/run-best-vs-advzip.sh [PATH...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tessaline-cli >/dev/null
if [[ $# -eq 0 ]]; then
    if [[ ! -d ../shared/corpus ]]; then
        echo "No shared corpus at ../shared/corpus: skipped (name the workbooks to measure)."
        exit 0
    fi
    set -- ../shared/corpus
fi
status=0
/usr/bin/python3 tests/cli/best_vs_advzip.py \
    --generate scripts/make-bloated.py:big --generate scripts/make-pictures.py:workbooks \
    "$PWD/$build/tessaline-cli" "$@" || status=$?
echo "(load average $(cut -d' ' -f1-3 /proc/loadavg))"
[[ $status -eq 77 ]] && exit 0
exit $status
