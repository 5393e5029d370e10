// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/RowTemplate.h"

#include <charconv>
#include <cstring>

namespace engine::ooxml {
namespace {

// Rows longer than this are not worth keeping: bloat rows are short.
constexpr std::size_t kMaxRowBytes = 4096;

// The pieces compared are a few dozen bytes: eight at a time, inline, costs
// less than a library call each.
bool sameBytes(const char* a, const char* b, std::size_t n) {
    std::uint64_t x = 0, y = 0;
    for (; n >= 8; n -= 8, a += 8, b += 8) {
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) {
            return false;
        }
    }
    for (; n > 0; --n) {
        if (*a++ != *b++) {
            return false;
        }
    }
    return true;
}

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
    }
}

std::size_t RowTemplate::match(std::string_view pending, std::int64_t row) const {
    if (!ready_) {
        return 0;
    }
    char number[24];
    const auto written = std::to_chars(number, number + sizeof number, row);
    const std::string_view digits(number, static_cast<std::size_t>(written.ptr - number));
    std::size_t at = 0, from = 0;
    auto same = [&](std::string_view expected) {
        if (pending.size() - at < expected.size() ||
            !sameBytes(pending.data() + at, expected.data(), expected.size())) {
            return false;
        }
        at += expected.size();
        return true;
    };
    const std::string_view text(text_);
    for (const Slot& slot : slots_) {
        if (!same(text.substr(from, slot.at - from)) || !same(digits)) {
            return 0;
        }
        from = slot.at + slot.length;
    }
    return same(text.substr(from)) ? at : 0;
}

}  // namespace engine::ooxml
