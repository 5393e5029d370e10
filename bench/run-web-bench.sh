#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The engine in WebAssembly (tessaline.mjs under Node, as a page's worker runs
# it) against the native command line on the generated bloated workbooks:
# seconds and peak memory per workbook and option, best of RUNS.
#   bench/run-web-bench.sh [RUNS]    (default 1)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-1}
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF \
    -DTESS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tessaline-cli >/dev/null
scripts/build-web.sh build-web/site >/dev/null

books=build-web/bench
if [[ ! -f $books/.generated ]]; then
    /usr/bin/python3 scripts/make-bloated.py big "$books"
    touch "$books/.generated"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Seconds and peak resident kilobytes of a command, best of $runs.
measure() {
    local best_s="" best_kb=""
    for ((i = 1; i <= runs; i++)); do
        /usr/bin/time -f '%e %M' -o "$out/time" "$@" >/dev/null
        read -r s kb <"$out/time"
        if [[ -z $best_s ]] || (($(echo "$s < $best_s" | bc))); then best_s=$s; fi
        if [[ -z $best_kb ]] || ((kb < best_kb)); then best_kb=$kb; fi
    done
    echo "$best_s $best_kb"
}

cat >"$out/reduce.mjs" <<'EOF'
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
const [site, book, mode] = process.argv.slice(2);
const { reduce } = await import(`${site}/tessaline.mjs`);
await reduce(readFileSync(book), { name: basename(book), mode });
EOF

printf '%-32s %-10s %10s %10s %7s %12s %12s\n' workbook option native_s wasm_s ratio native_MiB node_MiB
for book in "$books"/*.xlsx; do
    for option in trim-only default; do
        args=()
        [[ $option == trim-only ]] && args=(--trim-only)
        read -r ns nkb < <(measure "$build/tessaline-cli" -q -j 1 "${args[@]}" -o "$out/native" "$book")
        read -r ws wkb < <(measure node "$out/reduce.mjs" "$PWD/build-web/site" "$book" "$option")
        printf '%-32s %-10s %10s %10s %7.2f %12d %12d\n' "$(basename "$book")" "$option" "$ns" "$ws" \
            "$(echo "$ws / $ns" | bc -l)" $((nkb / 1024)) $((wkb / 1024))
    done
done
