// SPDX-License-Identifier: Apache-2.0
// Every read past the end of the data throws the caller's kind with the
// stream and the offset where the data ends; reads inside it are
// little-endian, whatever the machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/ByteWriter.h"

using engine::ByteReader;
using engine::EngineError;
using engine::ErrorKind;

namespace {

const std::string kBytes("\x01\x02\x03\x04\x05\x06\x07\x08\xF9", 9);

// Reads at an offset have no sequential form; this gives them one.
std::uint64_t advancedPast(ByteReader& r, std::uint64_t value, std::size_t width) {
    r.skip(width);
    return value;
}

struct Read {
    const char* name;
    std::size_t width;
    std::function<std::uint64_t(const ByteReader&, std::size_t)> at;
    std::function<std::uint64_t(ByteReader&)> next;
};

const Read kReads[] = {
    {"u8", 1, [](const ByteReader& r, std::size_t at) { return r.u8At(at); },
     [](ByteReader& r) { return r.u8(); }},
    {"u16", 2, [](const ByteReader& r, std::size_t at) { return r.u16At(at); },
     [](ByteReader& r) { return r.u16(); }},
    {"u32", 4, [](const ByteReader& r, std::size_t at) { return r.u32At(at); },
     [](ByteReader& r) { return r.u32(); }},
    {"u64", 8, [](const ByteReader& r, std::size_t at) { return r.u64At(at); },
     [](ByteReader& r) { return r.u64(); }},
    {"bytes", 3, [](const ByteReader& r, std::size_t at) { return r.bytesAt(at, 3).size(); },
     [](ByteReader& r) { return r.bytes(3).size(); }},
    {"field of 3", 3, [](const ByteReader& r, std::size_t at) { return r.fieldAt(at, 3); },
     [](ByteReader& r) { return advancedPast(r, r.fieldAt(r.position(), 3), 3); }},
    {"u32 big-endian", 4, [](const ByteReader& r, std::size_t at) { return r.u32BigAt(at); },
     [](ByteReader& r) { return advancedPast(r, r.u32BigAt(r.position()), 4); }},
};

// The error a read throws, or nothing when it succeeds.
template <typename Call>
std::optional<EngineError> failureOf(Call call) {
    try {
        call();
    } catch (const EngineError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

TEST(ByteReader, FieldsAreLittleEndian) {
    const ByteReader r(kBytes);
    EXPECT_EQ(r.u8At(8), 0xF9u);
    EXPECT_EQ(r.u16At(7), 0xF908u);
    EXPECT_EQ(r.u32At(1), 0x05040302u);
    EXPECT_EQ(r.u64At(1), 0xF908070605040302u);
    EXPECT_EQ(r.bytesAt(2, 2), "\x03\x04");
    EXPECT_EQ(r.fieldAt(1, 3), 0x040302u);
    EXPECT_EQ(r.fieldAt(1, 8), 0xF908070605040302u);
    EXPECT_EQ(r.u32BigAt(1), 0x02030405u);
}

// What the writer puts, the reader reads back, in both byte orders; a field
// put past the data's end is refused rather than written out of bounds.
TEST(ByteWriter, WritesWhatTheReaderReads) {
    std::string data(6, '\0');
    engine::putU16(data, 0, 0xF908);
    engine::putU32(data, 2, 0x05040302);
    EXPECT_EQ(ByteReader(data).u16At(0), 0xF908u);
    EXPECT_EQ(ByteReader(data).u32At(2), 0x05040302u);
    engine::appendU64(data, 0xF908070605040302u);
    engine::appendField(data, 0x0A0B0C, 3);
    engine::appendU32BigEndian(data, 0x02030405);
    const ByteReader r(data);
    EXPECT_EQ(r.u64At(6), 0xF908070605040302u);
    EXPECT_EQ(r.fieldAt(14, 3), 0x0A0B0Cu);
    EXPECT_EQ(r.u32BigAt(17), 0x02030405u);
    EXPECT_THROW(engine::putU32(data, data.size() - 3, 1), std::out_of_range);
    EXPECT_THROW(engine::putU16(data, data.size() + 1, 1), std::out_of_range);
    EXPECT_EQ(data.size(), 21u);
}

TEST(ByteReader, EveryWidthFailsOneByteShortAndFitsExactly) {
    for (const Read& read : kReads) {
        SCOPED_TRACE(read.name);
        const std::string data = kBytes.substr(0, read.width);
        const ByteReader whole(data, ErrorKind::DamagedPackage, "directory", 1000);
        EXPECT_NO_THROW(read.at(whole, 0));

        const ByteReader cut(std::string_view(data).substr(0, read.width - 1),
                             ErrorKind::DamagedPackage, "directory", 1000);
        const auto failure = failureOf([&] { read.at(cut, 0); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), ErrorKind::DamagedPackage);
        EXPECT_EQ(failure->where(), "directory");
        EXPECT_EQ(failure->offset(), 1000u);

        // In sequence, after one byte: the field now ends one byte past the data.
        const std::string shortByOne = kBytes.substr(0, read.width);
        ByteReader sequence(shortByOne);
        EXPECT_NO_THROW(sequence.u8());
        const auto late = failureOf([&] { read.next(sequence); });
        ASSERT_TRUE(late);
        EXPECT_EQ(late->kind(), ErrorKind::DamagedPart);
        EXPECT_EQ(late->offset(), 1u);
        EXPECT_EQ(sequence.position(), 1u);  // a failed read moves nothing
    }
}

// Offsets near the top of size_t must not wrap around into the data.
TEST(ByteReader, OffsetsFarPastTheEndFailWithoutWrapping) {
    const ByteReader r(kBytes, ErrorKind::DamagedPart, "Workbook", 50);
    constexpr std::size_t far = std::numeric_limits<std::size_t>::max() - 1;
    for (const Read& read : kReads) {
        SCOPED_TRACE(read.name);
        const auto failure = failureOf([&] { read.at(r, far); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->offset(), 50u + kBytes.size());
    }
    EXPECT_THROW(r.bytesAt(2, std::numeric_limits<std::size_t>::max()), EngineError);
    EXPECT_FALSE(r.has(1, std::numeric_limits<std::size_t>::max()));
    EXPECT_TRUE(r.has(kBytes.size(), 0));
}

TEST(ByteReader, SequenceMovesPastEachFieldAndSeeksWithinTheData) {
    ByteReader r(kBytes);
    EXPECT_EQ(r.u16(), 0x0201u);
    EXPECT_EQ(r.u32(), 0x06050403u);
    EXPECT_EQ(r.position(), 6u);
    EXPECT_EQ(r.remaining(), 3u);
    r.skip(2);
    EXPECT_EQ(r.u8(), 0xF9u);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_THROW(r.skip(1), EngineError);
    r.seek(1);
    EXPECT_EQ(r.u8(), 2u);
    EXPECT_NO_THROW(r.seek(kBytes.size()));
    EXPECT_THROW(r.seek(kBytes.size() + 1), EngineError);
}

TEST(ByteReader, TheFieldIsNamedInTheReason) {
    const ByteReader r(std::string_view("\x01", 1), ErrorKind::DamagedPart, "Sheet1", 0);
    const auto failure = failureOf([&] { r.u32At(0, "sheet list (BoundSheet)"); });
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->reason().find("sheet list (BoundSheet)"), std::string::npos);
}
