#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The whole tessaline-cli process against the floor and against spreadsheet
# applications, on the full-height workbook and the real-sized one of
# scripts/make-bloated.py: for each, best of RUNS (default 5) wall seconds
# and peak memory (/usr/bin/time) of
#   tessaline-cli -q -o OUT BOOK        reducing the workbook, start to exit;
#   igzip -d of the sheet part          its deflate data as a gzip file, inflated
#                                       to /dev/null: every byte inflated once;
#   soffice --convert-to xlsx BOOK      LibreOffice loading and saving it;
#   ssconvert BOOK OUT.xlsx             Gnumeric doing the same.
# Also the worksheet scan alone (tessaline-scan-bench, over XML in memory).
#   bench/run-process-bench.sh [RUNS]
# APP_RUNS (default RUNS) sets the runs of LibreOffice and Gnumeric alone:
# they take minutes per run on a loaded machine.
# Needs the Debian packages isal, libreoffice-calc (or -nogui) and gnumeric;
# an application that is missing is left out of the table.
# BENCH_BUILD names the build folder (default build-bench).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-5}
appRuns=${APP_RUNS:-$runs}
build=${BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessaline-cli tessaline-scan-bench >/dev/null

books="$build/bench/workbooks"
stamp="$books/.generated"
if [[ ! -f "$stamp" || scripts/make-bloated.py -nt "$stamp" ]]; then
    echo "Generating the benchmark workbooks (about a minute)..." >&2
    /usr/bin/python3 scripts/make-bloated.py big "$books"
    touch "$stamp"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Best wall time and best CPU time of RUNS, and the peak memory of one more
# run under /usr/bin/time: "WALL CPU MB". With --app, APP_RUNS runs, each
# under /usr/bin/time (its hundredths are fine for runs of seconds), and the
# peak memory of the fastest.
best() {
    local bestTime="" bestCpu="" bestMem="" n=$runs app=0 t c m
    if [[ "$1" == --app ]]; then
        n=$appRuns
        app=1
        shift
    fi
    for ((i = 1; i <= n; i++)); do
        if ((app)); then
            /usr/bin/time -f "%e %U %S %M" -o "$out/time" "$@" >/dev/null 2>&1 || true
            read -r t u s m < <(tail -n 1 "$out/time")
            c=$(awk -v u="$u" -v s="$s" 'BEGIN{print u + s}')
        else
            read -r t c < <(/usr/bin/python3 bench/run_timed.py "$@")
        fi
        if [[ -z "$bestTime" ]] || awk "BEGIN{exit !($t < $bestTime)}"; then
            bestTime=$t
            bestMem=${m:-}
        fi
        if [[ -z "$bestCpu" ]] || awk "BEGIN{exit !($c < $bestCpu)}"; then
            bestCpu=$c
        fi
    done
    if ((!app)); then
        /usr/bin/time -f "%M" -o "$out/time" "$@" >/dev/null 2>&1 || true
        bestMem=$(tail -n 1 "$out/time")
    fi
    awk -v t="$bestTime" -v c="$bestCpu" -v m="$bestMem" \
        'BEGIN{printf "%7.3f %7.3f %7.1f", t, c, m / 1024}'
}

echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %-14s %7s %7s %7s %7s %7s\n' workbook command "wall s" "cpu s" "peak MB" \
    "x wall" "x cpu"
for name in full-height-12-columns real-sized; do
    book="$books/$name.xlsx"
    part=$(/usr/bin/python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(max((i for i in z.infolist() if i.filename.startswith("xl/worksheets/")),
          key=lambda i: i.file_size).filename)' "$book")
    /usr/bin/python3 bench/part_to_gzip.py "$book" "$part" "$out/part.gz"
    floor=$(best igzip -d -f -q -o /dev/null "$out/part.gz")
    row() {
        local label=$1 figures=$2
        printf '%-28s %-14s %s %s\n' "$name.xlsx" "$label" "$figures" \
            "$(awk -v a="$figures" -v b="$floor" 'BEGIN{split(a, x, " "); split(b, y, " ");
                printf "%7.2f %7.2f", x[1] / y[1], x[2] / y[2]}')"
    }
    row "igzip -d" "$floor"
    row tessaline-cli "$(best "$build/tessaline-cli" -q -o "$out/cli" "$book")"
    if command -v soffice >/dev/null; then
        row LibreOffice "$(best --app soffice --headless --convert-to xlsx --outdir "$out/lo" "$book")"
    fi
    if command -v ssconvert >/dev/null; then
        row Gnumeric "$(best --app ssconvert "$book" "$out/gnumeric.xlsx")"
    fi
done
echo
"$build/bench/tessaline-scan-bench" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    grep -E "^(Benchmark|FormattedRows|ContentRows)" | grep -v -E "_(mean|stddev|cv) "
