// SPDX-License-Identifier: Apache-2.0
// The records of an .xls workbook stream as a list, read with the engine's
// own record reader, for tests that look at what a rewrite left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/xls/RecordReader.h"

namespace tess::test {

struct BiffRecord {
    std::uint16_t type;
    std::size_t offset;
    std::string data;
};

// The records from `from` up to `to` (the stream's end when not given).
inline std::vector<BiffRecord> biffRecords(const std::string& stream, std::size_t from = 0,
                                           std::size_t to = std::string::npos) {
    std::vector<BiffRecord> out;
    engine::xls::RecordReader reader(std::string_view(stream).substr(0, to), from,
                                     "Workbook stream");
    engine::xls::Record r;
    while (reader.next(r)) {
        out.push_back({r.type, r.offset, std::string(r.data)});
    }
    return out;
}

inline std::vector<BiffRecord> ofType(const std::vector<BiffRecord>& all, std::uint16_t type) {
    std::vector<BiffRecord> out;
    for (const auto& r : all) {
        if (r.type == type) {
            out.push_back(r);
        }
    }
    return out;
}

}  // namespace tess::test
