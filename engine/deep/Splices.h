// SPDX-License-Identifier: Apache-2.0
// A part rewritten by replacing some of its byte ranges and copying the
// rest: both the XML and the binary styles parts are rewritten this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The bytes [begin, end) of a part, to be replaced by `with`.
struct Splice {
    std::size_t begin, end;
    std::string with;
};

// `bytes` with every splice made; the splices must not overlap.
std::string applySplices(std::string_view bytes, std::vector<Splice> splices);

// Splices removing each item of a table whose new number is `dropped`
// (items have `begin` and `end`); returns how many items stay.
template <class Item>
std::size_t removeDropped(const std::vector<Item>& items, const std::vector<std::int64_t>& map,
                          std::int64_t dropped, std::vector<Splice>& into) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (map[i] == dropped) {
            into.push_back({items[i].begin, items[i].end, {}});
        } else {
            ++kept;
        }
    }
    return kept;
}

}  // namespace engine
