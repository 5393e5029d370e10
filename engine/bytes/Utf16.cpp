// SPDX-License-Identifier: Apache-2.0
#include "engine/bytes/Utf16.h"

#include <cstddef>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHigh(char32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool isLow(char32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

// `unit(i)` is the i-th of `count` code units.
template <typename Unit>
std::string decode(std::size_t count, Unit unit) {
    std::string out;
    // Each code unit yields at least one byte, so the count is a lower bound on the output size.
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t code = unit(i);
        // A high surrogate combines only with a low one right after it, and both units are used
        // up. For D83D DE00 the code is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHigh(code) && i + 1 < count && isLow(unit(i + 1))) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (isHigh(code) || isLow(code)) {
            code = kReplacement;
        }
        appendUtf8(out, code);
    }
    return out;
}

}  // namespace

// The range of the code point picks one to four bytes. For example, U+00E9 gives 0xC0 | 3 and 0x80
// | 0x29, which are the bytes C3 A9.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string utf16leToUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string out = decode(bytes.size() / 2, [p](std::size_t i) {
        return static_cast<char32_t>(p[2 * i] | p[2 * i + 1] << 8);
    });
    // A trailing odd byte, which the halved count above left out, becomes one U+FFFD.
    if (bytes.size() % 2 != 0) {
        appendUtf8(out, kReplacement);
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    return decode(text.size(), [text](std::size_t i) { return char32_t{text[i]}; });
}

}  // namespace engine
