#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the engine as a WebAssembly module with Debian's emscripten, and the
# page around it, into a folder that any static web host can serve as it is:
#
#   scripts/build-web.sh [OUT]        (default OUT: build-web/site)
#
# The C libraries the engine links (zlib, libdeflate, expat, libzip,
# libjpeg-turbo without its SIMD code, zopfli) are not part of emscripten:
# they are built from Debian's own source packages, once, into a cache folder
# ($TESS_WEB_CACHE, default ~/.cache/tessaline-web) that outlives checkouts;
# their compiled form lives in a folder of its own there, named after how
# they are built, so that a change of flags builds them afresh beside the old.
# To fetch those sources the script adds Debian's source entries, beside the
# binary ones, in a file of its own: /etc/apt/sources.list.d/tessaline-deb-src.sources.
set -Eeuo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
out=${1:-build-web/site}
cache=${TESS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaline-web}
# 2: zlib's CRC and libdeflate with 64-bit words, libdeflate at -O3 with
# WebAssembly SIMD (the first folder, prefix, had them at -O2 with 32-bit words).
prefix=$cache/prefix-2
jobs=${TESS_WEB_JOBS:-2}
# Debian's em++ runs acorn from Debian's node modules.
export NODE_PATH=/usr/share/nodejs
# Everything here shares two cores with other work.
nice="nice -n 15"

sudo_if_needed() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Source entries for the suites the binary entries name, in a file of our own.
enable_sources() {
    local list=/etc/apt/sources.list.d/tessaline-deb-src.sources
    if [[ -f $list ]]; then
        return
    fi
    echo "build-web: adding Debian's source entries in $list (for apt-get source)" >&2
    sudo_if_needed tee "$list" >/dev/null <<'EOF'
# Added by Tessaline's scripts/build-web.sh: the engine's C libraries are
# built for WebAssembly from Debian's own source packages.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    sudo_if_needed apt-get update -qq
}

# Unpacks Debian's source package $1 under $cache/src and prints its folder.
unpack_source() {
    local package=$1
    mkdir -p "$cache/src"
    local existing
    existing=$(find "$cache/src" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -1)
    if [[ -n $existing ]]; then
        echo "$existing"
        return
    fi
    enable_sources
    (cd "$cache/src" && apt-get source -qq "$package" >&2)
    existing=$(find "$cache/src" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -1)
    if [[ -z $existing ]]; then
        echo "build-web: apt-get source $package unpacked nothing" >&2
        return 1
    fi
    echo "$existing"
}

# A library that fails to build shows the end of its log.
failed() {
    echo "build-web: failed; see the logs under $cache/build" >&2
    tail -20 "$(ls -t "$cache"/build/*.log 2>/dev/null | head -1)" >&2 2>/dev/null || true
}
trap 'failed' ERR

cmake_library() {
    local name=$1 source=$2
    shift 2
    local build=$cache/build/$name
    rm -rf "$build"
    $nice emcmake cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS="-O2" "$@" >"$cache/build/$name.log" 2>&1
    $nice cmake --build "$build" -j "$jobs" >>"$cache/build/$name.log" 2>&1
    $nice cmake --install "$build" >>"$cache/build/$name.log" 2>&1
}

