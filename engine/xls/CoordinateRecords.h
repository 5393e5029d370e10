// The records outside the cell table that carry rows or columns, clipped to
// the deletions: each function takes a record's data and returns its new
// data, or nothing when no row or column of it is left. Data that cannot be
// read (it was not needed at open) comes back unchanged, so a save never
// fails on a record it does not need to understand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/CellRef.h"
#include "engine/core/DeletedLines.h"
#include "engine/xls/StreamLayout.h"

namespace engine::xls {

struct Deletions {
    const DeletedLines& rows;
    const DeletedLines& columns;

    // The surviving part of a 1-based range, renumbered.
    std::optional<RangeRef> clip(const RangeRef& range) const;
};

// MERGEDCELLS: merges left with one cell go too.
std::optional<std::string> clipMergeCells(std::string_view data, const Deletions& d);
// CONDFMT (header 0) and CONDFMT12 (header 12): the ranges and their bound.
std::optional<std::string> clipConditionalFormat(std::string_view data, std::size_t header,
                                                 const Deletions& d);
// DV: the ranges after its texts and formulas.
std::optional<std::string> clipValidation(std::string_view data, const Deletions& d);
// SELECTION: the active cell lands on the last surviving cell before it; a
// selection left empty becomes the active cell.
std::string clipSelection(std::string_view data, const Deletions& d);
// WINDOW2: the top-left visible cell moves with the deletions and stays
// inside the used range, so the saved sheet does not open on a blank area.
std::string clipWindow(std::string_view data, const Deletions& d, const RangeRef& used);
// PANE: the top-left cell of the lower right pane, as WINDOW2's, but never
// above or left of the split when the panes are frozen.
std::string clipPane(std::string_view data, const Deletions& d, const RangeRef& used, bool frozen);
// HORIZONTALPAGEBREAKS (rows) and VERTICALPAGEBREAKS: a break after a deleted
// line goes, the others follow their line.
std::optional<std::string> clipPageBreaks(std::string_view data, bool rows, BiffVersion version,
                                          const Deletions& d);
// COLINFO: the span of columns it formats.
std::optional<std::string> clipColumnInfo(std::string_view data, const Deletions& d);
// FEAT (protected ranges, ignored errors, smart tags): the ranges it covers.
std::optional<std::string> clipFeature(std::string_view data, const Deletions& d);
// ARRAY, SHRFMLA, TABLE: the range at the start of the record.
std::optional<std::string> clipFormulaRange(std::string_view data, const Deletions& d);

}  // namespace engine::xls
