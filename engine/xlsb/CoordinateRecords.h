// SPDX-License-Identifier: Apache-2.0
// The records around a binary sheet's cell data that carry rows or columns,
// decoded into the core's geometry and encoded back: each function takes a
// record's data and returns its new data, or nothing when the record goes.
// Data that cannot be read (it was not needed at open) comes back unchanged,
// so a save never fails on a record it does not need to understand.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sheet/RangeClip.h"

namespace engine::xlsb {

// WsDim: the saved used range.
std::string writeDimension(std::string_view data, const RangeRef& used);
// Sel: the active cell and the selected ranges.
std::string clipSelection(std::string_view data, const SheetDeletions& d);
// BeginWsView: the view's top-left cell.
std::string clipSheetView(std::string_view data, const SheetDeletions& d, const RangeRef& used);
// Pane: the top-left cell of the scrolling pane; a frozen split counts
// columns and rows.
std::string clipPane(std::string_view data, const SheetDeletions& d, const RangeRef& used);
// ColInfo: the span of columns it formats. Throws EngineError when too short.
std::optional<std::string> clipColumnInfo(std::string_view data, const DeletedLines& columns);
// MergeCell.
std::optional<std::string> clipMergeCell(std::string_view data, const SheetDeletions& d);
// A record whose list of ranges follows `at` bytes of its own (DVal,
// CellIgnoreEC, RangeProtection, BeginConditionalFormatting).
std::optional<std::string> clipRangeList(std::string_view data, std::size_t at,
                                         const SheetDeletions& d);
// Brk: a page break of rows or columns (`lines`).
std::optional<std::string> clipPageBreak(std::string_view data, const DeletedLines& lines);
// Whether a break is a manual one (it counts in its container).
bool isManualBreak(std::string_view data);
// The ranges of BeginList, BeginAFilter and BeginSortState of a table part
// (`at` bytes in); a range the deletions would empty stays, since they never
// empty a table.
std::string clipTableRange(std::string_view data, std::size_t at, const SheetDeletions& d);

}  // namespace engine::xlsb
