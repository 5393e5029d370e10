// SPDX-License-Identifier: Apache-2.0
#include "engine/cfb/Names.h"

namespace engine::cfb {

namespace {

// Upper-cases one UTF-16 unit without a table. It handles ASCII first, then ranges where upper and
// lower case differ by 0x20, then single exceptions, then blocks where case pairs alternate. 0xF7
// is left out of the Latin-1 shift.
char16_t upper(char16_t c) {
    if (c < 0x80) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    }
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A)) {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c == 0x3C2) {  // final sigma
        return 0x3A3;
    }
    // 0x450 to 0x45F map to 0x400 to 0x40F.
    if (c >= 0x450 && c <= 0x45F) {
        return static_cast<char16_t>(c - 0x50);
    }
    // Latin Extended-A and Cyrillic supplements pair upper and lower case as even and odd.
    const bool oddLower = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
                          (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
                          (c >= 0x4D0 && c <= 0x52F);
    // For example, 0x101 maps to 0x100.
    if (oddLower && (c & 1)) {
        return static_cast<char16_t>(c - 1);
    }
    const bool evenLower =
        (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
    // In these blocks the lower case is the even code: 0x13A maps to 0x139.
    if (evenLower && !(c & 1)) {
        return static_cast<char16_t>(c - 1);
    }
    return c;
}

}  // namespace

// Unequal lengths never match, since upper maps each unit to exactly one unit.
bool sameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace engine::cfb
