// SPDX-License-Identifier: Apache-2.0
// One pass over a binary worksheet part: where its content ends, how far its
// used range reaches (from the rows and cells, never from the stored
// dimension), its protection, and the tables it relates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MemoryBudget.h"
#include "engine/sheet/SheetExtent.h"

namespace engine::xlsb {

class RecordReader;

struct SheetScan {
    SheetExtent extent;
    std::vector<std::string> tableRelationshipIds;  // of its table parts, in order
    // The records from the end of the cell data on, as stored, and the
    // number of the last row record: saving need not read the part past its
    // last kept row.
    std::string tail;
    std::int64_t lastRowRecord = 0;
};

// Throws EngineError: DamagedPart for a part that is not a worksheet, rows
// out of order or repeated, cells out of order or outside a row, coordinates
// beyond the sheet's limits. The records kept after the cell data are
// charged to the workbook's budget `held` (LimitExceeded past it).
SheetScan scanSheet(RecordReader& reader, MemoryBudget& held);
// The same for a sheet read on its own, with a workbook's whole budget.
SheetScan scanSheet(RecordReader& reader);

}  // namespace engine::xlsb
