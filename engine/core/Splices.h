// SPDX-License-Identifier: Apache-2.0
// A part rewritten by replacing some of its byte ranges and copying the
// rest: both the XML and the binary styles parts are rewritten this way.
#pragma once

#include <cstddef>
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

}  // namespace engine
