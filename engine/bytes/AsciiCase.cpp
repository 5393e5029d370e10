// SPDX-License-Identifier: Apache-2.0
#include "engine/bytes/AsciiCase.h"

namespace engine {
namespace {

// Only A to Z change, and every other byte passes through, including UTF-8 sequences, so names
// that differ in non-ASCII letters never compare equal.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lowerAscii(c);
    }
    return out;
}

// Lowering never changes a length, so strings of different sizes cannot match.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
