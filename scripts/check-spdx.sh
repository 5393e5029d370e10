#!/usr/bin/env bash
# Lists the source files (see scripts/spdx-files.sh) whose first lines lack
# "SPDX-License-Identifier: Apache-2.0"; exits 1 when there is any.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
missing=0
while IFS= read -r f; do
    if ! head -n 5 "$f" | grep -q 'SPDX-License-Identifier: Apache-2\.0'; then
        printf '%s\n' "$f"
        missing=$((missing + 1))
    fi
done < <(scripts/spdx-files.sh)
if ((missing > 0)); then
    echo "$missing source files lack the SPDX licence line (scripts/add-spdx.sh adds it)" >&2
    exit 1
fi
