#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Draws the main window (with and without the skin, idle and during a run), the
# results window, the splash and some message boxes to PNG files
# for a look by eye:  scripts/screenshot.sh [OUTPUT_FOLDER]   (default: shots/)
# Runs under Xvfb when it is installed, otherwise on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=$(realpath -m "${1:-shots}")
build=${BUILD:-build-test}
mkdir -p "$out"
[[ -f "$build/build.ninja" ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target tessaline-screenshot tess_program_files >/dev/null

# A program folder without the skin file, beside the real one.
plain=$(mktemp -d)
trap 'rm -rf "$plain"' EXIT
cp -r "$build/HAND-M.CUR" "$build/Splash" "$build/tessaline.png" "$plain/"

export ASAN_OPTIONS=detect_leaks=0
# Under Xvfb the message boxes and the open dialog are drawn too, framed by a
# window manager when openbox is installed (titles are the window manager's).
run() {
    if command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb TESS_SHOOT_DIALOGS=1 \
            sh -c 'if command -v openbox >/dev/null; then openbox & sleep 1; fi; exec "$@"' sh "$@"
    else
        QT_QPA_PLATFORM=offscreen "$@"
    fi
}
mkdir -p "$out/skin" "$out/plain"
run "$build/tests/tessaline-screenshot" "$out/skin" "$(realpath "$build")"
run "$build/tests/tessaline-screenshot" "$out/plain" "$plain"
ls "$out"/*/*.png
