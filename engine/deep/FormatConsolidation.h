// SPDX-License-Identifier: Apache-2.0
// Which cell formats a workbook keeps: those a cell, row or column uses,
// each kind once. Spreadsheet applications copy formats along with cells
// and never delete them, so a workbook can carry tens of thousands that no
// cell shows and that make every reader slower. Fonts, fills and borders
// that nothing kept refers to go with them. Named styles, number formats
// and differential formats stay: users see them in their lists.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine {

inline constexpr std::int64_t kNoReference = -1;
// Text names fonts by numbers this code does not follow: every font keeps
// its place.
inline constexpr std::int64_t kEveryFont = std::numeric_limits<std::int64_t>::max();

// One cell format (or named style's format) as the codec decoded it: the
// tables it refers to (kNoReference when it names none) and every other
// byte of it, which decides with the references whether two are the same.
struct CellFormat {
    std::int64_t font = kNoReference, fill = kNoReference, border = kNoReference;
    std::int64_t namedStyle = kNoReference;
    std::string rest;
};

struct FormatTables {
    std::vector<CellFormat> cellFormats;
    std::vector<CellFormat> namedStyleFormats;  // kept whole; their references keep tables
    std::int64_t fonts = 0, fills = 0, borders = 0;
    // Text names the fonts below this number by number (a phonetic
    // setting, runs of rich text in a binary workbook): they keep their
    // places, so each such number goes on naming the same font.
    std::int64_t fontsNamedByText = 0;
};

struct FormatPlan {
    std::string refused;  // why the workbook is left as it is; empty when planned
    // Old cell format -> new; kNoReference for one removed (no cell uses it).
    std::vector<std::int64_t> cellFormatMap;
    std::vector<std::size_t> keptCellFormats;               // old numbers, in the new order
    std::vector<std::int64_t> fontMap, fillMap, borderMap;  // old -> new or kNoReference
    std::int64_t unused = 0, duplicates = 0;
    std::int64_t fontsRemoved = 0, fillsRemoved = 0, bordersRemoved = 0;

    bool changes() const {
        return unused + duplicates + fontsRemoved + fillsRemoved + bordersRemoved > 0;
    }
};

// `used[i]`: some cell, row or column refers to cell format i. Format 0
// (the default every unformatted cell shows), font 0, fills 0 and 1 (which
// applications expect at those places) and border 0 always stay where they
// are. A reference past its table refuses the plan.
FormatPlan planFormats(const FormatTables& tables, const std::vector<bool>& used);

// A format's styles part as its codec decoded it, and encodes it again.
class StylesCodec {
  public:
    virtual ~StylesCodec() = default;
    // Why the part holds something consolidation does not understand (a
    // place that may refer to formats by number); empty when it does not.
    virtual const std::string& notUnderstood() const = 0;
    virtual const FormatTables& tables() const = 0;
    // The part with the plan applied: tables filtered and renumbered,
    // counts made true.
    virtual std::string encode(const FormatPlan& plan) const = 0;
};

}  // namespace engine
