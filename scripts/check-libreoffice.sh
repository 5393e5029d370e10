#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Trims workbooks through the engine and has LibreOffice (headless) open every
# output: each must load without error, and each sheet must show LibreOffice
# the same cells as the input does (compared as CSV, every sheet).
#   scripts/check-libreoffice.sh [WORKBOOK...]
# Without arguments: the OOXML workbooks of the shared corpus and the small
# generated bloated workbooks. Run on demand, not in CI: LibreOffice takes
# minutes to install and seconds per workbook.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

if ! command -v soffice >/dev/null; then
    echo "Installing libreoffice-calc-nogui..." >&2
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends libreoffice-calc-nogui
fi

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tessaline-engine-trim >/dev/null
trim="$root/$build/bench/tessaline-engine-trim"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ $# -eq 0 ]]; then
    /usr/bin/python3 scripts/make-bloated.py small "$work/generated"
    mapfile -t books < <(awk -F'\t' 'NR > 1 && $7 ~ /^(xlsx|xlsm|xltx|xltm)$/ { print "../shared/corpus/" $1 }' \
        ../shared/corpus/MANIFEST.tsv; ls "$work"/generated/*.xlsx)
else
    books=("$@")
fi

# Every sheet as CSV, trailing empty cells and rows dropped: formatting-only
# rows and columns are exactly what trimming removes.
to_csv() {  # FILE FOLDER
    mkdir -p "$2"
    timeout 120 soffice -env:UserInstallation="file://$work/profile" --headless --convert-to \
        'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' \
        --outdir "$2" "$1" >"$2.log" 2>&1 || return 1
    ls "$2"/*.csv >/dev/null 2>&1 || return 1
    for f in "$2"/*.csv; do
        sed -e 's/,*$//' "$f" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$f.norm"
    done
}

failed=0
for book in "${books[@]}"; do
    name=$(basename "$book")
    ext="${name##*.}"
    dir="$work/$name.d"
    mkdir -p "$dir"
    if ! "$trim" "$book" "$dir/trimmed.$ext" 2>"$dir/trim.err"; then
        echo "REFUSED $name: $(cat "$dir/trim.err")"
        continue
    fi
    if ! to_csv "$dir/trimmed.$ext" "$dir/out"; then
        echo "FAIL    $name: LibreOffice cannot open the trimmed workbook ($(tail -1 "$dir/out.log"))"
        failed=1
        continue
    fi
    cp "$book" "$dir/input.$ext"
    if ! to_csv "$dir/input.$ext" "$dir/in"; then
        echo "SKIP    $name: LibreOffice cannot open the input either"
        continue
    fi
    differ=""
    for f in "$dir"/in/*.norm; do
        other="$dir/out/$(basename "$f" | sed 's/^input/trimmed/')"
        cmp -s "$f" "$other" || differ="$differ $(basename "$f" .csv.norm)"
    done
    if [[ -n "$differ" ]]; then
        echo "FAIL    $name: LibreOffice sees different cells in:$differ"
        failed=1
    else
        echo "ok      $name"
    fi
done
exit $failed
