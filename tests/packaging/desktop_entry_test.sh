#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The menu entry passes desktop-file-validate, opens files given to it, and
# offers the program for every kind of workbook it reads.
set -euo pipefail
entry=$1
if ! command -v desktop-file-validate >/dev/null; then
    echo "desktop-file-validate is missing (Debian package desktop-file-utils): skipped" >&2
    exit 77
fi
# Hints are advice; errors and warnings fail.
report=$(desktop-file-validate "$entry" 2>&1 | grep -v ': hint: ' || true)
[[ -z $report ]] || { echo "$report" >&2; exit 1; }
grep -qx 'Exec=tessaline %F' "$entry" || { echo "Exec does not pass the files (%F)" >&2; exit 1; }
types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n')
for type in \
    application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
    application/vnd.ms-excel.sheet.macroEnabled.12 \
    application/vnd.openxmlformats-officedocument.spreadsheetml.template \
    application/vnd.ms-excel.template.macroEnabled.12 \
    application/vnd.ms-excel \
    application/vnd.ms-excel.sheet.binary.macroEnabled.12; do
    grep -qx "$type" <<<"$types" || { echo "MimeType lacks $type" >&2; exit 1; }
done
echo "desktop entry: ok"
