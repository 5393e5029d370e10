// SPDX-License-Identifier: Apache-2.0
// Entry names: the format's case-insensitive comparison.
#pragma once

#include <string_view>

namespace engine::cfb {

// Compares as the format does: each UTF-16 unit upper-cased on its own (simple case mapping).
// Covers Latin, Greek, Cyrillic and full-width Latin, where every real entry name lies.
bool sameName(std::u16string_view a, std::u16string_view b);

}  // namespace engine::cfb
