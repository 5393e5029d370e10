// SPDX-License-Identifier: Apache-2.0
// Each format's encoding of the records and elements the geometry rules
// apply to, written for one value, rewritten by that format's own code and
// read back, so one table of cases can be run through every format.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/sheet/RangeClip.h"

namespace tess::test {

enum class Format { Xlsx, Xls, Xlsb };
std::string formatName(Format format);

// A list of plain ranges (conditional formatting); nothing when it went.
std::optional<std::vector<engine::RangeRef>> clipList(Format format,
                                                      const std::vector<engine::RangeRef>& ranges,
                                                      const engine::SheetDeletions& d);
// One merged range; nothing when it went.
std::optional<engine::RangeRef> clipMerge(Format format, const engine::RangeRef& merge,
                                          const engine::SheetDeletions& d);
// A pane's top-left cell; rows and columns frozen when `frozen`.
engine::CellRef movePane(Format format, const engine::CellRef& corner, std::int64_t rowsFrozen,
                         std::int64_t columnsFrozen, bool frozen, const engine::SheetDeletions& d,
                         const engine::RangeRef& used);
// A row page break after `lineBefore`; nothing when it went.
std::optional<std::int64_t> moveRowBreak(Format format, std::int64_t lineBefore,
                                         const engine::SheetDeletions& d);

struct SelectionText {
    engine::CellRef active;
    std::vector<engine::RangeRef> ranges;
    std::size_t activeRange = 0;  // which of the ranges holds the active cell
};
SelectionText clipSelection(Format format, const SelectionText& selection,
                            const engine::SheetDeletions& d);

}  // namespace tess::test
