// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/EngineError.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/RecordReader.h"

using engine::EngineError;
using engine::ErrorKind;
using engine::xlsb::encodeRecord;
using engine::xlsb::Record;
using engine::xlsb::RecordReader;

namespace {

ErrorKind kindOf(const std::string& bytes) {
    RecordReader reader(bytes, "xl/worksheets/sheet1.bin");
    Record record;
    try {
        while (reader.next(record)) {
        }
    } catch (const EngineError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return ErrorKind::NotAWorkbook;
}

}  // namespace

// Types past 127 take two bytes and sizes past 127 two to four; the reader
// must give back each record whole, also when its source hands out bytes a
// few at a time and records straddle the reads.
TEST(XlsbRecordReader, ReadsEveryHeaderFormFromMemoryAndFromAStream) {
    const std::string big(300000, 'x');
    const std::string part = encodeRecord(0, "abc") + encodeRecord(148, std::string(16, '\1')) +
                             encodeRecord(1045, "") + encodeRecord(8, big) +
                             encodeRecord(16383, "z");
    for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
        std::size_t at = 0;
        RecordReader stream(
            [&](char* buffer, std::size_t n) {
                const std::size_t got = std::min({n, chunk, part.size() - at});
                std::copy_n(part.data() + at, got, buffer);
                at += got;
                return got;
            },
            "part");
        RecordReader memory(part, "part");
        RecordReader& reader = chunk == 0 ? memory : stream;
        Record record;
        std::vector<std::pair<std::uint32_t, std::size_t>> seen;
        std::uint64_t expectedOffset = 0;
        while (reader.next(record)) {
            EXPECT_EQ(record.offset, expectedOffset);
            expectedOffset += record.raw.size();
            seen.emplace_back(record.type, record.data.size());
            if (record.type == 8) {
                EXPECT_EQ(record.data, big);
            }
        }
        const std::vector<std::pair<std::uint32_t, std::size_t>> expected{
            {0, 3}, {148, 16}, {1045, 0}, {8, big.size()}, {16383, 1}};
        EXPECT_EQ(seen, expected) << "chunk " << chunk;
        EXPECT_EQ(expectedOffset, part.size());
    }
}

TEST(XlsbRecordReader, RefusesRecordsCutShortOrPastTheirPartOrTooLarge) {
    const std::string good = encodeRecord(0, "abcd");
    EXPECT_EQ(kindOf(good.substr(0, good.size() - 1)), ErrorKind::DamagedPart);
    EXPECT_EQ(kindOf(good + "\x81"), ErrorKind::DamagedPart);      // a two-byte type cut off
    EXPECT_EQ(kindOf(good + "\x05\x80"), ErrorKind::DamagedPart);  // a size cut off
    // A size claiming far more than the part holds fails on the part's end,
    // not on an allocation of that size.
    EXPECT_EQ(kindOf(std::string("\x05\xff\xff\x7f", 4) + "xyz"), ErrorKind::DamagedPart);
    EXPECT_EQ(kindOf(std::string("\x05\xff\xff\xff\x7f", 5)), ErrorKind::LimitExceeded);

    const std::string part = good + good.substr(0, 3);
    RecordReader reader(part, "xl/worksheets/sheet2.bin");
    Record record;
    ASSERT_TRUE(reader.next(record));
    try {
        reader.next(record);
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.where(), "xl/worksheets/sheet2.bin");
        EXPECT_EQ(e.offset(), good.size());
    }
}
