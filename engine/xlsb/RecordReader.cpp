// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/RecordReader.h"

#include <cstring>

#include "engine/core/EngineError.h"

namespace engine::xlsb {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

}  // namespace

RecordReader::RecordReader(Source source, std::string part)
    : source_(std::move(source)), part_(std::move(part)) {}

RecordReader::RecordReader(std::string_view bytes, std::string part)
    : part_(std::move(part)), memory_(bytes), inMemory_(true), end_(bytes.size()), eof_(true) {}

bool RecordReader::ensure(std::size_t n) {
    if (end_ - pos_ >= n) {
        return true;
    }
    if (inMemory_ || eof_) {
        return false;
    }
    // Keep the unread bytes, drop the rest, and read until n are there; the
    // buffer only grows by what the part really holds, never by a claimed size.
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        base_ += pos_;
        end_ -= pos_;
        pos_ = 0;
    }
    while (end_ < n && !eof_) {
        const std::size_t want = std::max(n - end_, kChunk);
        if (buffer_.size() < end_ + want) {
            buffer_.resize(end_ + want);
        }
        const std::size_t got = source_(buffer_.data() + end_, want);
        if (got == 0) {
            eof_ = true;
        }
        end_ += got;
    }
    return end_ - pos_ >= n;
}

bool RecordReader::next(Record& record) {
    // A header is at most six bytes; near the end of the part fewer may be
    // left. The buffer is refilled only when it runs short, not per record.
    if (end_ - pos_ < 6) {
        ensure(6);
        if (end_ == pos_) {
            return false;
        }
    }
    const std::uint64_t offset = base_ + pos_;
    const char* base = inMemory_ ? memory_.data() : buffer_.data();
    const auto* p = reinterpret_cast<const unsigned char*>(base + pos_);
    const std::size_t available = end_ - pos_;
    auto cut = [&]() {
        return EngineError(ErrorKind::DamagedPart, "a record is cut short at the end of the part",
                           part_, offset);
    };
    std::size_t h = 0;
    std::uint32_t type = p[h] & 0x7F;
    if (p[h++] & 0x80) {
        if (h >= available) {
            throw cut();
        }
        type |= static_cast<std::uint32_t>(p[h++] & 0x7F) << 7;
    }
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i) {
        if (h >= available) {
            throw cut();
        }
        const unsigned char byte = p[h++];
        size |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) {
            break;
        }
    }
    if (size > kMaxRecordSize) {
        throw EngineError(ErrorKind::LimitExceeded,
                          "a record of " + std::to_string(size) + " bytes (more than " +
                              std::to_string(kMaxRecordSize >> 20) + " MB)",
                          part_, offset);
    }
    if (end_ - pos_ < h + size && !ensure(h + size)) {
        throw EngineError(ErrorKind::DamagedPart, "a record runs past the end of the part", part_,
                          offset);
    }
    base = inMemory_ ? memory_.data() : buffer_.data();
    record.type = type;
    record.offset = offset;
    record.raw = std::string_view(base + pos_, h + size);
    record.data = record.raw.substr(h);
    pos_ += h + size;
    return true;
}

}  // namespace engine::xlsb
