// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/StreamWriter.h"

#include <algorithm>

#include "engine/xls/BuiltInNames.h"
#include "engine/xls/Bytes.h"
#include "engine/xls/SheetWriter.h"

namespace engine::xls {

// The globals are written first through writeGlobals. Sheets follow in stream order, with the
// bytes between them, and then the tail after the last substream. The BoundSheet positions are
// patched last, once every new position is known.
std::string rewriteStream(std::string_view stream, const StreamLayout& layout,
                          const std::vector<std::optional<SheetEdit>>& edits) {
    std::vector<std::size_t> order(layout.sheets.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Stream order lets gaps between substreams be copied exactly as they lie in the input.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return layout.sheets[a].begin < layout.sheets[b].begin;
    });
    std::string out;
    out.reserve(stream.size());
    const GlobalsEdit globals =
        writeGlobals(out, stream.substr(0, layout.globalsEnd), layout.version, edits);
    std::vector<std::size_t> newBegin(layout.sheets.size());
    std::size_t copied = layout.globalsEnd;  // the input up to here is in `out`
    RowSlots slots;
    for (std::size_t i : order) {
        const SheetEntry& sheet = layout.sheets[i];
        out.append(stream.substr(copied, sheet.begin - copied));
        newBegin[i] = out.size();
        const std::string_view substream = stream.substr(sheet.begin, sheet.end - sheet.begin);
        // If the globals shrank by 20 bytes, a sheet that began at 1000 now begins at 980, so
        // delta is -20. moveSheet shifts its INDEX positions by that amount. An unedited sheet
        // with a delta of zero is copied as is.
        const auto delta =
            static_cast<std::int64_t>(out.size()) - static_cast<std::int64_t>(sheet.begin);
        if (i < edits.size() && edits[i]) {
            rewriteSheet(out, substream, layout.version, edits[i]->deletions, edits[i]->usedRange,
                         slots);
        } else if (delta != 0) {
            moveSheet(out, substream, delta, layout.version);
        } else {
            out.append(substream);
        }
        copied = sheet.end;
    }
    out.append(stream.substr(copied));
    // globals.moved converts positionField, an offset in the input globals, to where that field
    // now lies in `out`.
    for (std::size_t i = 0; i < layout.sheets.size(); ++i) {
        putU32(out, globals.moved(layout.sheets[i].positionField),
               static_cast<std::uint32_t>(newBegin[i]));
    }
    return out;
}

}  // namespace engine::xls
