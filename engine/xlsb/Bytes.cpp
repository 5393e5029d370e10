// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/Bytes.h"

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/Utf16.h"
#include "engine/core/EngineError.h"

namespace engine::xlsb {
namespace {

// The count that marks a null nullable string; no code units follow it.
constexpr std::uint32_t kNullString = 0xFFFFFFFF;

}  // namespace

std::uint32_t readU32(std::string_view data, std::size_t at, const char* what) {
    // Read for every cell: the field name is measured only for the error,
    // not on each call.
    const ByteReader reader(data);
    // The second call is reached only when fewer than four bytes remain, so it is the one that
    // throws with `what`.
    return reader.has(at, 4) ? reader.u32At(at) : reader.u32At(at, what);
}

std::string encodeRecord(std::uint32_t type, std::string_view data) {
    std::string out;
    out.reserve(data.size() + 6);
    // A type below 0x80 takes one byte; a larger one takes its low seven bits with the high bit
    // set, then the next seven bits. Type 148 (0x94) becomes 0x94, 0x01.
    if (type < 0x80) {
        out += static_cast<char>(type);
    } else {
        out += static_cast<char>(0x80 | (type & 0x7F));
        out += static_cast<char>((type >> 7) & 0x7F);
    }
    std::size_t size = data.size();
    // The size goes in 7-bit groups, low first, with the high bit set on every byte but the last;
    // the do-while writes one byte even for size 0. A size of 200 becomes 0xC8, 0x01.
    do {
        const auto low = static_cast<unsigned char>(size & 0x7F);
        size >>= 7;
        out += static_cast<char>(size ? (low | 0x80) : low);
    } while (size);
    out.append(data);
    return out;
}

std::string readWideString(std::string_view data, std::size_t& at, const char* what) {
    ByteReader in(data);
    in.seek(at, what);
    const std::uint32_t units = in.u32(what);
    // Comparing against remaining() / 2 avoids the overflow that units * 2 could cause for a huge
    // count.
    if (units > in.remaining() / 2) {
        throw EngineError(ErrorKind::DamagedPart,
                          std::string("a text longer than its record (") + what + ")");
    }
    std::string out = utf16leToUtf8(in.bytes(std::size_t{units} * 2, what));
    // `at` moves only after the whole text is decoded, so a throw leaves it where it was.
    at = in.position();
    return out;
}

std::optional<std::string> readNullableWideString(std::string_view data, std::size_t& at,
                                                  const char* what) {
    // Peeks without moving; readWideString reads the same count again.
    if (readU32(data, at, what) == kNullString) {
        at += 4;
        return std::nullopt;
    }
    return readWideString(data, at, what);
}

}  // namespace engine::xlsb
