// SPDX-License-Identifier: Apache-2.0
// The deletion bookkeeping every saved coordinate goes through.
#include <gtest/gtest.h>

#include "engine/sheet/DeletedLines.h"

using engine::DeletedLines;

TEST(DeletedLines, RepeatedDeletionOfOneRowRemovesTheRowsBelowItInOrder) {
    DeletedLines lines;
    for (int i = 0; i < 30; ++i) {
        lines.remove(lines.toOriginal(11));
    }
    EXPECT_EQ(lines.count(), 30);
    EXPECT_TRUE(lines.isDeleted(11));
    EXPECT_TRUE(lines.isDeleted(40));
    EXPECT_FALSE(lines.isDeleted(41));
    EXPECT_EQ(lines.toCurrent(10), 10);
    EXPECT_EQ(lines.toCurrent(41), 11);
    EXPECT_EQ(lines.toOriginal(11), 41);
}

TEST(DeletedLines, ScatteredDeletionsRenumberAndClipSpans) {
    DeletedLines lines;
    lines.remove(20);
    lines.remove(5);
    lines.remove(6);
    lines.remove(lines.toOriginal(17));  // current 17 is original 19: joins 20
    EXPECT_EQ(lines.count(), 4);
    EXPECT_EQ(lines.toOriginal(4), 4);
    EXPECT_EQ(lines.toOriginal(5), 7);
    EXPECT_EQ(lines.toOriginal(17), 21);
    EXPECT_EQ(lines.toCurrent(21), 17);
    // A span keeps its surviving lines, renumbered.
    EXPECT_EQ(lines.map(3, 21), std::make_pair(std::int64_t{3}, std::int64_t{17}));
    EXPECT_EQ(lines.map(19, 20), std::nullopt);
    EXPECT_EQ(lines.map(5, 7), std::make_pair(std::int64_t{5}, std::int64_t{5}));
    // A single position inside a deleted span lands on the line before it.
    EXPECT_EQ(lines.clamp(6), 4);
    EXPECT_EQ(lines.clamp(22), 18);
    // The line after the last run lengthens it; the runs before keep their numbers.
    lines.remove(21);
    EXPECT_EQ(lines.count(), 5);
    EXPECT_EQ(lines.toOriginal(16), 18);
    EXPECT_EQ(lines.toOriginal(17), 22);
    EXPECT_EQ(lines.toCurrent(22), 17);
    EXPECT_EQ(lines.map(3, 22), std::make_pair(std::int64_t{3}, std::int64_t{17}));
}

// A run deleted in one step is what deleting its first line that often is,
// across earlier scattered deletions it joins, passes or lands between.
TEST(DeletedLines, ARunDeletedAtOnceEqualsItsLinesDeletedOneByOne) {
    for (const std::int64_t start : {1, 4, 5, 9, 12, 20, 30}) {
        for (const std::int64_t count : {1, 2, 3, 7, 15}) {
            DeletedLines once, oneByOne;
            for (DeletedLines* lines : {&once, &oneByOne}) {
                for (const std::int64_t original : {5, 6, 10, 14, 15, 16, 25}) {
                    lines->remove(original);
                }
            }
            once.removeCurrent(start, count);
            for (std::int64_t i = 0; i < count; ++i) {
                oneByOne.remove(oneByOne.toOriginal(start));
            }
            SCOPED_TRACE(testing::Message() << "from " << start << ", " << count);
            ASSERT_EQ(once.count(), oneByOne.count());
            for (std::int64_t n = 1; n <= 60; ++n) {
                EXPECT_EQ(once.isDeleted(n), oneByOne.isDeleted(n)) << n;
                EXPECT_EQ(once.toOriginal(n), oneByOne.toOriginal(n)) << n;
                EXPECT_EQ(once.toCurrent(n), oneByOne.toCurrent(n)) << n;
            }
        }
    }
}
