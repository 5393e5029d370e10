// SPDX-License-Identifier: Apache-2.0
// The cell records of a worksheet, listed once for the scan and the writer.
#pragma once

#include <cstdint>

#include "engine/xls/RecordTypes.h"

namespace engine::xls {

// A record of one cell: row and column in its first four bytes.
constexpr bool isSingleCell(std::uint16_t type) {
    switch (type) {
        case rt::Blank:
        case rt::Number:
        case rt::Rk:
        case rt::LabelSst:
        case rt::Label:
        case rt::RString:
        case rt::BoolErr:
        case rt::Formula:
            return true;
        default:
            return false;
    }
}

// A record of a run of cells in one row: row, first column, the cells, last column.
constexpr bool isMultipleCells(std::uint16_t type) {
    return type == rt::MulRk || type == rt::MulBlank;
}

// Whether a cell record holds a value, string or formula; blank cells carry
// only a format.
constexpr bool holdsContent(std::uint16_t type) {
    return type != rt::Blank && type != rt::MulBlank;
}

// Records that belong to the formula cell before them.
constexpr bool isFormulaPart(std::uint16_t type) {
    return type == rt::String || type == rt::Array || type == rt::ShrFmla || type == rt::Table;
}

}  // namespace engine::xls
