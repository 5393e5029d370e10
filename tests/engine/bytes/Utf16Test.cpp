// SPDX-License-Identifier: Apache-2.0
// UTF-16 from files becomes valid UTF-8 whatever the units: pairs join,
// anything unpaired shows as U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "engine/bytes/Utf16.h"

using engine::utf16leToUtf8;
using engine::utf16ToUtf8;

namespace {

// Each case pairs raw bytes, read as 16-bit little-endian units, with the UTF-8 both converters
// must give. An odd byte count leaves half a unit at the end, and the cases expect that half unit
// to come out as U+FFFD.
struct Case {
    const char* name;
    std::string bytes;  // little-endian units
    std::string utf8;
};

// Worked example for "surrogate pair": the bytes 3D D8 00 DE are the units 0xD83D and 0xDE00. They
// join as ((0xD83D-0xD800)<<10) + (0xDE00-0xDC00) + 0x10000 = 0xF400 + 0x200 + 0x10000 = U+1F600.
const Case kCases[] = {
    {"empty", "", ""},
    {"ascii", std::string("W\0b\0", 4), "Wb"},
    {"two and three bytes", std::string("\xC9\0\xE5\x65", 4), "\u00c9\u65e5"},
    {"surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), "\U0001F600"},
    {"lone high at the end", std::string("a\0\x3D\xD8", 4), "a\uFFFD"},
    {"lone high before text", std::string("\x3D\xD8x\0", 4), "\uFFFDx"},
    {"lone low", std::string("\x00\xDEx\0", 4), "\uFFFDx"},
    {"low before high", std::string("\x00\xDE\x3D\xD8", 4), "\uFFFD\uFFFD"},
    {"two highs then a low", std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6), "\uFFFD\U0001F600"},
    {"odd byte count", std::string("a\0b", 3), "a\uFFFD"},
    {"one byte", std::string("a", 1), "\uFFFD"},
    {"highest scalar", std::string("\xFF\xDB\xFF\xDF", 4), "\U0010FFFF"},
    {"nul is kept", std::string("\0\0", 2), std::string("\0", 1)},
    // The edges of each surrogate range and of the ranges around them.
    {"last unit before the surrogates", std::string("\xFF\xD7", 2), "\xED\x9F\xBF"},
    {"first high with first low", std::string("\x00\xD8\x00\xDC", 4), "\U00010000"},
    {"first high with last low", std::string("\x00\xD8\xFF\xDF", 4), "\U000103FF"},
    {"last high with first low", std::string("\xFF\xDB\x00\xDC", 4), "\U0010FC00"},
    {"first high alone", std::string("\x00\xD8", 2), "\uFFFD"},
    {"last high alone", std::string("\xFF\xDB", 2), "\uFFFD"},
    {"first low alone", std::string("\x00\xDC", 2), "\uFFFD"},
    {"last low alone", std::string("\xFF\xDF", 2), "\uFFFD"},
    {"last low before a high", std::string("\xFF\xDF\x00\xD8\x00\xDC", 6), "\uFFFD\U00010000"},
    {"last high before the first private use", std::string("\xFF\xDB\x00\xE0", 4),
     "\uFFFD\xEE\x80\x80"},
    {"unit before the surrogates then a low", std::string("\xFF\xD7\x00\xDC", 4),
     "\xED\x9F\xBF\uFFFD"},
    {"first private use", std::string("\x00\xE0", 2), "\xEE\x80\x80"},
    {"last unit", std::string("\xFF\xFF", 2), "\xEF\xBF\xBF"},
    {"one and two byte edges", std::string("\x7F\0\x80\0\xFF\x07\x00\x08", 8),
     "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
};

}  // namespace

TEST(Utf16, DecodesEveryCaseToValidUtf8) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16leToUtf8(c.bytes), c.utf8);
        // Only cases with an even byte count go through the char16_t form, because a u16string
        // cannot hold half a unit.
        if (c.bytes.size() % 2 == 0) {
            std::u16string units;
            for (std::size_t i = 0; i < c.bytes.size(); i += 2) {
                // The low byte comes first. Each byte is cast to unsigned char before the shift
                // and OR, so a byte such as 0xD8 is not sign-extended into the unit's high bits.
                units += static_cast<char16_t>(static_cast<unsigned char>(c.bytes[i]) |
                                               static_cast<unsigned char>(c.bytes[i + 1]) << 8);
            }
            // The unit form must give exactly the same UTF-8 as the byte form for the same data.
            EXPECT_EQ(utf16ToUtf8(units), c.utf8);
        }
    }
}
