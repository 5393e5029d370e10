#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds a fuzz target with clang in build-fuzz/ and runs it for SECONDS.
#   fuzz/run-fuzz.sh [package|package_checks|explain|worksheet|cfb|xls_records|xlsb_records|media] [SECONDS] [JOBS]    (package, 600, 1)
# package:   whole files: the zip reader, relationships and everything after.
# package_checks: whole files, without libzip in front: the stored zip directory
#            (raw names, entries sharing data), the declaration watch, escaping.
# explain:   whole files (packages and compound files) through --explain's reader.
# worksheet: worksheet XML wrapped in a valid package: the worksheet reader,
#            the trimming and the worksheet writer.
# cfb:       compound files alone (the container of .xls workbooks): seeds are
#            fuzz/cfb-corpus and the small compound files of the shared corpus;
#            keep findings in fuzz/cfb-crashers (replayed by the compound-file tests).
# xls_records: bare .xls workbook streams: the record reader, the sheet scan,
#            the trimming and the writer. Seeds are fuzz/xls-corpus and the
#            workbook streams of the small .xls files of tests/data and the shared
#            corpus; keep findings in fuzz/xls-crashers (replayed by the .xls tests).
# xlsb_records: a binary worksheet part alone: the record reader, the sheet
#            scan, the trimmed sheet's rewriting, the sheet list and tables.
# media:     PNG and JPEG pictures alone, made smaller: seeds are tests/data/pictures
#            and the pictures inside the seed packages.
# Seeds: fuzz/corpus (kept), small corpus workbooks and freshly generated bloated
# and broken packages (for worksheet: the worksheet parts inside them). New
# interesting inputs go to build-fuzz/fuzz/TARGET-work (not kept); crashes land in
# build-fuzz/fuzz/findings. Minimise one with
#   build-fuzz/fuzz/fuzz_TARGET -minimize_crash=1 -runs=10000 FILE
# and keep it in fuzz/crashers/ as a package (wrap a worksheet finding with
# fuzz/wrap-worksheet.py). The replay test then runs it in ./test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
target=${1:-package}
seconds=${2:-600}
jobs=${3:-1}
build=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=OFF -DTESS_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target "fuzz_$target"

out="$build/fuzz"
packages="$out/seed-packages"
rm -rf "$packages" "$out/seeds-$target"
mkdir -p "$packages" "$out/seeds-$target" "$out/$target-work" "$out/findings"
cp fuzz/corpus/* "$packages/"
# The shared corpus beside the project adds real workbooks to the seeds when
# it is there; the project's own seeds are enough without it.
corpus=../shared/corpus
if [[ -d "$corpus" ]]; then
    find "$corpus" -maxdepth 1 -type f -size -64k ! -name '*.tsv' -exec cp {} "$packages/" \;
else
    echo "No shared corpus at $corpus: seeding from the project's files only." >&2
fi
/usr/bin/python3 scripts/make-bloated.py small "$packages/bloated"
/usr/bin/python3 tests/engine/fidelity/make_broken.py "$packages/broken" 8
rm "$packages/broken/zip-bomb.xlsx"
if [[ "$target" == cfb ]]; then
    cp fuzz/cfb-corpus/* "$out/seeds-$target/"
    for f in "$corpus"/*; do
        if [[ -f "$f" && $(stat -c %s "$f") -lt 65536 && $(head -c 8 "$f" | od -An -tx1 | tr -d ' \n') == d0cf11e0a1b11ae1 ]]; then
            cp "$f" "$out/seeds-$target/"
        fi
    done
elif [[ "$target" == xls_records ]]; then
    cp fuzz/xls-corpus/* "$out/seeds-$target/"
    /usr/bin/python3 - "$out/seeds-$target" tests/data "$corpus" <<'PY'
import os, sys, olefile
dst, folders = sys.argv[1], sys.argv[2:]
for folder in filter(os.path.isdir, folders):
    for f in sorted(os.listdir(folder)):
        path = os.path.join(folder, f)
        try:
            ole = olefile.OleFileIO(path)
            name = "Workbook" if ole.exists("Workbook") else "Book"
            data = ole.openstream(name).read()
        except Exception:
            continue
        if len(data) < 65536:
            open(os.path.join(dst, f + ".stream"), "wb").write(data)
PY
elif [[ "$target" == media ]]; then
    cp tests/data/pictures/* "$out/seeds-$target/"
    /usr/bin/python3 - "$packages" "$out/seeds-$target" <<'PY'
import os, sys, zipfile
src, dst = sys.argv[1:]
n = 0
for folder, _, files in os.walk(src):
    for f in files:
        try:
            z = zipfile.ZipFile(os.path.join(folder, f))
            for name in z.namelist():
                data = z.read(name)
                if data[:4] in (b"\x89PNG", b"\xff\xd8\xff\xe0", b"\xff\xd8\xff\xe1") and len(data) < 65536:
                    n += 1
                    open(os.path.join(dst, "%04d.picture" % n), "wb").write(data)
        except Exception:
            pass
PY
elif [[ "$target" == package || "$target" == package_checks || "$target" == explain ]]; then
    find "$packages" -type f -exec cp {} "$out/seeds-$target/" \;
else
    # The worksheet parts inside the seed packages: binary ones (without the
    # row-block indexes) for xlsb_records, XML ones for worksheet.
    kind=$([[ "$target" == xlsb_records ]] && echo bin || echo xml)
    /usr/bin/python3 - "$packages" "$out/seeds-$target" "$kind" <<'PY'
import os, sys, zipfile
src, dst, kind = sys.argv[1:]
def wanted(name):
    if kind == "bin":
        return name.startswith("xl/") and name.endswith(".bin") and "binaryIndex" not in name
    return name.startswith("xl/worksheets/sheet") and name.endswith(".xml")
n = 0
for folder, _, files in os.walk(src):
    for f in files:
        try:
            z = zipfile.ZipFile(os.path.join(folder, f))
            for name in filter(wanted, z.namelist()):
                data = z.read(name)
                if len(data) < 65536:
                    n += 1
                    open(os.path.join(dst, f"{n:04}.{kind}"), "wb").write(data)
        except Exception:
            pass
PY
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
parallel=()
# With several jobs libFuzzer writes one log per job into the current folder.
[[ "$jobs" -gt 1 ]] && parallel=(-jobs="$jobs" -workers="$jobs")
dict=()
[[ "$target" == worksheet ]] && dict=(-dict="$PWD/fuzz/worksheet.dict")
cd "$out"
"./fuzz_$target" "$target-work" "seeds-$target" "${parallel[@]}" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len=262144 -artifact_prefix="findings/$target-" -print_final_stats=1
