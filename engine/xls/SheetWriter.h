// SPDX-License-Identifier: Apache-2.0
// Writes a worksheet substream again with its deletions applied: ROW and
// cell records on deleted lines go and the rest are renumbered, records that
// carry ranges are clipped, DIMENSIONS names the new used range, and INDEX
// and DBCELL are rebuilt for the new positions. Every other record, known or
// not, is copied byte for byte with the CONTINUE records that follow it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sheet/CellRef.h"
#include "engine/xls/CoordinateRecords.h"
#include "engine/xls/StreamLayout.h"

namespace engine::xls {

// Per-row scratch space of the writer, made once for all the sheets of a save.
struct RowSlots {
    std::vector<std::int32_t> slot;  // 65,536 entries, -1 when free
};

// Appends the sheet to `stream`, the saved stream so far: INDEX holds
// positions in it. `substream` runs from the sheet's BOF to just after its EOF.
void rewriteSheet(std::string& stream, std::string_view substream, BiffVersion version,
                  const Deletions& deletions, const RangeRef& usedRange, RowSlots& slots);

// Appends an unchanged substream that moved by `delta` bytes: only the
// positions its INDEX record holds change.
void moveSheet(std::string& stream, std::string_view substream, std::int64_t delta,
               BiffVersion version);

}  // namespace engine::xls
