// SPDX-License-Identifier: Apache-2.0
#include "engine/deep/Splices.h"

#include <algorithm>

namespace engine {

// Sorts the splices by start, then copies each gap followed by its replacement. For example,
// "abcdef" with {1, 3, "X"} gives "a", then "X", then "def" from offset 3, making "aXdef".
std::string applySplices(std::string_view bytes, std::vector<Splice> splices) {
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    for (const Splice& s : splices) {
        out.append(bytes.substr(at, s.begin - at));
        out += s.with;
        at = s.end;
    }
    out.append(bytes.substr(at));
    return out;
}

}  // namespace engine
