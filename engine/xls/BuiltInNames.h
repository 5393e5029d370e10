// SPDX-License-Identifier: Apache-2.0
// The workbook globals with the built-in names that hold plain addresses
// (print area, the autofilter's range, advanced-filter criteria and extract
// ranges) clipped to the cells their sheets keep. Every other record, and
// every name whose formula is anything but absolute 3-D references of
// trimmed sheets, stays byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/xls/StreamLayout.h"
#include "engine/xls/StreamWriter.h"

namespace engine::xls {

struct GlobalsEdit {
    // Where records that changed size end in the input, with the bytes the
    // globals have grown by up to there, in stream order.
    std::vector<std::pair<std::size_t, std::int64_t>> growth;

    // Where a position of the input globals lies in the saved ones.
    std::size_t moved(std::size_t original) const;
};

// Appends the globals to `out`, which is empty: the saved stream begins with
// them. `globals` runs from the stream's start to just after the globals'
// EOF; `edits` has one entry per sheet of the layout, empty for sheets that
// stay. A clipped name can change size: positions into the globals that the
// globals themselves hold (the shared strings' index) follow.
GlobalsEdit writeGlobals(std::string& out, std::string_view globals, BiffVersion version,
                         const std::vector<std::optional<SheetEdit>>& edits);

}  // namespace engine::xls
