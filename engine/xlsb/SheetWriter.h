// SPDX-License-Identifier: Apache-2.0
// Streams a binary worksheet part again with rows and columns deleted.
//
// Rows of the cell data that survive are copied, renumbered where rows
// before them went; deleted rows go with every record that belongs to them,
// and cells in deleted columns go. The dimension names the new used range.
// Column definitions, merged cells, conditional formatting, data validation,
// ignored errors, protected ranges, the autofilter and its filter columns,
// page breaks, selections and panes are clipped or moved; a container left
// without children goes, and the counts in container records follow. Every
// other record is copied byte for byte, unknown ones included.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/sheet/CellRef.h"

namespace engine {
class DeletedLines;
}

namespace engine::xlsb {

class RecordReader;

using ByteSink = std::function<void(std::string_view bytes)>;

// What the scan kept of the part: once every row left to read is deleted,
// the rest of the cell data is not read, and the records after it come from
// here.
struct SheetTail {
    std::string_view records;  // from the end of the cell data on, as stored
    std::int64_t lastRow = 0;  // number of the last row record
};

// Throws EngineError when the part is damaged (it was read once at open, so
// only a part changed since then can fail here).
void rewriteSheet(RecordReader& in, const ByteSink& out, const DeletedLines& rows,
                  const DeletedLines& columns, const RangeRef& usedRange,
                  const SheetTail* tail = nullptr);

}  // namespace engine::xlsb
