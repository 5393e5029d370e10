// SPDX-License-Identifier: Apache-2.0
// Writes the workbook stream again: the globals as they were but for each
// sheet's stream position and the built-in names clipped to the trimmed
// sheets, changed worksheets rewritten, every other substream and any bytes
// between them copied.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sheet/CellRef.h"
#include "engine/xls/CoordinateRecords.h"
#include "engine/xls/StreamLayout.h"

namespace engine::xls {

struct SheetEdit {
    Deletions deletions;
    RangeRef usedRange;  // after the deletions
};

// `edits` has one entry per sheet of the layout, empty for sheets that stay.
std::string rewriteStream(std::string_view stream, const StreamLayout& layout,
                          const std::vector<std::optional<SheetEdit>>& edits);

}  // namespace engine::xls
