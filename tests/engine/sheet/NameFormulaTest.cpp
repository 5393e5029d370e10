// SPDX-License-Identifier: Apache-2.0
// Clipping the formula of a built-in name (print area, filter ranges) to the
// cells a sheet keeps: one table of formulas as the binary formats store
// them, each with the formula expected after the deletions, or none when it
// must stay byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/sheet/NameFormula.h"

namespace {

using engine::ReferenceWidths;

const ReferenceWidths kLegacy{2, 65536, 256};      // .xls: rows of 16 bits
const ReferenceWidths kBinary{4, 1048576, 16384};  // .xlsb: rows of 32 bits

// Tokens of the reference class, as names store them.
constexpr char kArea = 0x3B;
constexpr char kCell = 0x3A;
constexpr char kUnion = 0x10;
constexpr char kMemFunc = 0x29;

void putLE(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A 3-D area, 1-based as a user reads it; flags go into the first column.
std::string area(const ReferenceWidths& w, std::uint16_t sheet, std::int64_t row1,
                 std::int64_t col1, std::int64_t row2, std::int64_t col2, std::uint32_t flags = 0) {
    std::string t(1, kArea);
    putLE(t, sheet, 2);
    putLE(t, static_cast<std::uint64_t>(row1 - 1), w.rowBytes);
    putLE(t, static_cast<std::uint64_t>(row2 - 1), w.rowBytes);
    putLE(t, static_cast<std::uint64_t>(col1 - 1) | flags, 2);
    putLE(t, static_cast<std::uint64_t>(col2 - 1), 2);
    return t;
}

std::string cell(const ReferenceWidths& w, std::uint16_t sheet, std::int64_t row,
                 std::int64_t col) {
    std::string t(1, kCell);
    putLE(t, sheet, 2);
    putLE(t, static_cast<std::uint64_t>(row - 1), w.rowBytes);
    putLE(t, static_cast<std::uint64_t>(col - 1), 2);
    return t;
}

// A union wrapped as names store it: the wrapper's length covers the rest.
std::string unionOf(const std::vector<std::string>& references) {
    std::string body;
    for (std::size_t i = 0; i < references.size(); ++i) {
        body += references[i];
        if (i > 0) {
            body.push_back(kUnion);
        }
    }
    std::string out(1, kMemFunc);
    putLE(out, body.size(), 2);
    return out + body;
}

// Sheet 0 lost rows 11 to 20 and columns E to H (5 to 8); its used range is
// A1:D10 afterwards. Sheet 1 is another workbook's or an untrimmed sheet.
struct Sheet {
    Sheet() {
        for (int r = 11; r <= 20; ++r) {
            rows.remove(r);
        }
        for (int c = 5; c <= 8; ++c) {
            columns.remove(c);
        }
        target = {&rows, &columns, {1, 1, 10, 4}};
    }
    engine::DeletedLines rows, columns;
    engine::NameTarget target;
};

struct Case {
    const char* name;
    ReferenceWidths widths;
    std::string formula;
    std::optional<std::string> expected;  // nothing: stays as stored
    bool clipColumns = true;
};

std::vector<Case> cases() {
    const auto& L = kLegacy;
    const auto& B = kBinary;
    const std::string wide = area(L, 0, 1, 1, 65536, 10);  // whole columns A:J
    return {
        {"kept_cells_stay", L, area(L, 0, 1, 1, 10, 4), std::nullopt},
        {"an_area_loses_its_deleted_rows_and_columns", L, area(L, 0, 5, 2, 30, 12),
         area(L, 0, 5, 2, 20, 8)},
        {"the_same_in_a_binary_workbook", B, area(B, 0, 5, 2, 30, 12), area(B, 0, 5, 2, 20, 8)},
        {"whole_columns_keep_their_rows", L, wide, area(L, 0, 1, 1, 65536, 6)},
        {"whole_rows_keep_their_columns", B, area(B, 0, 5, 1, 30, 16384),
         area(B, 0, 5, 1, 20, 16384)},
        {"only_rows_when_columns_are_not_clipped", L, area(L, 0, 5, 2, 30, 12),
         area(L, 0, 5, 2, 20, 12), false},
        {"an_area_wholly_deleted_becomes_the_used_range", L, area(L, 0, 12, 1, 15, 3),
         area(L, 0, 1, 1, 10, 4)},
        {"a_cell_wholly_deleted_becomes_the_used_range", B, cell(B, 0, 15, 2),
         area(B, 0, 1, 1, 10, 4)},
        {"a_union_drops_its_deleted_member", L,
         unionOf({area(L, 0, 1, 1, 5, 2), area(L, 0, 12, 1, 15, 2), area(L, 0, 21, 1, 25, 2)}),
         unionOf({area(L, 0, 1, 1, 5, 2), area(L, 0, 11, 1, 15, 2)})},
        {"a_union_keeps_its_order_when_every_member_stays", L,
         unionOf({area(L, 0, 21, 1, 25, 2), area(L, 0, 1, 1, 5, 2)}),
         unionOf({area(L, 0, 11, 1, 15, 2), area(L, 0, 1, 1, 5, 2)})},
        {"a_relative_reference_stays", L, area(L, 0, 5, 2, 30, 12, 0xC000), std::nullopt},
        {"a_sheet_not_trimmed_stays", L, area(L, 1, 5, 2, 30, 12), std::nullopt},
        {"a_reference_beyond_the_sheet_stays", L, area(L, 0, 5, 2, 30, 300), std::nullopt},
        {"another_token_stays", L, area(L, 0, 5, 2, 30, 12) + std::string("\x1E\x01\x00", 3),
         std::nullopt},
        {"a_reference_cut_short_stays", L, area(L, 0, 5, 2, 30, 12).substr(0, 8), std::nullopt},
        {"a_union_wrapper_of_the_wrong_length_stays", L,
         unionOf({area(L, 0, 21, 1, 25, 2), area(L, 0, 1, 1, 5, 2)}) + "x", std::nullopt},
        {"a_union_without_its_operator_stays", L, area(L, 0, 21, 1, 25, 2) + area(L, 0, 1, 1, 5, 2),
         std::nullopt},
    };
}

// gtest prints the case by its name rather than its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class NameFormula : public testing::TestWithParam<Case> {};

TEST_P(NameFormula, ClipsToTheKeptCells) {
    const Sheet sheet;
    const Case& c = GetParam();
    const auto clipped = engine::clipNameFormula(
        c.formula, c.widths,
        [&](std::uint16_t index) { return index == 0 ? &sheet.target : nullptr; }, c.clipColumns);
    EXPECT_EQ(clipped, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameFormula, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& c) {
                             return std::string(c.param.name);
                         });

}  // namespace
