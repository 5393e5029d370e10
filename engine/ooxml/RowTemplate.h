// SPDX-License-Identifier: Apache-2.0
// Bloat repeats one row down a sheet with only its number changing: every
// row formatted alike, the same styled cells in each. Once a row has been read
// tag by tag, the next one is compared with its bytes and, when they match
// but for the row's number, it is taken as read the same way, which costs a
// comparison of the bytes instead of a walk through every tag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sheet/ExtentBuilder.h"

namespace engine::ooxml {

class RowTemplate {
  public:
    // Recording the row being read tag by tag, from its start tag at stream
    // offset `offset`.
    void start(std::uint64_t offset, std::int64_t row, bool formatted);
    // The row's number written at stream offset `offset` (its own r or a
    // cell's); text other than the number as written plainly spoils it.
    void number(std::uint64_t offset, std::string_view digits);
    void cell(std::int64_t column);
    void content();
    // Something the replay would not repeat (an array formula's range).
    void spoil() { recording_ = false; }
    // The row's bytes from its start tag to the end of its element; an empty
    // view (no longer held) spoils it.
    void finish(std::string_view bytes);

    // The length of the row at the front of `pending` when it is this one's
    // bytes with `row` as its number; 0 otherwise.
    std::size_t match(std::string_view pending, std::int64_t row);

    std::uint64_t startOffset() const { return offset_; }
    bool formatted() const { return formatted_; }
    const ExtentBuilder::RowCells& cells() const { return cells_; }

  private:
    struct Slot {
        std::size_t at, length;  // where the number was written, in text_
    };

    void expect(std::int64_t row);
    // Whether `pending` starts with text_ with `row` as its number.
    bool sameAsTemplate(std::string_view pending, std::int64_t row) const;
    // Counts number_ on by one; returns how many of its last digits changed.
    std::size_t nextNumber();

    bool recording_ = false, ready_ = false, formatted_ = false;
    char digits_[24] = {};  // the row's number as written plainly
    std::size_t digitCount_ = 0;
    std::uint64_t offset_ = 0;
    std::string text_;
    std::vector<Slot> slots_;
    // text_ with the number of row expectedRow_ written in: the bytes the
    // next row must have, compared in one call.
    std::string expected_;
    std::int64_t expectedRow_ = 0;
    char number_[24] = {};  // expectedRow_ as written plainly
    std::size_t numberLength_ = 0;
    ExtentBuilder::RowCells cells_;
};

}  // namespace engine::ooxml
