// SPDX-License-Identifier: Apache-2.0
// Which shared strings a workbook keeps: each text once, and only those a
// cell shows. Writers that append without looking up leave duplicates and
// entries of cells long deleted, and often counts that no longer add up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct StringPlan {
    std::vector<std::int64_t> map;  // old entry -> new, -1 for one removed
    std::vector<std::size_t> kept;  // old numbers, in the new order
    std::int64_t duplicates = 0;    // entries byte-identical to an earlier one
    std::int64_t unused = 0;        // texts (counted once) no cell shows

    bool changes() const { return duplicates + unused > 0; }
};

// `entries`: each entry's bytes as stored (identical bytes, identical text
// and runs); `used[i]`: some cell shows entry i.
StringPlan planStrings(const std::vector<std::string_view>& entries, const std::vector<bool>& used);

// A format's shared strings part as its codec decoded it, and encodes it again.
class StringsCodec {
  public:
    virtual ~StringsCodec() = default;
    // Why the part holds something consolidation does not understand; empty
    // when it does not.
    virtual const std::string& notUnderstood() const = 0;
    // Each entry's bytes as stored.
    virtual const std::vector<std::string_view>& entries() const = 0;
    // The part with only the kept entries; `references`: how many cells show
    // a shared string.
    virtual std::string encode(const StringPlan& plan, std::uint64_t references) const = 0;
};

}  // namespace engine
