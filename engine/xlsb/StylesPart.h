// SPDX-License-Identifier: Apache-2.0
// The binary styles part decoded into what format consolidation needs (its
// cell formats, named styles' formats and the sizes of the font, fill and
// border tables) and encoded again from a plan. Every record it does not
// change is kept byte for byte; the ones it changes keep their size, as only
// fixed-width numbers in them change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/deep/FormatConsolidation.h"

namespace engine::xlsb {

class StylesPart : public StylesCodec {
  public:
    // Throws EngineError(DamagedPart) when a record is cut short, a table
    // appears twice or the part ends inside one.
    StylesPart(std::string bytes, const std::string& partName);

    // Why the part holds something consolidation does not understand (a
    // record that may refer to cell formats by number); empty when it does not.
    const std::string& notUnderstood() const override { return notUnderstood_; }
    const FormatTables& tables() const override { return tables_; }

    // The part with the plan applied: tables filtered and renumbered,
    // counts made true.
    std::string encode(const FormatPlan& plan) const override;

  private:
    struct Item {
        std::size_t begin = 0, data = 0, end = 0;  // the record, its data, its end
    };
    struct Table {
        bool found = false;
        Item head;  // the record that opens the table and holds its count
        std::vector<Item> items;
    };
    void read(const std::string& partName);
    void note(std::string why);
    void decode(const Table& table, bool named, std::vector<CellFormat>& into);

    std::string bytes_;
    std::string notUnderstood_;
    Table fonts_, fills_, borders_, namedStyleFormats_, cellFormats_;
    FormatTables tables_;
};

}  // namespace engine::xlsb
