#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The project's source files that carry a licence line, one path a line,
# relative to the project root: C++ sources and headers, Python, shell and
# CMake files, and scripts without an extension that start with a shebang.
# Tracked files only, so build folders and scratch files never count.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z | while IFS= read -r -d '' f; do
    case "$f" in
        .ci/*) continue ;;  # the runner's hook, not part of the program
        *.cpp | *.h | *.py | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt) ;;
        */*.* | *.*) continue ;;
        *) [[ -f "$f" ]] && head -c 2 "$f" | grep -q '^#!' || continue ;;
    esac
    printf '%s\n' "$f"
done
