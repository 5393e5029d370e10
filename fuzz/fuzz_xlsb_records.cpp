// SPDX-License-Identifier: Apache-2.0
// libFuzzer target for the binary workbook records: each input is taken as a
// worksheet part (and as a workbook and a table part), read, trimmed as the
// program trims and written again. A part that reads cleanly must, once
// rewritten, read cleanly again and end where the trimming said, and the
// shortcut past trailing deleted rows must write the same bytes; anything
// else is a fault, as is any crash or sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/EngineError.h"
#include "engine/sheet/DeletedLines.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/SheetList.h"
#include "engine/xlsb/SheetScan.h"
#include "engine/xlsb/SheetWriter.h"
#include "engine/xlsb/TablePart.h"

namespace {

using engine::DeletedLines;
using engine::EngineError;
using engine::xlsb::RecordReader;

std::int64_t lastRow(const engine::SheetExtent& e) {
    return e.runs.empty() ? 0 : e.runs.back().last;
}

void trimAndCheck(std::string_view part) {
    RecordReader reader(part, "sheet");
    const engine::xlsb::SheetScan scan = engine::xlsb::scanSheet(reader);
    const engine::SheetExtent& before = scan.extent;
    DeletedLines rows, columns;
    for (std::int64_t r = before.lastContentRow + 1; r <= lastRow(before); ++r) {
        rows.remove(r);
    }
    for (std::int64_t c = before.lastContentColumn + 1; c <= before.lastContentColumn + 3; ++c) {
        columns.remove(c);
    }
    std::string out;
    try {
        RecordReader again(part, "sheet");
        engine::xlsb::rewriteSheet(
            again, [&](std::string_view bytes) { out.append(bytes); }, rows, columns,
            engine::RangeRef{1, 1, 1, 1});
        // Stopping at the trailing deleted rows must write the same bytes.
        std::string shortcut;
        const engine::xlsb::SheetTail tail{scan.tail, scan.lastRowRecord};
        RecordReader third(part, "sheet");
        engine::xlsb::rewriteSheet(
            third, [&](std::string_view bytes) { shortcut.append(bytes); }, rows, columns,
            engine::RangeRef{1, 1, 1, 1}, &tail);
        if (shortcut != out) {
            std::abort();
        }
        RecordReader check(out, "rewritten");
        const engine::SheetExtent after = engine::xlsb::scanSheet(check).extent;
        if (lastRow(after) > before.lastContentRow) {
            std::abort();  // rows the trimming deleted came back
        }
    } catch (const EngineError&) {
        std::abort();  // a part that read cleanly no longer does
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view part(reinterpret_cast<const char*>(data), size);
    try {
        trimAndCheck(part);
    } catch (const EngineError&) {
    }
    try {
        engine::xlsb::readSheetList(part, "workbook");
    } catch (const EngineError&) {
    }
    try {
        engine::xlsb::readTable(part, "table");
        engine::xlsb::rewriteTable(part, "table", DeletedLines(), DeletedLines());
    } catch (const EngineError&) {
    }
    return 0;
}
