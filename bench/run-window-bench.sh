#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The window's own run against tessaline-cli -j 1 on the same files. For each
# set, best of RUNS (default 3) wall seconds of
#   cli      tessaline-cli -j 1 -q -o OUT FILES, the whole process;
#   window   window_bench run FILES: the main window loaded, the files listed,
#            "Start Reducing" clicked, until the results window is shown;
#   process  the same window_bench process from start to exit;
# and window / cli. The sets:
#   large    one generated workbook with 200,000 surplus formatted rows;
#   corpus   the first 10 bloated workbooks of ../shared/corpus;
#   many     200 files: 20 copies of each of those 10.
# The corpus sets are left out when the corpus is not there. Then what one
# yield and one progress update of the trimming loop cost on the main window.
#   bench/run-window-bench.sh [RUNS]
# Runs on Qt's offscreen platform; with WINDOW_BENCH_XVFB=1 under Xvfb (xcb).
# BENCH_BUILD names the build folder (default build-bench).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-3}
build=${BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaline-cli window_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
large="$build/bench/workbooks/surplus-200000.xlsx"
if [[ ! -f "$large" || scripts/make-bloated.py -nt "$large" ]]; then
    /usr/bin/python3 scripts/make-bloated.py surplus 200000 "$large"
fi
mkdir -p "$work/large" "$work/corpus" "$work/many"
cp "$large" "$work/large/"
corpus=../shared/corpus
if [[ -f "$corpus/MANIFEST.tsv" ]]; then
    awk -F'\t' 'NR > 1 && $10 == "yes" { print $1 }' "$corpus/MANIFEST.tsv" | head -n 10 |
        while read -r name; do
            cp "$corpus/$name" "$work/corpus/"
            for ((c = 1; c <= 20; c++)); do cp "$corpus/$name" "$work/many/$c-$name"; done
        done
fi

window() {
    if [[ "${WINDOW_BENCH_XVFB:-0}" == 1 ]]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
    else
        QT_QPA_PLATFORM=offscreen "$@"
    fi
}

now() { date +%s.%N; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

printf '%-8s %6s %9s %9s %9s %8s\n' set files cli window process ratio
for set in large corpus many; do
    files=("$work/$set"/*)
    [[ -e "${files[0]}" ]] || continue
    cli="" win="" proc=""
    for ((i = 1; i <= runs; i++)); do
        rm -rf "$work/out" && mkdir "$work/out"
        t0=$(now)
        "$build/tessaline-cli" -j 1 -q -o "$work/out" "${files[@]}" || true
        cli=$(min "$cli" "$(awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }')")
        t0=$(now)
        json=$(window "$build/bench/window_bench" run "${files[@]}" 2>/dev/null | tail -n 1)
        proc=$(min "$proc" "$(awk -v a="$t0" -v b="$(now)" 'BEGIN { print b - a }')")
        win=$(min "$win" "$(sed 's/.*"seconds":\([0-9.]*\).*/\1/' <<<"$json")")
    done
    awk -v s="$set" -v n="${#files[@]}" -v c="$cli" -v w="$win" -v p="$proc" \
        'BEGIN { printf "%-8s %6d %8.2fs %8.2fs %8.2fs %7.2fx\n", s, n, c, w, p, w / c }'
done
window "$build/bench/window_bench" costs 200000
