// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/RowTemplate.h"

#include <charconv>
#include <cstring>

namespace engine::ooxml {
namespace {

// Rows longer than this are not worth keeping: bloat rows are short.
constexpr std::size_t kMaxRowBytes = 4096;

}  // namespace

void RowTemplate::start(std::uint64_t offset, std::int64_t row, bool formatted) {
    recording_ = true;
    ready_ = false;
    offset_ = offset;
    formatted_ = formatted;
    slots_.clear();
    cells_.clear();
    const auto written = std::to_chars(digits_, digits_ + sizeof digits_, row);
    digitCount_ = static_cast<std::size_t>(written.ptr - digits_);
}

void RowTemplate::number(std::uint64_t offset, std::string_view digits) {
    const std::size_t after = slots_.empty() ? 0 : slots_.back().at + slots_.back().length;
    if (!recording_ || offset < offset_ + after ||
        digits != std::string_view(digits_, digitCount_)) {
        recording_ = false;
        return;
    }
    slots_.push_back({static_cast<std::size_t>(offset - offset_), digits.size()});
}

void RowTemplate::cell(std::int64_t column) {
    cells_.push_back({column, false});
}

void RowTemplate::content() {
    if (!cells_.empty()) {
        cells_.back().content = true;
    }
}

void RowTemplate::finish(std::string_view bytes) {
    ready_ = recording_ && !bytes.empty() && bytes.size() <= kMaxRowBytes;
    recording_ = false;
    if (ready_) {
        text_.assign(bytes);
        expectedRow_ = 0;  // expected_ is written anew at the next match
    }
}

std::size_t RowTemplate::match(std::string_view pending, std::int64_t row) {
    if (!ready_) {
        return 0;
    }
    if (row != expectedRow_) {
        expect(row);
    }
    // One comparison of the whole row: the library's is vectorised and a
    // bloat row is a hundred bytes or so.
    if (pending.size() < expected_.size() ||
        std::memcmp(pending.data(), expected_.data(), expected_.size()) != 0) {
        return 0;
    }
    return expected_.size();
}

void RowTemplate::expect(std::int64_t row) {
    char number[24];
    const auto written = std::to_chars(number, number + sizeof number, row);
    const auto length = static_cast<std::size_t>(written.ptr - number);
    const bool sameLayout = expectedRow_ != 0 && expected_.size() == text_.size();
    expectedRow_ = row;
    if (length == digitCount_ && sameLayout) {
        // The usual case: as many digits as the template's, written over
        // the number before.
        for (const Slot& slot : slots_) {
            std::memcpy(expected_.data() + slot.at, number, length);
        }
        return;
    }
    expected_.clear();
    std::size_t from = 0;
    for (const Slot& slot : slots_) {
        expected_.append(text_, from, slot.at - from).append(number, length);
        from = slot.at + slot.length;
    }
    expected_.append(text_, from);
}

}  // namespace engine::ooxml
