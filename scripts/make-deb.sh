#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package from a release build (build-deb/), checks it with
# lintian, and installs it into a scratch root with dpkg -x to run
# `tessaline-cli --help` from there. On demand; prints the package's path at
# the end.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh  # lintian among them
build=build-deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESS_BUILD_TESTS=OFF \
    -DTESS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/tessaline_*.deb | head -n 1)

# Errors fail the check, and so does any remark on the copyright file or the
# licence; other warnings are shown.
report=$(lintian --fail-on error "$deb") || { printf '%s\n' "$report"; exit 1; }
[[ -z "$report" ]] || printf '%s\n' "$report"
if grep -E 'copyright|licen[cs]e' <<<"$report"; then
    echo "lintian finds fault with the copyright file or the licence" >&2
    exit 1
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for f in usr/bin/tessaline usr/bin/tessaline-cli usr/lib/tessaline/tessaline \
         usr/lib/tessaline/HAND-M.CUR usr/lib/tessaline/Splash/tessaline-splash.png \
         usr/share/applications/tessaline.desktop usr/share/icons/hicolor/48x48/apps/tessaline.png \
         usr/share/man/man1/tessaline-cli.1.gz usr/share/man/man1/tessaline.1.gz \
         usr/share/bash-completion/completions/tessaline-cli \
         usr/share/doc/tessaline/copyright; do
    [ -e "$root/$f" ] || { echo "missing from the package: /$f" >&2; exit 1; }
done
# The page goes in when it has been built, whole.
if [[ -f build-web/site/tessaline-engine.wasm ]]; then
    for f in build-web/site/*; do
        cmp -s "$f" "$root/usr/share/tessaline/web/$(basename "$f")" ||
            { echo "the package's page differs from $f" >&2; exit 1; }
    done
fi
"$root/usr/bin/tessaline-cli" --help | grep -q "Usage: tessaline-cli"
"$root/usr/bin/tessaline-cli" --version | grep -q "^tessaline-cli (Tessaline) "
echo "$deb: installs and runs tessaline-cli --help"
