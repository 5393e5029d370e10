#!/usr/bin/env bash
# Adds "SPDX-License-Identifier: Apache-2.0" as the first line of every source
# file that lacks it (see scripts/spdx-files.sh), as a comment of the file's
# own language: "//" in C++, "#" elsewhere. A shebang stays first, and so does
# a Python encoding line right after it, because both only work there. Files
# keep their permissions. Running it again changes nothing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tag='SPDX-License-Identifier: Apache-2.0'
added=0
while IFS= read -r f; do
    head -n 5 "$f" | grep -q "$tag" && continue
    case "$f" in
        *.cpp | *.h) line="// $tag" ;;
        *) line="# $tag" ;;
    esac
    # How many leading lines must stay above the licence line.
    keep=0
    if head -n 1 "$f" | grep -q '^#!'; then
        keep=1
        if [[ "$f" == *.py ]] && sed -n 2p "$f" | grep -qE '^#.*coding[:=]'; then
            keep=2
        fi
    elif [[ "$f" == *.py ]] && head -n 1 "$f" | grep -qE '^#.*coding[:=]'; then
        keep=1
    fi
    tmp=$(mktemp)
    {
        # Through $(...) so a kept line without its line end gets one.
        ((keep == 0)) || printf '%s\n' "$(head -n "$keep" "$f")"
        printf '%s\n' "$line"
        tail -n "+$((keep + 1))" "$f"
    } >"$tmp"
    cat "$tmp" >"$f"  # writes in place, so mode and links stay as they were
    rm -f "$tmp"
    added=$((added + 1))
done < <(scripts/spdx-files.sh)
echo "added the licence line to $added files" >&2
