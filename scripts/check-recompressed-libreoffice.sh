#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Has LibreOffice (headless) open recompressed workbooks beside their plainly
# trimmed twins: each must load, and every sheet must show the same cells.
#   scripts/check-recompressed-libreoffice.sh TRIMMED_DIR RECOMPRESSED_DIR
# (the two -o folders of `tessaline-cli` and `tessaline-cli --recompress`).
# Run on demand: LibreOffice takes seconds per workbook.
set -euo pipefail
plain=$1
packed=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

to_csv() {  # FILE FOLDER
    mkdir -p "$2"
    timeout 120 soffice -env:UserInstallation="file://$work/profile" --headless --convert-to \
        'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' \
        --outdir "$2" "$1" >"$2.log" 2>&1 || return 1
    ls "$2"/*.csv >/dev/null 2>&1
}

failed=0
for book in "$packed"/*; do
    name=$(basename "$book")
    case "${name,,}" in *.xlsx | *.xlsm | *.xlsb | *.xltx | *.xltm) ;; *) continue ;; esac
    if ! to_csv "$plain/$name" "$work/$name/plain"; then
        echo "SKIP    $name: LibreOffice cannot open the trimmed workbook either"
        continue
    fi
    if ! to_csv "$book" "$work/$name/packed"; then
        echo "FAIL    $name: LibreOffice cannot open the recompressed workbook"
        failed=1
    elif ! diff -rq "$work/$name/plain" "$work/$name/packed" -x '*.log' >/dev/null; then
        echo "FAIL    $name: LibreOffice sees different cells"
        failed=1
    else
        echo "ok      $name"
    fi
done
exit $failed
