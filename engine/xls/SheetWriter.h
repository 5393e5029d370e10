// Writes a worksheet substream again with its deletions applied: ROW and
// cell records on deleted lines go and the rest are renumbered, records that
// carry ranges are clipped, DIMENSIONS names the new used range, and INDEX
// and DBCELL are rebuilt for the new positions. Every other record, known or
// not, is copied byte for byte with the CONTINUE records that follow it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/CellRef.h"
#include "engine/xls/CoordinateRecords.h"
#include "engine/xls/StreamLayout.h"

namespace engine::xls {

// `substream` runs from the sheet's BOF to just after its EOF; `newStart` is
// where it will begin in the saved stream (INDEX holds absolute positions).
std::string rewriteSheet(std::string_view substream, std::uint64_t newStart, BiffVersion version,
                         const Deletions& deletions, const RangeRef& usedRange);

// An unchanged substream that moves by `delta` bytes: only the absolute
// positions its INDEX record holds change.
std::string moveSheet(std::string_view substream, std::int64_t delta, BiffVersion version);

}  // namespace engine::xls
