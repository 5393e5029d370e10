#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The engine in WebAssembly (tessaline.mjs under Node, as a page's worker runs
# it) against the native command line (-j 1): seconds and peak memory per
# generated bloated workbook and option, and for the whole of ../shared/corpus
# when it is there (one process each way, every workbook in turn, as a page
# does with the module compiled once). Each pair of commands runs RUNS times,
# native and WebAssembly in turn, so that a load that comes and goes falls on
# both; the figures are the medians.
#   bench/run-web-bench.sh [RUNS] [SITE]    (default 3, build-web/site)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-3}
site=$(realpath "${2:-build-web/site}")
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF \
    -DTESS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tessaline-cli >/dev/null
if [[ -z ${2:-} ]]; then
    scripts/build-web.sh build-web/site >/dev/null
fi

books=build-web/bench
if [[ ! -f $books/.generated ]]; then
    /usr/bin/python3 scripts/make-bloated.py big "$books"
    touch "$books/.generated"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Seconds and peak resident kilobytes of one run; a workbook that fails is
# part of the work measured, not a failure of the measurement.
once() {
    /usr/bin/time -f '%e %M' -o "$out/time" "$@" >/dev/null 2>&1 || true
    cat "$out/time"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs the native command (before --) and the WebAssembly one in turn, $runs
# times; prints the medians: native s, WebAssembly s, native KiB, Node KiB.
pair() {
    local native=() i
    while [[ $1 != -- ]]; do native+=("$1"); shift; done
    shift
    : >"$out/native.txt"
    : >"$out/wasm.txt"
    for ((i = 1; i <= runs; i++)); do
        rm -rf "$out/native"
        once "${native[@]}" >>"$out/native.txt"
        once "$@" >>"$out/wasm.txt"
    done
    echo "$(cut -d' ' -f1 "$out/native.txt" | median) $(cut -d' ' -f1 "$out/wasm.txt" | median)" \
        "$(cut -d' ' -f2 "$out/native.txt" | median) $(cut -d' ' -f2 "$out/wasm.txt" | median)"
}

cat >"$out/reduce.mjs" <<'EOF'
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
const [site, mode, ...books] = process.argv.slice(2);
const { reduce } = await import(`${site}/tessaline.mjs`);
for (const book of books) {
    try {
        await reduce(readFileSync(book), { name: basename(book), mode });
    } catch (e) {
        // As the command line goes on after a workbook it cannot reduce.
    }
}
EOF

row() {
    printf '%-32s %-10s %10s %10s %7.2f %12d %12d\n' "$1" "$2" "$3" "$4" "$(echo "$4 / $3" | bc -l)" \
        "$(printf '%.0f' "$5")" "$(printf '%.0f' "$6")"
}

printf '%-32s %-10s %10s %10s %7s %12s %12s\n' workbook option native_s wasm_s ratio native_KiB node_KiB
for book in "$books"/*.xlsx; do
    for option in trim-only default; do
        args=()
        [[ $option == trim-only ]] && args=(--trim-only)
        read -r ns ws nkb wkb < <(pair "$build/tessaline-cli" -q -j 1 "${args[@]}" -o "$out/native" "$book" \
            -- node "$out/reduce.mjs" "$site" "$option" "$book")
        row "$(basename "$book")" "$option" "$ns" "$ws" "$nkb" "$wkb"
    done
done

corpus=../shared/corpus
if [[ -d $corpus ]]; then
    mapfile -t all < <(find "$corpus" -maxdepth 1 -type f -iname '*.xl*' ! -name '~*' | sort)
    read -r ns ws nkb wkb < <(pair "$build/tessaline-cli" -q -j 1 -o "$out/native" "${all[@]}" \
        -- node "$out/reduce.mjs" "$site" default "${all[@]}")
    row "corpus (${#all[@]} workbooks)" default "$ns" "$ws" "$nkb" "$wkb"
fi
