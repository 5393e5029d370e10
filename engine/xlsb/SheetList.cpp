// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/SheetList.h"

#include <optional>

#include "engine/core/EngineError.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {
namespace {

// The relationship id (null when the sheet has no part) and the name from
// `at` on; nothing when they are damaged or, if `exact`, when they do not
// end the record.
std::optional<SheetEntry> readStrings(std::string_view data, std::size_t at, bool exact) {
    try {
        SheetEntry entry;
        entry.relationshipId =
            readNullableWideString(data, at, "relationship id").value_or(std::string());
        entry.name = readWideString(data, at, "sheet name");
        if (!exact || at == data.size()) {
            return entry;
        }
    } catch (const EngineError&) {
    }
    return std::nullopt;
}

SheetEntry readEntry(std::string_view data) {
    const std::uint32_t visibility = readU32(data, 0, "sheet visibility");
    // The strings follow the visibility and the tab id; workbooks written by
    // the application's first binary version carry four more bytes there.
    for (const auto& [at, exact] :
         {std::pair{std::size_t{8}, true}, {std::size_t{12}, true}, {std::size_t{8}, false}}) {
        if (auto entry = readStrings(data, at, exact)) {
            entry->visibility = visibility;
            return *entry;
        }
    }
    throw EngineError(ErrorKind::DamagedPart,
                      "a damaged sheet entry (its name or relationship "
                      "does not fit its record)");
}

}  // namespace

std::vector<SheetEntry> readSheetList(std::string_view workbookPart, const std::string& partName) {
    RecordReader reader(workbookPart, partName);
    Record record;
    if (!reader.next(record) || record.type != rt::BeginBook) {
        throw EngineError(ErrorKind::DamagedPart, "the workbook part does not begin a workbook",
                          partName, 0);
    }
    std::vector<SheetEntry> sheets;
    while (reader.next(record)) {
        if (record.type != rt::BundleSh) {
            continue;
        }
        try {
            sheets.push_back(readEntry(record.data));
        } catch (const EngineError& e) {
            throw EngineError(e.kind(), e.reason(), partName, record.offset);
        }
    }
    return sheets;
}

}  // namespace engine::xlsb
