// SPDX-License-Identifier: Apache-2.0
// Reading a source ahead on a second thread: the reader sees the source's
// bytes in order whatever the sizes on either side, a failure after the
// bytes before it, and leaving early neither hangs nor leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/bytes/ReadAhead.h"

using engine::ReadAhead;

namespace {

std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return text;
}

// Hands out `text` in pieces of varying sizes, then throws `failure` when
// one is given instead of ending.
ReadAhead::Source sourceOf(const std::string& text, const char* failure = nullptr) {
    auto at = std::make_shared<std::size_t>(0);
    auto turn = std::make_shared<std::size_t>(0);
    return [&text, at, turn, failure](char* buffer, std::size_t n) -> std::size_t {
        const std::size_t want = std::min(n, std::size_t{1} + (++*turn * 104729) % 300000);
        const std::size_t got = std::min(want, text.size() - *at);
        if (got == 0 && failure) {
            throw std::runtime_error(failure);
        }
        std::copy_n(text.data() + *at, got, buffer);
        *at += got;
        return got;
    };
}

// Every piece lent, in order, until the end.
std::string readAll(ReadAhead& ahead) {
    std::string out;
    for (ReadAhead::Piece piece = ahead.next(); piece.size > 0; piece = ahead.next()) {
        out.append(piece.data, piece.size);
    }
    return out;
}

}  // namespace

TEST(ReadAhead, GivesTheSourcesBytesInOrderWhateverTheSizes) {
    // Longer than the ring, so pieces are handed back and filled again.
    const std::string text = pattern(3'000'017);
    ReadAhead ahead(sourceOf(text));
    EXPECT_EQ(readAll(ahead), text);
    EXPECT_EQ(ahead.next().size, 0u) << "the end stays the end";
    const std::string empty;
    ReadAhead none(sourceOf(empty));
    EXPECT_EQ(readAll(none), "");
}

TEST(ReadAhead, LendsEachPieceInPlaceWithRoomBeforeIt) {
    const std::string text = pattern(2'000'003);
    ReadAhead ahead(sourceOf(text));
    std::string out;
    for (ReadAhead::Piece piece = ahead.next(); piece.size > 0; piece = ahead.next()) {
        // The room is the reader's to write: it must reach neither this
        // piece's bytes nor another piece's.
        ASSERT_GE(piece.room, 256u);
        std::fill_n(piece.data - piece.room, piece.room, '#');
        out.append(piece.data, piece.size);
    }
    EXPECT_EQ(out, text);
}

TEST(ReadAhead, HandsOutTheBytesBeforeAFailureThenTheFailure) {
    const std::string text = pattern(1'000'003);
    ReadAhead ahead(sourceOf(text, "damaged"));
    std::string out;
    try {
        for (ReadAhead::Piece piece = ahead.next(); piece.size > 0; piece = ahead.next()) {
            out.append(piece.data, piece.size);
        }
        ADD_FAILURE() << "the failure was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "damaged");
    }
    EXPECT_EQ(out, text);
}

TEST(ReadAhead, StopsWhenTheReaderLeavesEarly) {
    // A source without end: only stopping the thread ends the test.
    ReadAhead ahead([](char* buffer, std::size_t n) {
        std::fill_n(buffer, n, 'x');
        return n;
    });
    EXPECT_GT(ahead.next().size, 0u);
}
