// SPDX-License-Identifier: Apache-2.0
// Builds binary worksheet parts record by record, for tests that need a
// sheet shaped one precise way. Rows and columns are given 1-based.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/sheet/CellRef.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/RecordTypes.h"
#include "tests/support/RecordBytes.h"

namespace tess::test {

namespace rt = engine::xlsb::rt;

inline std::string range(const engine::RangeRef& r) {
    return u32(static_cast<std::uint32_t>(r.row1 - 1)) +
           u32(static_cast<std::uint32_t>(r.row2 - 1)) +
           u32(static_cast<std::uint32_t>(r.column1 - 1)) +
           u32(static_cast<std::uint32_t>(r.column2 - 1));
}

inline std::string ranges(std::initializer_list<engine::RangeRef> list) {
    std::string out = u32(static_cast<std::uint32_t>(list.size()));
    for (const auto& r : list) {
        out += range(r);
    }
    return out;
}

class SheetBuilder {
  public:
    SheetBuilder& record(std::uint32_t type, const std::string& data = {}) {
        bytes_ += engine::xlsb::encodeRecord(type, data);
        return *this;
    }
    // flags: 0x10 hidden, 0x20 custom height, 0x40 formatted.
    SheetBuilder& row(std::int64_t number, unsigned char flags = 0) {
        std::string data = u32(static_cast<std::uint32_t>(number - 1)) + u32(flags ? 3 : 0);
        data += std::string("\x2c\x01\x00", 3) + static_cast<char>(flags) + '\0';
        data += u32(1) + u32(0) + u32(15);
        return record(rt::RowHdr, data);
    }
    SheetBuilder& blank(std::int64_t column) {
        return record(rt::CellBlank, u32(static_cast<std::uint32_t>(column - 1)) + u32(3));
    }
    SheetBuilder& number(std::int64_t column, std::uint32_t rk = 0x400) {
        return record(rt::CellRk, u32(static_cast<std::uint32_t>(column - 1)) + u32(0) + u32(rk));
    }
    // A full cell record of any kind: its column and style, then `value`,
    // the record's bytes after them.
    SheetBuilder& cell(std::uint32_t type, std::int64_t column, const std::string& value,
                       std::uint32_t style = 0) {
        return record(type, u32(static_cast<std::uint32_t>(column - 1)) + u32(style) + value);
    }
    // A short cell: one right of the cell before it.
    SheetBuilder& shortBlank() { return record(rt::ShortBlank, u32(3)); }
    SheetBuilder& shortNumber(std::uint32_t rk = 0x400) {
        return record(rt::ShortBlank + 1, u32(0) + u32(rk));
    }
    SheetBuilder& begin() { return record(rt::BeginSheet).record(rt::WsDim, range({1, 1, 1, 1})); }
    SheetBuilder& beginData() { return record(rt::BeginSheetData); }
    SheetBuilder& endData() { return record(rt::EndSheetData); }
    SheetBuilder& end() { return record(130); }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

}  // namespace tess::test
