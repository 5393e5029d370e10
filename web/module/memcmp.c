// SPDX-License-Identifier: Apache-2.0
// memcmp for the module. Emscripten's C library compares byte by byte unless
// both pointers are 4-byte aligned, which the engine's comparisons of a row
// against the row before it (anywhere in a buffer) rarely are; WebAssembly
// loads 8 unaligned bytes as cheaply as one, and the native libraries compare
// whole vectors.
#include <stddef.h>
#include <stdint.h>

int memcmp(const void* left, const void* right, size_t n) {
    const unsigned char* l = left;
    const unsigned char* r = right;
    while (n >= 8) {
        uint64_t a, b;
        __builtin_memcpy(&a, l, 8);
        __builtin_memcpy(&b, r, 8);
        if (a != b) {
            break;  // the byte loop finds which byte differs
        }
        l += 8;
        r += 8;
        n -= 8;
    }
    for (; n && *l == *r; n--, l++, r++) {
    }
    return n ? *l - *r : 0;
}
