// SPDX-License-Identifier: Apache-2.0
// Text stored as UTF-16 in files, as the UTF-8 the engine speaks. A surrogate
// without its partner (and a last byte without its pair) becomes U+FFFD:
// invalid UTF-8 must never leave the engine, in names or in messages.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Little-endian UTF-16 code units, two bytes each.
std::string utf16leToUtf8(std::string_view bytes);
std::string utf16ToUtf8(std::u16string_view text);

// One code point, which must be a scalar value (no surrogate, at most U+10FFFF).
void appendUtf8(std::string& out, char32_t code);

}  // namespace engine
