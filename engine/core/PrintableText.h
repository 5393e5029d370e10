// SPDX-License-Identifier: Apache-2.0
// Text that came from a file (part, element and sheet names, cell
// references) made safe to show: control characters, which would drive a
// terminal, and bidirectional overrides, which would reorder what is shown,
// are written as \xNN or \u20NN; a text past maxBytes keeps its start and
// end around " ... ", so one huge name cannot bury the message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kMaxMessageBytes = 600;

std::string printableText(std::string_view text, std::size_t maxBytes = kMaxMessageBytes);

}  // namespace engine
