// SPDX-License-Identifier: Apache-2.0
// Fields read from bytes with their bounds checked (little-endian, as the
// formats and containers store them; big-endian where PNG does). A read past
// the end throws EngineError with the kind the caller chose, the part or
// stream, and the offset of the field within it, so no caller has to check
// before reading and a damaged file can never be read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/EngineError.h"

namespace engine {

class ByteReader {
  public:
    // `where` names the part or stream in errors and must outlive the reader;
    // `base` is the offset of the data's first byte within it, so an error
    // names the byte a user would find in the file, not in a slice of it.
    explicit ByteReader(std::string_view data, ErrorKind kind = ErrorKind::DamagedPart,
                        std::string_view where = {}, std::uint64_t base = 0)
        : data_(data), where_(where), base_(base), kind_(kind) {}

    std::string_view data() const { return data_; }
    std::size_t size() const { return data_.size(); }
    // Whether `count` bytes from `at` lie inside the data.
    bool has(std::size_t at, std::size_t count) const {
        return at <= data_.size() && data_.size() - at >= count;
    }

    // Fields at a fixed offset; the position does not move. `what` names the
    // field in the error, for instance "sheet list (BoundSheet)".
    std::uint8_t u8At(std::size_t at, std::string_view what = {}) const {
        require(at, 1, what);
        return byte(at);
    }
    std::uint16_t u16At(std::size_t at, std::string_view what = {}) const {
        require(at, 2, what);
        return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8);
    }
    std::uint32_t u32At(std::size_t at, std::string_view what = {}) const {
        require(at, 4, what);
        return std::uint32_t{byte(at)} | std::uint32_t{byte(at + 1)} << 8 |
               std::uint32_t{byte(at + 2)} << 16 | std::uint32_t{byte(at + 3)} << 24;
    }
    std::uint64_t u64At(std::size_t at, std::string_view what = {}) const {
        require(at, 8, what);
        return std::uint64_t{u32At(at)} | std::uint64_t{u32At(at + 4)} << 32;
    }
    // A field of `width` bytes (1 to 8), lowest first.
    std::uint64_t fieldAt(std::size_t at, std::size_t width, std::string_view what = {}) const {
        require(at, width, what);
        std::uint64_t value = 0;
        for (std::size_t i = width; i-- > 0;) {
            value = value << 8 | byte(at + i);
        }
        return value;
    }
    // Big-endian, as PNG stores its lengths and sizes.
    std::uint32_t u32BigAt(std::size_t at, std::string_view what = {}) const {
        require(at, 4, what);
        return std::uint32_t{byte(at)} << 24 | std::uint32_t{byte(at + 1)} << 16 |
               std::uint32_t{byte(at + 2)} << 8 | std::uint32_t{byte(at + 3)};
    }
    std::string_view bytesAt(std::size_t at, std::size_t count, std::string_view what = {}) const {
        require(at, count, what);
        return data_.substr(at, count);
    }

    // Fields in sequence from the position, which moves past each one read.
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return data_.size() - position_; }
    void seek(std::size_t at, std::string_view what = {}) {
        require(at, 0, what);
        position_ = at;
    }
    void skip(std::size_t count, std::string_view what = {}) {
        require(position_, count, what);
        position_ += count;
    }
    std::uint8_t u8(std::string_view what = {}) { return advance(u8At(position_, what), 1); }
    std::uint16_t u16(std::string_view what = {}) { return advance(u16At(position_, what), 2); }
    std::uint32_t u32(std::string_view what = {}) { return advance(u32At(position_, what), 4); }
    std::uint64_t u64(std::string_view what = {}) { return advance(u64At(position_, what), 8); }
    std::string_view bytes(std::size_t count, std::string_view what = {}) {
        return advance(bytesAt(position_, count, what), count);
    }

  private:
    unsigned byte(std::size_t at) const { return static_cast<unsigned char>(data_[at]); }
    void require(std::size_t at, std::size_t count, std::string_view what) const {
        if (!has(at, count)) {
            pastEnd(at, count, what);
        }
    }
    template <typename T>
    T advance(T value, std::size_t count) {
        position_ += count;
        return value;
    }
    [[noreturn]] void pastEnd(std::size_t at, std::size_t count, std::string_view what) const;

    std::string_view data_;
    std::string_view where_;
    std::uint64_t base_;
    std::size_t position_ = 0;
    ErrorKind kind_;
};

}  // namespace engine
