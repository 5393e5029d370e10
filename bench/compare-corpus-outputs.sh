#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Reduces every workbook of ../shared/corpus with two tessaline-cli builds,
# once per set of options, and compares their outputs byte for byte and their
# exit statuses: a change meant only to be faster must give the same files.
#   bench/compare-corpus-outputs.sh BEFORE_CLI AFTER_CLI [OPTIONS...]
# OPTIONS is a list of option sets, each one argument (default: "" --trim-only
# --deep "--deep --trim-only" --best). Exits 0 when every output is the same,
# 1 otherwise; says so and exits 0 when the corpus is absent.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if (($# < 2)); then
    echo "usage: $0 BEFORE_CLI AFTER_CLI [OPTIONS...]" >&2
    exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
shift 2
sets=("$@")
if ((${#sets[@]} == 0)); then
    sets=("" --trim-only --deep "--deep --trim-only" --best)
fi
corpus=../shared/corpus
if [[ ! -d "$corpus" ]]; then
    echo "no corpus at $corpus: nothing compared"
    exit 0
fi
mapfile -t books < <(find "$corpus" -maxdepth 1 -type f -name '*.xl*' | sort)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
differ=0
for set in "${sets[@]}"; do
    read -r -a options <<<"$set"
    for side in before after; do
        cli=$before
        [[ $side == after ]] && cli=$after
        mkdir -p "$out/$side"
        status=0
        nice "$cli" -q -j 2 "${options[@]}" -o "$out/$side" "${books[@]}" >/dev/null 2>&1 ||
            status=$?
        echo "$status" >"$out/$side.status"
    done
    count=$(find "$out/before" -type f | wc -l)
    if diff -r -q "$out/before" "$out/after" >"$out/diff" &&
        cmp -s "$out/before.status" "$out/after.status"; then
        echo "options '${set}': ${#books[@]} workbooks, $count outputs, identical"
    else
        echo "options '${set}': DIFFERENT"
        cat "$out/diff"
        differ=1
    fi
    rm -rf "$out/before" "$out/after"
done
exit "$differ"
