// SPDX-License-Identifier: Apache-2.0
// Workbook streams built record by record for the .xls engine's tests: a
// globals substream with one BoundSheet per sheet (positions filled in) and
// the sheets' substreams after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/RecordBytes.h"

namespace tess::test {

std::string record(std::uint16_t type, const std::string& data);

// BOF of Excel 97 (version 0x0600) for the given substream type.
std::string bof(std::uint16_t type, std::uint16_t version = 0x0600);
std::string eof();

// Cells and rows (0-based numbers).
std::string number(std::uint16_t row, std::uint16_t column, std::uint16_t xf = 15);
std::string blank(std::uint16_t row, std::uint16_t column, std::uint16_t xf = 15);
std::string mulBlank(std::uint16_t row, std::uint16_t first, std::uint16_t count,
                     std::uint16_t xf = 15);
std::string mulRk(std::uint16_t row, std::uint16_t first, std::uint16_t count);
std::string rowRecord(std::uint16_t row, std::uint16_t flags = 0, std::uint16_t xf = 15);
std::string colInfo(std::uint16_t first, std::uint16_t last, std::uint16_t xf);
// Ref8 (merge cells, CONDFMT, DV) and RefU (SELECTION, ARRAY) ranges.
std::string ref8(std::uint16_t row1, std::uint16_t row2, std::uint16_t column1,
                 std::uint16_t column2);
std::string refU(std::uint16_t row1, std::uint16_t row2, std::uint8_t column1,
                 std::uint8_t column2);

struct Sheet {
    std::string name;
    std::string body;       // the records between the sheet's BOF and EOF
    std::uint8_t type = 0;  // BoundSheet type: 0 worksheet, 2 chart
    std::uint16_t substreamType = 0x0010;
};

// The globals (BOF, `globals`, one BoundSheet per sheet, EOF) and the sheets.
std::string workbookStream(const std::vector<Sheet>& sheets, const std::string& globals = {},
                           std::uint16_t version = 0x0600);

}  // namespace tess::test
