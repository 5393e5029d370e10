// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/SheetTrim.h"

namespace engine {
namespace {

void noteRefusal(SheetResult& result, const automation::DeletionRefused& refusal) {
    // The first refusal sets both cause and reason; later ones may only add to reason, so cause
    // stays the first one's.
    if (!result.left) {
        result.left = true;
        result.cause = refusal.cause();
        result.reason = refusal.reason();
        return;
    }
    // Rows and columns refused for the same reason are one mention.
    std::string::size_type from = 0;
    // Walks the pieces of reason between "; " separators and compares each piece whole with the
    // new reason: "A; B" already holds "B". The loop stops once from passes the end.
    while (from <= result.reason.size()) {
        const auto end = std::min(result.reason.find("; ", from), result.reason.size());
        if (result.reason.compare(from, end - from, refusal.reason()) == 0) {
            return;
        }
        from = end + 2;
    }
    result.reason += "; " + refusal.reason();
}

// Deletes the lines after `last` up to `end`; what a refusal left stays.
template <class Delete>
void deleteBeyond(std::int64_t last, std::int64_t end, SheetResult& result, Delete&& remove) {
    // Nothing to delete when the used range ends at or before the last content line.
    if (end <= last) {
        return;
    }
    try {
        remove(last + 1, end - last);
    } catch (const automation::DeletionRefused& refusal) {
        // Only refusals are caught; any other error stops the trim.
        noteRefusal(result, refusal);
    }
}

}  // namespace

SheetResult trimSheet(Worksheet& sheet) {
    SheetResult result;
    result.name = sheet.name();
    const SheetExtent& extent = sheet.extent();
    // A sheet with no content in either direction is left whole, with nothing deleted.
    if (extent.lastContentRow == 0 || extent.lastContentColumn == 0) {
        return result;
    }
    deleteBeyond(extent.lastContentRow, sheet.usedRange().row2, result,
                 [&](std::int64_t first, std::int64_t count) { sheet.deleteRows(first, count); });
    // usedRange() is called again here, after the row deletions.
    deleteBeyond(
        extent.lastContentColumn, sheet.usedRange().column2, result,
        [&](std::int64_t first, std::int64_t count) { sheet.deleteColumns(first, count); });
    // The counts are read from the sheet after both steps, not from what was requested.
    result.rowsDeleted = sheet.deletedRows().count();
    result.columnsDeleted = sheet.deletedColumns().count();
    return result;
}

}  // namespace engine
