// SPDX-License-Identifier: Apache-2.0
// One pass over a worksheet's substream: which rows and columns are used,
// where the content ends and whether the sheet refuses deletions. The
// DIMENSIONS record is not trusted for any of it: writers get it wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/sheet/SheetExtent.h"
#include "engine/xls/StreamLayout.h"

namespace engine::xls {

inline constexpr std::int64_t kSheetRows = 65536;
inline constexpr std::int64_t kSheetColumns = 256;

struct SheetScan {
    SheetExtent extent;
    bool dialog = false;  // a dialog sheet stored as a worksheet: not listed
};

// Scans the worksheets of one workbook, one after the other. Its per-row
// tables are made once and only the rows a sheet uses are visited and reset,
// so a workbook of many small sheets costs what its records cost.
class SheetScanner {
  public:
    SheetScanner();
    // Throws EngineError(DamagedPart) for cell records that are cut short, lie
    // beyond column IV or whose counts do not match their size.
    SheetScan scan(std::string_view stream, const SheetEntry& sheet, const std::string& where);

  private:
    struct Rows {
        // Per row: the first and last column with a cell, the last with
        // content (one past it; 0 when none).
        std::vector<std::uint16_t> minColumn, maxColumn, contentEnd;
        std::vector<std::uint8_t> flags;
        std::vector<std::uint32_t> touched;
    };
    Rows rows_;
    friend class Scanner;
};

// One sheet on its own.
SheetScan scanSheet(std::string_view stream, const SheetEntry& sheet, const std::string& where);

}  // namespace engine::xls
