// SPDX-License-Identifier: Apache-2.0
// CONTINUE records belong to the record before them: the reader hands them
// over together, and a saved sheet keeps or drops them with their record.
#include <gtest/gtest.h>

#include "engine/xls/RecordReader.h"
#include "fuzz/XlsStreamTrim.h"
#include "tests/support/BiffBuilder.h"

using namespace engine::xls;
using namespace tess::test;

TEST(XlsContinue, ARecordAndItsContinueRecordsAreReadAndSavedTogether) {
    const std::string note = record(0x01B6, "text object") + record(0x003C, "first part") +
                             record(0x003C, "second part");
    const std::string far = blank(50, 5, 20) + record(0x003C, "goes with the blank");
    const std::string stream = workbookStream({{"S", number(0, 0) + note + far + number(1, 1)}});

    RecordReader reader(stream, stream.find(note), "Workbook stream");
    Record r;
    ASSERT_TRUE(reader.next(r));
    EXPECT_EQ(r.type, 0x01B6);
    EXPECT_EQ(r.data, "text object");
    EXPECT_EQ(r.raw(stream), note);
    ASSERT_TRUE(reader.next(r));
    EXPECT_EQ(r.type, 0x0201);  // the blank, not a CONTINUE on its own
    EXPECT_EQ(r.raw(stream), far);

    const std::string saved = xlsfuzz::trimStream(stream);
    ASSERT_LT(saved.size(), stream.size());
    EXPECT_NE(saved.find(note + number(1, 1)), std::string::npos);
    EXPECT_EQ(saved.find("goes with the blank"), std::string::npos);
}
