// SPDX-License-Identifier: Apache-2.0
#include "engine/sheet/NameFormula.h"

#include <vector>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/ByteWriter.h"

namespace engine {
namespace {

constexpr unsigned char kUnion = 0x10;
constexpr unsigned char kMemFunc = 0x09;
constexpr unsigned char kRef3d = 0x1A;
constexpr unsigned char kArea3d = 0x1B;
// The two top bits of a 16-bit stored column; either set marks a relative reference.
constexpr std::uint32_t kRelativeBits = 0xC000;

// Tokens come in three classes (reference, value, array) that share a base.
bool is(unsigned char token, unsigned char base) {
    // Masking with 0x9F drops the two class bits, and at least one of them must be set, so the
    // bare base value itself never matches.
    return (token & 0x9F) == base && (token & 0x60) != 0;
}

// One reference, 0-based as stored.
struct Reference {
    unsigned char token = 0;
    std::uint16_t sheetIndex = 0;
    std::int64_t row1 = 0, row2 = 0, column1 = 0, column2 = 0;
    const NameTarget* target = nullptr;

    // target is left out: it follows from sheetIndex through targetOf.
    bool operator==(const Reference& o) const {
        return token == o.token && sheetIndex == o.sheetIndex && row1 == o.row1 && row2 == o.row2 &&
               column1 == o.column1 && column2 == o.column2;
    }
};

std::size_t tokenSize(unsigned char token, const ReferenceWidths& w) {
    // An area holds token, sheet index, two rows and two 2-byte columns; a cell holds one row and
    // one column. With rowBytes 2 that is 11 and 7 bytes.
    return is(token, kArea3d) ? 1 + 2 + 2 * w.rowBytes + 4 : 1 + 2 + w.rowBytes + 2;
}

// The reference at `at`, or nothing when it is cut short, relative, out of
// the sheet or not on a trimmed sheet.
std::optional<Reference> readReference(std::string_view f, std::size_t at, const ReferenceWidths& w,
                                       const NameTargetOf& targetOf) {
    Reference r;
    r.token = static_cast<unsigned char>(f[at]);
    // The whole token must fit before any field is read.
    if (f.size() - at < tokenSize(r.token, w)) {
        return std::nullopt;
    }
    r.sheetIndex = static_cast<std::uint16_t>(ByteReader(f).fieldAt(at + 1, 2));
    const std::size_t rows = at + 3;
    if (is(r.token, kArea3d)) {
        r.row1 = static_cast<std::int64_t>(ByteReader(f).fieldAt(rows, w.rowBytes));
        r.row2 = static_cast<std::int64_t>(ByteReader(f).fieldAt(rows + w.rowBytes, w.rowBytes));
        r.column1 = static_cast<std::int64_t>(ByteReader(f).fieldAt(rows + 2 * w.rowBytes, 2));
        r.column2 = static_cast<std::int64_t>(ByteReader(f).fieldAt(rows + 2 * w.rowBytes + 2, 2));
    } else {
        r.row1 = r.row2 = static_cast<std::int64_t>(ByteReader(f).fieldAt(rows, w.rowBytes));
        r.column1 = r.column2 =
            static_cast<std::int64_t>(ByteReader(f).fieldAt(rows + w.rowBytes, 2));
    }
    // A relative reference moves with the cell that uses it: no fixed cells to clip.
    if (((r.column1 | r.column2) & kRelativeBits) != 0 || r.row1 > r.row2 ||
        r.column1 > r.column2 || r.row2 >= w.maxRows || r.column2 >= w.maxColumns) {
        return std::nullopt;
    }
    // A reference to a sheet that is not trimmed ends the parse, so the formula stays as stored.
    r.target = targetOf(r.sheetIndex);
    if (!r.target) {
        return std::nullopt;
    }
    return r;
}

void appendReference(std::string& out, const Reference& r, const ReferenceWidths& w) {
    // Fields go out in the order readReference reads them, so a token keeps its size unless its
    // class changed to an area.
    out.push_back(static_cast<char>(r.token));
    appendField(out, r.sheetIndex, 2);
    appendField(out, static_cast<std::uint64_t>(r.row1), w.rowBytes);
    if (is(r.token, kArea3d)) {
        appendField(out, static_cast<std::uint64_t>(r.row2), w.rowBytes);
    }
    appendField(out, static_cast<std::uint64_t>(r.column1), 2);
    if (is(r.token, kArea3d)) {
        appendField(out, static_cast<std::uint64_t>(r.column2), 2);
    }
}

NameArea areaOf(const Reference& r, const ReferenceWidths& w, std::size_t source) {
    NameArea a;
    a.target = r.target;
    // Stored lines are 0-based and areas 1-based: stored row 0, column 2 becomes row 1, column 3.
    a.range = RangeRef{r.row1 + 1, r.column1 + 1, r.row2 + 1, r.column2 + 1};
    // With maxRows 65536, stored rows 0 through 65535 mean the area spans every row.
    a.wholeColumns = r.row1 == 0 && r.row2 == w.maxRows - 1;
    a.wholeRows = r.column1 == 0 && r.column2 == w.maxColumns - 1;
    a.source = source;
    return a;
}

// The stored reference an area came from, carrying the area's cells; a used
// range in place of every reference is an area of the first one's class.
Reference referenceOf(const NameArea& a, const std::vector<Reference>& references, bool usedRange) {
    // a.source is the index in references, because the areas were built with source i.
    Reference r = references[a.source];
    if (usedRange) {
        // The class bits of the first token stay and the base becomes an area, since a used range
        // may span more than one cell.
        r.token = static_cast<unsigned char>(kArea3d | (r.token & 0x60));
    }
    r.row1 = a.range.row1 - 1;
    r.row2 = a.range.row2 - 1;
    r.column1 = a.range.column1 - 1;
    r.column2 = a.range.column2 - 1;
    return r;
}

}  // namespace

std::optional<std::string> clipNameFormula(std::string_view f, const ReferenceWidths& w,
                                           const NameTargetOf& targetOf, bool clipColumns) {
    std::size_t at = 0;
    std::optional<unsigned char> memFunc;
    if (!f.empty() && is(static_cast<unsigned char>(f[0]), kMemFunc)) {
        // A union's wrapper: its length must cover exactly the rest.
        if (f.size() < 3 || ByteReader(f).fieldAt(1, 2) != f.size() - 3) {
            return std::nullopt;
        }
        memFunc = static_cast<unsigned char>(f[0]);
        at = 3;
    }
    std::vector<Reference> references;
    std::vector<std::size_t> positions;
    // depth counts operands on the stack: each reference adds one, each union takes two and leaves
    // one. A union with fewer than two operands falls through to the reference test and fails.
    int depth = 0;
    while (at < f.size()) {
        const auto token = static_cast<unsigned char>(f[at]);
        if (token == kUnion && depth >= 2) {
            --depth;
            ++at;
            continue;
        }
        // Any other token, such as an operator or function, means the formula is not understood.
        if (!is(token, kArea3d) && !is(token, kRef3d)) {
            return std::nullopt;
        }
        const auto r = readReference(f, at, w, targetOf);
        if (!r) {
            return std::nullopt;
        }
        references.push_back(*r);
        positions.push_back(at);
        ++depth;
        at += tokenSize(token, w);
    }
    // Exactly one value must be left: reference, reference, union leaves 1; two references with no
    // union leave 2 and are refused.
    if (depth != 1) {
        return std::nullopt;
    }
    std::vector<NameArea> areas;
    for (std::size_t i = 0; i < references.size(); ++i) {
        areas.push_back(areaOf(references[i], w, i));
    }
    const ClippedAreas clipped = clipNameAreas(areas, clipColumns);
    std::vector<Reference> kept;
    for (const NameArea& a : clipped.areas) {
        kept.push_back(referenceOf(a, references, clipped.usedRange));
    }
    if (clipped.allKept) {
        // Nothing changed, so the caller keeps the stored bytes.
        if (kept == references) {
            return std::nullopt;
        }
        // Same references, same sizes: each is written where it was, so the
        // order of the unions stays as stored.
        std::string out(f);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            std::string token;
            appendReference(token, kept[i], w);
            out.replace(positions[i], token.size(), token);
        }
        return out;
    }
    std::string body;
    // Rebuilt in postfix, with a union after every reference but the first: three kept references
    // give A, B, union, C, union.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        appendReference(body, kept[i], w);
        if (i > 0) {
            body.push_back(static_cast<char>(kUnion));
        }
    }
    if (!memFunc) {
        return body;
    }
    std::string out(1, static_cast<char>(*memFunc));
    // The wrapper's length is recomputed, because the body may have shrunk.
    appendField(out, body.size(), 2);
    return out + body;
}

}  // namespace engine
