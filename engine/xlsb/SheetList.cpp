#include "engine/xlsb/SheetList.h"

#include "engine/core/EngineError.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {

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
            SheetEntry entry;
            entry.visibility = readU32(record.data, 0, "sheet visibility");
            std::size_t at = 8;  // past the visibility and the tab id
            // A sheet without a relationship (a null string) has no part to trim.
            if (readU32(record.data, at, "relationship id") == 0xFFFFFFFF) {
                at += 4;
            } else {
                entry.relationshipId = readWideString(record.data, at, "relationship id");
            }
            entry.name = readWideString(record.data, at, "sheet name");
            sheets.push_back(std::move(entry));
        } catch (const EngineError& e) {
            throw EngineError(e.kind(), e.reason(), partName, record.offset);
        }
    }
    return sheets;
}

}  // namespace engine::xlsb
