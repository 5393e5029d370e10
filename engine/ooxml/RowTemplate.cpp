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
    cells_ = {};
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
    if (cells_.minColumn == 0) {
        cells_.minColumn = static_cast<std::int32_t>(column);
    }
    cells_.maxColumn = static_cast<std::int32_t>(column);
}

void RowTemplate::content() {
    cells_.contentColumn = cells_.maxColumn;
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
    if (expectedRow_ == 0 || row != expectedRow_ + 1) {
        // The first row after one read tag by tag: most often it differs
        // (rows of content), and comparing piece by piece tells so at the
        // first difference, without writing the whole row out.
        if (!sameAsTemplate(pending, row)) {
            return 0;
        }
        expectedRow_ = 0;
        expect(row);
        return expected_.size();
    }
    // The row before was this one's repeat: one comparison of the whole
    // row, which the library does with vector instructions.
    expect(row);
    if (pending.size() < expected_.size() ||
        std::memcmp(pending.data(), expected_.data(), expected_.size()) != 0) {
        return 0;
    }
    return expected_.size();
}

bool RowTemplate::sameAsTemplate(std::string_view pending, std::int64_t row) const {
    char number[24];
    const auto written = std::to_chars(number, number + sizeof number, row);
    const std::string_view digits(number, static_cast<std::size_t>(written.ptr - number));
    std::size_t at = 0, from = 0;
    auto same = [&](std::string_view expected) {
        if (pending.size() - at < expected.size() ||
            std::memcmp(pending.data() + at, expected.data(), expected.size()) != 0) {
            return false;
        }
        at += expected.size();
        return true;
    };
    const std::string_view text(text_);
    for (const Slot& slot : slots_) {
        if (!same(text.substr(from, slot.at - from)) || !same(digits)) {
            return false;
        }
        from = slot.at + slot.length;
    }
    return same(text.substr(from));
}

std::size_t RowTemplate::nextNumber() {
    std::size_t i = numberLength_;
    while (i > 0 && number_[i - 1] == '9') {
        number_[--i] = '0';
    }
    if (i == 0) {
        std::memmove(number_ + 1, number_, numberLength_);
        number_[0] = '1';
        return ++numberLength_;
    }
    ++number_[i - 1];
    return numberLength_ - (i - 1);
}

void RowTemplate::expect(std::int64_t row) {
    const bool sameLayout = expectedRow_ != 0 && expected_.size() == text_.size();
    // Rows come one after the other: counting on from the number before
    // changes its last digit or few, and only those are written.
    std::size_t changed = 0;
    if (expectedRow_ != 0 && row == expectedRow_ + 1) {
        changed = nextNumber();
    } else {
        const auto written = std::to_chars(number_, number_ + sizeof number_, row);
        numberLength_ = changed = static_cast<std::size_t>(written.ptr - number_);
    }
    expectedRow_ = row;
    if (numberLength_ == digitCount_ && sameLayout) {
        const std::size_t last = numberLength_ - 1;
        for (const Slot& slot : slots_) {
            // Nine rows in ten change only the last digit: one store each.
            if (changed == 1) {
                expected_[slot.at + last] = number_[last];
            } else {
                std::memcpy(expected_.data() + slot.at, number_, numberLength_);
            }
        }
        return;
    }
    // The number has another length than the template's: written out whole,
    // and the template taken to be this row, so the rows after it are
    // written over again.
    expected_.clear();
    std::size_t from = 0;
    for (Slot& slot : slots_) {
        expected_.append(text_, from, slot.at - from);
        from = slot.at + slot.length;
        slot = {expected_.size(), numberLength_};
        expected_.append(number_, numberLength_);
    }
    expected_.append(text_, from);
    text_ = expected_;
    std::memcpy(digits_, number_, numberLength_);
    digitCount_ = numberLength_;
}

}  // namespace engine::ooxml
