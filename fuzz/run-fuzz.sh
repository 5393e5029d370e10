#!/usr/bin/env bash
# Builds the fuzz target with clang in build-fuzz/ and fuzzes the engine's
# package and worksheet readers for SECONDS (default 600) on JOBS workers.
#   fuzz/run-fuzz.sh [SECONDS] [JOBS]
# Seeds: fuzz/corpus (kept), small corpus workbooks and freshly generated
# bloated and broken packages. New interesting inputs go to build-fuzz/fuzz/work
# (not kept); crashes land in build-fuzz/fuzz/findings: minimise one with
#   build-fuzz/fuzz/fuzz_open_trim -minimize_crash=1 -runs=10000 FILE
# and keep it in fuzz/crashers/ (the replay test then runs it in ./test).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-600}
jobs=${2:-1}
build=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=ON -DTESS_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_open_trim

out="$build/fuzz"
seeds="$out/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$out/work" "$out/findings"
cp fuzz/corpus/* "$seeds/" 2>/dev/null || true
find ../shared/corpus -maxdepth 1 -type f -size -64k ! -name '*.tsv' -exec cp {} "$seeds/" \;
/usr/bin/python3 scripts/make-bloated.py small "$seeds/bloated" && mv "$seeds"/bloated/* "$seeds/" && rmdir "$seeds/bloated"
/usr/bin/python3 tests/engine/fidelity/make_broken.py "$seeds/broken" 8 && rm "$seeds/broken/zip-bomb.xlsx" \
    && mv "$seeds"/broken/* "$seeds/" && rmdir "$seeds/broken"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$out/fuzz_open_trim" "$out/work" "$seeds" \
    -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -timeout=30 -rss_limit_mb=2048 \
    -max_len=262144 -artifact_prefix="$out/findings/" -print_final_stats=1
