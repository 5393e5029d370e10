// SPDX-License-Identifier: Apache-2.0
// The styles part decoded into what format consolidation needs (its cell
// formats, named styles' formats and the sizes of the font, fill and border
// tables) and encoded again from a plan: every byte outside the tables it
// changes is kept as written.
#pragma once

#include <string>
#include <vector>

#include "engine/deep/FormatConsolidation.h"

namespace engine::ooxml {

class StylesPart : public StylesCodec {
  public:
    // Throws EngineError(DamagedPart) on malformed XML.
    StylesPart(std::string text, const std::string& partName);

    // Why the part holds something consolidation does not understand (an
    // extension that may refer to formats by number); empty when it does not.
    const std::string& notUnderstood() const override { return notUnderstood_; }
    const FormatTables& tables() const override { return tables_; }

    // The part with the plan applied: tables filtered and renumbered,
    // counts made true.
    std::string encode(const FormatPlan& plan) const override;

  private:
    struct Item {
        std::size_t begin = 0, tagEnd = 0, end = 0;  // element, its start tag's end
    };
    struct Table {
        bool found = false;
        std::size_t tagBegin = 0, tagEnd = 0;  // the table's own start tag
        std::vector<Item> items;
    };
    void read(const std::string& partName);

    std::string text_;
    std::string notUnderstood_;
    Table fonts_, fills_, borders_, namedStyleFormats_, cellFormats_;
    FormatTables tables_;
};

}  // namespace engine::ooxml
