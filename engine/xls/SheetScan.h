// One pass over a worksheet's substream: which rows and columns are used,
// where the content ends and whether the sheet refuses deletions. The
// DIMENSIONS record is not trusted for any of it: writers get it wrong.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/SheetExtent.h"
#include "engine/xls/StreamLayout.h"

namespace engine::xls {

inline constexpr std::int64_t kSheetRows = 65536;
inline constexpr std::int64_t kSheetColumns = 256;

struct SheetScan {
    SheetExtent extent;
    bool dialog = false;  // a dialog sheet stored as a worksheet: not listed
};

// Throws EngineError(DamagedPart) for cell records that are cut short, lie
// beyond column IV or whose counts do not match their size.
SheetScan scanSheet(std::string_view stream, const SheetEntry& sheet, const std::string& where);

}  // namespace engine::xls