# Compiles C files (and flags) $4... into static library $2 of $1 (includes
# from $3).
c_library() {
    local name=$1 archive=$2 include=$3
    shift 3
    local build=$cache/build/$name
    rm -rf "$build" && mkdir -p "$build" "$prefix/lib" "$prefix/include"
    (cd "$build" && $nice emcc -O2 -I"$include" -c "$@" && emar rcs "$archive" ./*.o) \
        >"$cache/build/$name.log" 2>&1
    cp "$build/$archive" "$prefix/lib/"
}

# A pkg-config file for a library built without its own build system.
pkg_config() {
    mkdir -p "$prefix/lib/pkgconfig"
    cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
Name: $1
Description: $1 built for WebAssembly
Version: 0
Libs: -L\${prefix}/lib $2
Cflags: -I\${prefix}/include
EOF
}

# Builds library $1 once; its stamp names the source it came from.
library() {
    local name=$1
    local stamp=$prefix/.built-$name
    if [[ -f $stamp ]]; then
        return
    fi
    local source
    source=$(unpack_source "$name")
    echo "build-web: building $name for WebAssembly from $(basename "$source")" >&2
    mkdir -p "$cache/build"
    case $name in
        zlib)
            # Its CMake file is patched for Debian's shared library; the
            # static library is its C files and nothing else.
            local build=$cache/build/zlib
            rm -rf "$build" && mkdir -p "$build" "$prefix/lib" "$prefix/include"
            cp "$source/zconf.h.in" "$build/zconf.h"
            # WebAssembly has 64-bit integers although its pointers are
            # 32-bit: the CRC goes eight bytes at a time, as on x86-64.
            (cd "$build" && $nice emcc -O2 -I. -DHAVE_UNISTD_H -DHAVE_STDARG_H -DZ_TESTW=8 \
                -c "$source"/*.c && emar rcs libz.a ./*.o) \
                >"$cache/build/zlib.log" 2>&1
            cp "$build/libz.a" "$prefix/lib/"
            cp "$source/zlib.h" "$build/zconf.h" "$prefix/include/" ;;
        libdeflate)
            # Its Makefile is for the host; the library is its C files. Its
            # machine word is size_t, 32 bits here, though WebAssembly
            # computes in 64 bits as fast: with 64-bit words the match
            # finder compares eight bytes at a time, as it does natively
            # (the deflated bytes are the same either way). Most of a
            # reduction's time is this compressor, so it gets -O3 and SIMD.
            local copy=$cache/build/libdeflate-source
            rm -rf "$copy" && cp -r "$source" "$copy"
            sed -i 's/^typedef size_t machine_word_t;$/typedef unsigned long long machine_word_t;/' \
                "$copy/common_defs.h"
            grep -q '^typedef unsigned long long machine_word_t;$' "$copy/common_defs.h"
            c_library libdeflate libdeflate.a "$copy" -O3 -msimd128 "$copy"/lib/*.c \
                "$copy"/lib/x86/*.c "$copy"/lib/arm/*.c
            cp "$copy/libdeflate.h" "$prefix/include/"
            pkg_config libdeflate -ldeflate ;;
        expat)
            # Its configuration as Debian's own build makes it (parameter
            # entities and namespaces on); the randomness for its hash salt
            # comes from the module's /dev/urandom.
            local lib=$source/lib
            [[ -d $lib ]] || lib=$source/expat/lib
            mkdir -p "$cache/build/expat-config"
            printf '%s\n' '#define BYTEORDER 1234' '#define XML_CONTEXT_BYTES 1024' \
                '#define XML_DTD 1' '#define XML_NS 1' '#define XML_DEV_URANDOM 1' \
                >"$cache/build/expat-config/expat_config.h"
            c_library expat libexpat.a "$cache/build/expat-config" -I"$lib" \
                "$lib/xmlparse.c" "$lib/xmlrole.c" "$lib/xmltok.c"
            cp "$lib/expat.h" "$lib/expat_external.h" "$prefix/include/" ;;
        libzip)
            # CMake's type-size checks misread WebAssembly objects: the sizes
            # are given (off_t is 64-bit, size_t 32-bit).
            cmake_library libzip "$source" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
                -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
                -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
                -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
                -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
                -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_SIZE_T=TRUE \
                -DSIZEOF_SIZE_T=4 ;;
        libjpeg-turbo)
            cmake_library libjpeg-turbo "$source" -DWITH_SIMD=0 -DENABLE_SHARED=0 \
                -DWITH_TURBOJPEG=0 -DWITH_JAVA=0 -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
                -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 ;;
        zopfli)
            local files=()
            for f in "$source"/src/zopfli/*.c; do
                [[ $(basename "$f") == zopfli_bin.c ]] || files+=("$f")
            done
            c_library zopfli libzopfli.a "$source/src" "${files[@]}"
            mkdir -p "$prefix/include/zopfli"
            cp "$source"/src/zopfli/*.h "$prefix/include/zopfli/" ;;
    esac
    touch "$stamp"
}

for name in zlib libdeflate expat libzip libjpeg-turbo zopfli; do
    library "$name"
done

# The engine and the module, in a build folder beside OUT (ccache, when the
# caller set it up, serves em++ too).
build=$(dirname "$out")/module
mkdir -p "$build"
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
launcher=()
if [[ -n ${CMAKE_CXX_COMPILER_LAUNCHER:-} ]]; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER"
        -DCMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-}")
fi
# A build folder configured for another folder of C libraries holds their
# paths in its cache: it is configured afresh.
if [[ -f $build/CMakeCache.txt ]] && ! grep -qx "TESS_WEB_PREFIX:[A-Z]*=$prefix" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" "$build/build.ninja"
fi
if [[ ! -f $build/build.ninja ]]; then
    $nice emcmake cmake -S web -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTESS_WEB_PREFIX="$prefix" "${launcher[@]}" >/dev/null
fi
$nice cmake --build "$build" -j "$jobs"

# The built folder: the module, its WebAssembly, the interface and the page.
mkdir -p "$out"
cp "$build/tessaline-engine.mjs" "$build/tessaline-engine.wasm" "$out/"
cp web/tessaline.mjs web/worker.mjs web/index.html web/page.css web/page.js web/format.js \
    web/explain.js "$out/"
echo "build-web: built $root/$out" >&2
