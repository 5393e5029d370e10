// SPDX-License-Identifier: Apache-2.0
// The records outside the cell table that carry rows or columns, clipped to
// the deletions: each function takes a record's data and returns its new
// data, or nothing when no row or column of it is left. Data that cannot be
// read (it was not needed at open) comes back unchanged, so a save never
// fails on a record it does not need to understand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/sheet/RangeClip.h"
#include "engine/xls/StreamLayout.h"

namespace engine::xls {

using Deletions = SheetDeletions;

// MERGEDCELLS.
std::optional<std::string> clipMergeCells(std::string_view data, const Deletions& d);
// CONDFMT (header 0) and CONDFMT12 (header 12): the ranges and their bound.
std::optional<std::string> clipConditionalFormat(std::string_view data, std::size_t header,
                                                 const Deletions& d);
// DV: the ranges after its texts and formulas.
std::optional<std::string> clipValidation(std::string_view data, const Deletions& d);
// SELECTION.
std::string clipSelection(std::string_view data, const Deletions& d);
// WINDOW2: the top-left visible cell (a view's corner).
std::string clipWindow(std::string_view data, const Deletions& d, const RangeRef& used);
// PANE: the top-left cell of the lower right pane; a frozen split counts
// rows and columns.
std::string clipPane(std::string_view data, const Deletions& d, const RangeRef& used, bool frozen);
// HORIZONTALPAGEBREAKS (rows) and VERTICALPAGEBREAKS.
std::optional<std::string> clipPageBreaks(std::string_view data, bool rows, BiffVersion version,
                                          const Deletions& d);
// COLINFO: the span of columns it formats.
std::optional<std::string> clipColumnInfo(std::string_view data, const Deletions& d);
// FEAT (protected ranges, ignored errors, smart tags): the ranges it covers.
std::optional<std::string> clipFeature(std::string_view data, const Deletions& d);
// ARRAY, SHRFMLA, TABLE: the range at the start of the record.
std::optional<std::string> clipFormulaRange(std::string_view data, const Deletions& d);

}  // namespace engine::xls
