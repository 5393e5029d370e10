// SPDX-License-Identifier: Apache-2.0
// Text from files shown in messages: nothing that drives a terminal or
// reorders what is shown, and never longer than asked, whatever the bytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/PrintableText.h"

using engine::printableText;

TEST(PrintableText, ControlsAndDirectionOverridesAreWrittenOut) {
    EXPECT_EQ(printableText("a\x1b]0;x\x07z"), "a\\x1B]0;x\\x07z");
    EXPECT_EQ(printableText("\xC2\x9B"), "\\u009B");  // C1 control sequence introducer
    EXPECT_EQ(printableText("ab\xE2\x80\xAEgnp.exe"),
              "ab\\u202Egnp.exe");  // right-to-left override
    EXPECT_EQ(printableText("Übersicht 2024 – 売上"), "Übersicht 2024 – 売上");
}

TEST(PrintableText, LongTextKeepsItsEndsWithinTheLimit) {
    const std::string name = "start" + std::string(100000, 'x') + "end";
    const std::string shown = printableText(name, 64);
    EXPECT_LE(shown.size(), 64u);
    EXPECT_EQ(shown.substr(0, 5), "start");
    EXPECT_EQ(shown.substr(shown.size() - 3), "end");
    EXPECT_NE(shown.find(" ... "), std::string::npos);

    // Cut around characters, never through one.
    const std::string wide = printableText(std::string(3000, 'a') + std::string(1000, '\xE5'), 64);
    EXPECT_LE(wide.size(), 64u);
    std::string kanji;
    for (int i = 0; i < 1000; ++i) {
        kanji += "売";
    }
    const std::string cut = printableText(kanji, 64);
    EXPECT_LE(cut.size(), 64u);
    EXPECT_EQ(cut.find(" ... ") % 3, 0u);
    EXPECT_EQ((cut.size() - cut.find(" ... ") - 5) % 3, 0u);
}

// Bytes that are not UTF-8 (a long run of continuation bytes) once made the
// cut walk back through the whole run, and a huge name came out whole.
TEST(PrintableText, BytesThatAreNotUtf8AreCutWithinTheLimitToo) {
    const std::string junk = "\xFF\xFF" + std::string(1 << 20, '\x98') + "\x98\x00";
    const std::string shown = printableText(junk, 64);
    EXPECT_LE(shown.size(), 64u + 4);
}
