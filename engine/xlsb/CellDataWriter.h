// SPDX-License-Identifier: Apache-2.0
// The rows and cells of a binary sheet's cell data with rows and columns
// deleted: a surviving row is renumbered (its column spans, a loading hint,
// clipped), a deleted row goes with every record up to the next row, a cell
// in a deleted column goes and one right of it moves. A short cell, which
// carries no column, becomes a full one where its place no longer follows
// from the cell before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/sheet/DeletedLines.h"
#include "engine/xlsb/RecordReader.h"

namespace engine::xlsb {

class CellDataWriter {
  public:
    CellDataWriter(const DeletedLines& rows, const DeletedLines& columns)
        : rows_(rows), columns_(columns) {}

    // A row header: its new bytes, or nothing when the row was deleted.
    std::optional<std::string> row(const Record& record);
    // A cell record of the current row: its new bytes, or nothing when it goes.
    std::optional<std::string> cell(const Record& record);
    // Whether the records up to the next row belong to a deleted one.
    bool inDeletedRow() const { return dropRow_; }
    void endOfData() { dropRow_ = false; }
    // The number the last row header read had.
    std::int64_t lastRow() const { return lastRow_; }

  private:
    std::string spans(std::string data) const;

    const DeletedLines& rows_;
    const DeletedLines& columns_;
    bool dropRow_ = false;
    std::int64_t lastRow_ = 0;
    std::int64_t lastOriginalColumn_ = 0, lastWrittenColumn_ = 0;
};

}  // namespace engine::xlsb
