// SPDX-License-Identifier: Apache-2.0
// Where a workbook's bytes are, read without writing anything: the parts of a
// package or the streams of a compound file, and every worksheet's used range
// and content end. What can be read is reported even when something else in
// the file is damaged; the damage is described instead of thrown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Document.h"
#include "engine/core/EngineError.h"
#include "engine/sheet/CellRef.h"

namespace engine {

struct PartFigures {
    std::string name;  // part name, or a compound file stream's path
    std::string kind;  // "worksheet", "shared strings", "styles", "picture", ...
    std::uint64_t compressed = 0, size = 0;                // a stream's compressed size is its size
    std::optional<std::int64_t> cellFormats, namedStyles;  // styles parts
};

struct SheetFigures {
    std::string name;
    RangeRef usedRange{};
    std::int64_t lastContentRow = 0, lastContentRowColumn = 0;  // 0 when the sheet is empty
    std::int64_t lastContentColumn = 0, lastContentColumnRow = 0;
    std::optional<std::uint64_t> recordBytes;  // .xls: the sheet's substream
};

// The PNG and JPEG pictures of a package and what the default save does to
// them: how many take fewer bytes in the package, and the bytes all of them
// take there before and after.
struct PictureFigures {
    int png = 0, jpeg = 0;
    int smaller = 0;  // how many of them would be made smaller
    std::uint64_t bytesBefore = 0, bytesAfter = 0;
};

// Something that could not be read: the same kind, part and offset a failed
// open or save reports, and the sentence for a person.
struct Damage {
    // None for a fault of the program itself rather than of the file.
    std::optional<ErrorKind> kind;
    std::string where;  // what was being read: "package", a part's name, "worksheets"
    std::string part;   // the part or stream the fault lies in, when known
    std::optional<std::uint64_t> offset;
    std::string reason;
    // "WHERE: REASON", as the text report shows it.
    std::string text() const { return where + ": " + reason; }
};

// The damage a failure met while reading `where` describes: its reason, or
// for a failure naming the file (an open's), the reason without the file.
Damage damageOf(const std::string& where, const errors::Error& e);

struct WorkbookFigures {
    std::string container;  // "zip package", "compound file" or "unknown"
    std::uint64_t fileSize = 0;
    std::vector<PartFigures> parts;  // largest compressed first
    std::vector<SheetFigures> sheets;
    std::vector<Damage> damage;  // what could not be read, and why
    // .xls: each sheet's substream bytes by sheet name, for addSheet.
    std::vector<std::pair<std::string, std::uint64_t>> sheetRecordBytes;
    // Packages, once their default save has been measured; a compound
    // file's pictures are kept as they are.
    std::optional<PictureFigures> pictures;
    // A compound file wrapping an encrypted package (an .xlsx with a
    // password to open): no legacy workbook, and nothing in it can be read.
    bool encrypted = false;
};

// Never throws for what the file holds; only for running out of memory.
WorkbookFigures explainWorkbook(const std::string& path);

// The container alone, without opening the workbook: its parts or streams.
// A caller that opens the workbook anyway (to trim it) adds the worksheets
// from that open with addSheet, so the sheets are scanned once.
WorkbookFigures explainContainer(const std::string& path);
// Adds a worksheet, with its record bytes when the container listed them.
void addSheet(WorkbookFigures& figures, SheetFigures sheet);
// Adds a worksheet as an open document tells it.
void addSheet(WorkbookFigures& figures, const SheetInfo& sheet);

}  // namespace engine
