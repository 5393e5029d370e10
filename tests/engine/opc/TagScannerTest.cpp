// SPDX-License-Identifier: Apache-2.0
// The worksheet scanner reads untrusted bytes in chunks. Whatever the chunks
// (every cut position, tiny pieces, its own 256 KiB buffer, pieces lent by a
// read-ahead and scanned in place), it must see the same tokens, attributes and offsets as over the
// whole text in memory, hand back every byte for verbatim copying, and refuse broken markup the
// same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/bytes/ReadAhead.h"
#include "engine/core/EngineError.h"
#include "engine/opc/TagScanner.h"

namespace engine::opc {
namespace {

// What a scan saw, one line per token, adjacent text merged (a source may
// split text anywhere), or the error it ended with.
struct Scan {
    std::vector<std::string> tokens;
    std::string bytes;  // every raw byte handed back, in order
    std::string error;
    ErrorKind kind = ErrorKind::NotAWorkbook;
};

Scan scan(TagScanner& scanner) {
    Scan s;
    Token t;
    try {
        while (scanner.next(t)) {
            EXPECT_EQ(t.offset, s.bytes.size()) << "offset of " << t.raw;
            s.bytes += t.raw;
            if (t.kind == Token::Text) {
                if (!s.tokens.empty() && s.tokens.back().starts_with("text ")) {
                    s.tokens.back() += t.raw;
                } else {
                    s.tokens.push_back("text " + std::string(t.raw));
                }
                continue;
            }
            static const char* const kKinds[] = {"text", "start", "empty", "end", "other"};
            std::string line = std::string(kKinds[t.kind]) + " " + std::string(t.name) + " (" +
                               std::string(t.local) + ")";
            if (t.kind == Token::Start || t.kind == Token::Empty) {
                for (const auto& a : scanner.attributes()) {
                    line += " " + std::string(a.name) + "=[" + std::string(a.value) + "]";
                }
            }
            s.tokens.push_back(line);
        }
    } catch (const EngineError& e) {
        s.error = e.what();
        s.kind = e.kind();
    }
    return s;
}

Scan scanInMemory(std::string_view text) {
    TagScanner scanner(text);
    return scan(scanner);
}

// Hands the text out in pieces of the given lengths (the last repeated),
// never more than the scanner asks for.
Scan scanInPieces(const std::string& text, std::vector<std::size_t> pieces) {
    std::size_t pos = 0, piece = 0;
    TagScanner scanner([&](char* buffer, std::size_t n) {
        const std::size_t size = pieces[std::min(piece, pieces.size() - 1)];
        ++piece;
        const std::size_t give = std::min({n, size, text.size() - pos});
        std::memcpy(buffer, text.data() + pos, give);
        pos += give;
        return give;
    });
    return scan(scanner);
}

// The same through a read-ahead, whose pieces the scanner reads where they
// lie: every seam between two pieces falls where one of these lengths ends.
Scan scanAhead(const std::string& text, std::vector<std::size_t> pieces) {
    std::size_t pos = 0, piece = 0;
    ReadAhead ahead([&](char* buffer, std::size_t n) {
        const std::size_t give =
            std::min({n, pieces[std::min(piece, pieces.size() - 1)], text.size() - pos});
        ++piece;
        std::memcpy(buffer, text.data() + pos, give);
        pos += give;
        return give;
    });
    TagScanner scanner(ahead);
    return scan(scanner);
}

void expectSameScan(const Scan& got, const Scan& want, const std::string& how) {
    EXPECT_EQ(got.tokens, want.tokens) << how;
    EXPECT_EQ(got.error, want.error) << how;
    EXPECT_EQ(got.kind, want.kind) << how;
}

// Every cut position and small piece sizes give what the whole text gives.
void expectChunkingChangesNothing(const std::string& text) {
    const Scan whole = scanInMemory(text);
    for (std::size_t cut = 1; cut <= text.size(); ++cut) {
        expectSameScan(scanInPieces(text, {cut, text.size()}), whole,
                       "cut at " + std::to_string(cut));
        expectSameScan(scanAhead(text, {cut, text.size()}), whole,
                       "lent, cut at " + std::to_string(cut));
    }
    for (std::size_t size = 1; size <= 7; ++size) {
        expectSameScan(scanInPieces(text, {size}), whole, "pieces of " + std::to_string(size));
        expectSameScan(scanAhead(text, {size}), whole, "lent pieces of " + std::to_string(size));
    }
}

const std::string kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<worksheet xmlns=\"urn:main\" xmlns:r=\"urn:r\"><!-- a comment with <tags> -->"
    "<sheetData><row r=\"1\" spans='1:2'><c r=\"A1\" t=\"s\"><v>0</v></c>"
    "<c r = \"B1\"><f>A1&gt;0</f><is><t xml:space=\"preserve\"> a / b </t></is></c></row>"
    "<row r=\"2\"/><x:ext uri=\"{a>b}\" x:v='it\"s'/></sheetData>"
    "<![CDATA[ <not a tag> ]]><?pi data?></worksheet>";

TEST(TagScanner, SeesTagsAttributesAndTextAndHandsBackEveryByte) {
    const Scan s = scanInMemory(kSheet);
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(s.bytes, kSheet);
    const std::vector<std::string> want = {
        "other  ()",
        "text \n",
        "start worksheet (worksheet) xmlns=[urn:main] xmlns:r=[urn:r]",
        "other  ()",
        "start sheetData (sheetData)",
        "start row (row) r=[1] spans=[1:2]",
        "start c (c) r=[A1] t=[s]",
        "start v (v)",
        "text 0",
        "end v (v)",
        "end c (c)",
        "start c (c) r=[B1]",
        "start f (f)",
        "text A1&gt;0",
        "end f (f)",
        "start is (is)",
        "start t (t) xml:space=[preserve]",
        "text  a / b ",
        "end t (t)",
        "end is (is)",
        "end c (c)",
        "end row (row)",
        "empty row (row) r=[2]",
        "empty x:ext (ext) uri=[{a>b}] x:v=[it\"s]",
        "end sheetData (sheetData)",
        "other  ()",
        "other  ()",
        "end worksheet (worksheet)",
    };
    EXPECT_EQ(s.tokens, want);
    expectChunkingChangesNothing(kSheet);
}

TEST(TagScanner, LooksUpOneAttributeAndEditsTags) {
    TagScanner scanner(std::string_view("<c r=\"A1\" s='3'/>"));
    Token t;
    ASSERT_TRUE(scanner.next(t));
    bool found = false;
    EXPECT_EQ(scanner.attribute("s", &found), "3");
    EXPECT_TRUE(found);
    EXPECT_EQ(scanner.attribute("t", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(withAttribute(t.raw, "r", "r", "B2"), "<c r=\"B2\" s='3'/>");
    EXPECT_EQ(withAttribute("<row>", "r", "r", "5"), "<row r=\"5\">");
    EXPECT_EQ(withAttribute("<c/>", "r", "r", "A1"), "<c r=\"A1\"/>");
    EXPECT_EQ(withoutAttribute("<row r=\"1\" spans=\"1:2\">", "spans"), "<row r=\"1\">");
    EXPECT_EQ(withoutAttribute("<row r=\"1\">", "spans"), "<row r=\"1\">");
}

TEST(TagScanner, RefusesBrokenMarkupWhereverTheChunksEnd) {
    const std::vector<std::pair<std::string, ErrorKind>> broken = {
        {"<a><!DOCTYPE a [<!ENTITY e \"x\">]>", ErrorKind::DamagedPart},
        {"<a><b c=\"1\"", ErrorKind::DamagedPart},  // ends inside a tag
        {"<a><b c=\"1>", ErrorKind::DamagedPart},   // ends inside a value
        {"<a><!-- never closed", ErrorKind::DamagedPart},
        {"<a><!-", ErrorKind::DamagedPart},
        {"<a><![CDATA[ x", ErrorKind::DamagedPart},
        {"<a><?pi", ErrorKind::DamagedPart},
        {"<a <b>", ErrorKind::DamagedPart},  // '<' inside a tag
        {"<a></>", ErrorKind::DamagedPart},  // a tag without a name
        {"<a>< b/>", ErrorKind::DamagedPart},
    };
    for (const auto& [text, kind] : broken) {
        const Scan whole = scanInMemory(text);
        EXPECT_NE(whole.error, "") << text;
        EXPECT_EQ(whole.kind, kind) << text << ": " << whole.error;
        expectChunkingChangesNothing(text);
    }
    // Attributes are parsed when asked for; a malformed one is refused then.
    for (const char* tag : {"<c r=A1/>", "<c =\"1\"/>", "<c r/>"}) {
        TagScanner scanner{std::string_view(tag)};
        Token t;
        ASSERT_TRUE(scanner.next(t)) << tag;
        EXPECT_THROW(scanner.attributes(), EngineError) << tag;
    }
}

TEST(TagScanner, ShortMarkupAtTheVeryEndOfAPartIsComplete) {
    for (const char* tail : {"<!---->", "<!--x-->", "<?a?>", "<a/>", "</a>", "<![CDATA[]]>"}) {
        const std::string text = std::string("<a>") + tail;
        const Scan s = scanInMemory(text);
        EXPECT_EQ(s.error, "") << text;
        EXPECT_EQ(s.bytes, text);
        expectChunkingChangesNothing(text);
    }
}

TEST(TagScanner, TagsAcrossItsOwnBufferAndLongerThanItAreWhole) {
    // Markup placed astride the scanner's 256 KiB chunk, and a tag four
    // times that long, read as a stream gives them out whole.
    const std::size_t chunk = 256 * 1024;
    for (const std::string markup : {"<!---->", "<c r=\"A1\" s=\"2\"/>", "<![CDATA[x]]>"}) {
        for (std::size_t before = chunk - markup.size(); before <= chunk; ++before) {
            const std::string text = "<a>" + std::string(before - 3, 'x') + markup + "</a>";
            expectSameScan(scanInPieces(text, {text.size()}), scanInMemory(text),
                           markup + " at " + std::to_string(before));
        }
    }
    const std::string value(4 * chunk, 'v');
    const std::string text = "<a><b c=\"" + value + "\"/></a>";
    const Scan s = scanInPieces(text, {text.size()});
    EXPECT_EQ(s.error, "");
    ASSERT_EQ(s.tokens.size(), 3u);
    EXPECT_EQ(s.tokens[1], "empty b (b) c=[" + value + "]");
    // Lent in pieces far shorter than the tag, which no room before a piece holds.
    const Scan lent = scanAhead(text, {3000});
    EXPECT_EQ(lent.error, "");
    EXPECT_EQ(lent.tokens, s.tokens);
}

}  // namespace
}  // namespace engine::opc
