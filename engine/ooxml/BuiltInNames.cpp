// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/BuiltInNames.h"

#include <optional>

#include "engine/bytes/AsciiCase.h"
#include "engine/opc/TagScanner.h"
#include "engine/sheet/ClippedNames.h"
#include "engine/sheet/NameAreas.h"

namespace engine::ooxml {
namespace {

// The five predefined entities; character references leave the name alone
// (empty result), since a name needing them is no plain address list.
std::optional<std::string> unescape(std::string_view text) {
    // Only these five named entities are decoded; anything else after '&', such as "&#39;", leaves
    // the name as written.
    static const std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        bool known = false;
        for (const auto& [entity, ch] : entities) {
            if (text.substr(i, entity.size()) == entity) {
                out += ch;
                i += entity.size();
                known = true;
                break;
            }
        }
        if (!known) {
            return std::nullopt;
        }
    }
    return out;
}

// Quotes stay unescaped because the result is element text, where only &, < and > need escaping.
std::string escape(std::string_view text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// One end of an address: a cell ($A$1), a whole column ($A) or a whole row ($1).
struct End {
    // Row and column are 1-based; a zero means the end names none, so "$A" has row 0 and "$1"
    // column 0.
    std::int64_t row = 0, column = 0;  // 0 when the end names none
    bool rowFixed = false, columnFixed = false;
};

std::optional<End> parseEnd(std::string_view text) {
    End end;
    std::size_t i = 0;
    // A leading '$' fixes the column if letters follow; when none do, it is moved to the row
    // below.
    if (i < text.size() && text[i] == '$') {
        end.columnFixed = true;
        ++i;
    }
    const std::size_t letters = i;
    while (i < text.size() &&
           ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        ++i;
    }
    if (i > letters) {
        // Column 0 from parseColumn means the letters name no valid column, so the end is
        // rejected.
        end.column = parseColumn(text.substr(letters, i - letters));
        if (end.column == 0) {
            return std::nullopt;
        }
        if (i < text.size() && text[i] == '$') {
            end.rowFixed = true;
            ++i;
        }
    } else {
        end.rowFixed = end.columnFixed;  // "$5" fixes the row
        end.columnFixed = false;
    }
    const std::size_t digits = i;
    // At most 8 digits are read, which keeps stoll in range; a ninth digit leaves i short of the
    // end and is rejected.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 8) {
        ++i;
    }
    // Rejects trailing text and an end with neither letters nor digits, such as "" or "$".
    if (i != text.size() || (i == digits && end.column == 0)) {
        return std::nullopt;
    }
    if (i > digits) {
        end.row = std::stoll(std::string(text.substr(digits)));
        // Rows must fall in 1 to 1048576; "A0" and "A2000000" are both rejected.
        if (end.row < 1 || end.row > 1048576) {
            return std::nullopt;
        }
    }
    return end;
}

// Writes the new row and column in the form the original end used: parts it lacked stay absent,
// and its '$' signs are kept.
std::string endName(std::int64_t row, std::int64_t column, const End& as) {
    std::string out;
    if (as.column != 0) {
        out += (as.columnFixed ? "$" : "") + columnName(column);
    }
    if (as.row != 0) {
        out += (as.rowFixed ? "$" : "") + std::to_string(row);
    }
    return out;
}

struct Address {
    std::string sheetText;  // the sheet as written, quotes included
    std::string sheetName;  // the sheet's name
    End first, last;
    // True when the address had no colon, so it is written back as a single cell.
    bool single = false;
};

// "Sheet1!$A$1:$B$2" or "'My sheet'!$A:$C"; empty when it is anything else.
std::optional<Address> parseAddress(std::string_view text) {
    Address a;
    std::size_t bang = 0;
    // In a quoted name, a doubled quote stands for one; "'It''s'!A1" gives sheetName "It's" and
    // sheetText "'It''s'".
    if (!text.empty() && text[0] == '\'') {
        std::size_t i = 1;
        for (;; ++i) {
            if (i >= text.size()) {
                return std::nullopt;
            }
            if (text[i] == '\'') {
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    a.sheetName += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            a.sheetName += text[i];
        }
        bang = i + 1;
        if (bang >= text.size() || text[bang] != '!') {
            return std::nullopt;
        }
    } else {
        bang = text.find('!');
        if (bang == std::string_view::npos || bang == 0) {
            return std::nullopt;
        }
        a.sheetName = std::string(text.substr(0, bang));
        // These characters mean a sheet range or a workbook reference, which are left alone.
        if (a.sheetName.find_first_of(":[]'") != std::string::npos) {
            return std::nullopt;  // a 3-D or external reference
        }
    }
    a.sheetText = std::string(text.substr(0, bang));
    const std::string_view area = text.substr(bang + 1);
    const std::size_t colon = area.find(':');
    const auto first = parseEnd(area.substr(0, colon));
    const auto last = colon == std::string_view::npos ? first : parseEnd(area.substr(colon + 1));
    // Both ends must agree on having a row and a column, so "A1:B" fails; a lone address must be a
    // full cell, so "Sheet1!A" fails.
    if (!first || !last || (first->row == 0) != (last->row == 0) ||
        (first->column == 0) != (last->column == 0) ||
        (colon == std::string_view::npos && (first->row == 0 || first->column == 0))) {
        return std::nullopt;
    }
    a.first = *first;
    a.last = *last;
    a.single = colon == std::string_view::npos;
    return a;
}

// Splits at the commas outside quoted sheet names.
std::vector<std::string_view> splitList(std::string_view text) {
    std::vector<std::string_view> items;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Toggling on each quote handles doubled quotes too, since two toggles cancel;
        // "'a,b'!A1,S!B2" splits into two items.
        if (text[i] == '\'') {
            quoted = !quoted;
        } else if (text[i] == ',' && !quoted) {
            items.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last item is always added, so empty text gives one empty item, which parseAddress then
    // rejects.
    items.push_back(text.substr(start));
    return items;
}

const SheetTrim* sheetNamed(const std::vector<SheetTrim>& sheets, std::string_view name) {
    for (const SheetTrim& s : sheets) {
        // Sheet names compare without regard to ASCII case; the first match wins, and nullptr
        // means the sheet is not one being trimmed.
        if (equalIgnoringAsciiCase(s.name, name)) {
            return &s;
        }
    }
    return nullptr;
}

// One address as an area of its sheet: a missing row makes whole columns,
// a missing column whole rows.
NameArea areaOf(const Address& a, const NameTarget& target, std::size_t source) {
    NameArea area;
    area.target = &target;
    area.source = source;
    area.wholeColumns = a.first.row == 0;
    area.wholeRows = a.first.column == 0;
    // Min and max put the corners in order, so "B5:A1" covers rows 1 to 5 and columns 1 to 2.
    area.range =
        RangeRef{std::min(a.first.row, a.last.row), std::min(a.first.column, a.last.column),
                 std::max(a.first.row, a.last.row), std::max(a.first.column, a.last.column)};
    return area;
}

// An area written in its address's own form (absolute or not, whole lines).
std::string addressText(const Address& a, const NameArea& area) {
    // area.source leads back to the address the area came from, so its sheet spelling and '$'
    // signs return unchanged.
    std::string out = a.sheetText + "!" + endName(area.range.row1, area.range.column1, a.first);
    if (!a.single) {
        out += ":" + endName(area.range.row2, area.range.column2, a.last);
    }
    return out;
}

// The name's new text, or empty to keep it as written.
std::optional<std::string> clipFormula(std::string_view raw, const std::vector<SheetTrim>& sheets) {
    const auto text = unescape(raw);
    if (!text) {
        return std::nullopt;
    }
    std::vector<Address> addresses;
    std::vector<NameArea> areas;
    // One item that fails to parse or names an unknown sheet keeps the whole name as written,
    // never a partly clipped list.
    for (std::string_view item : splitList(*text)) {
        auto address = parseAddress(item);
        const SheetTrim* sheet = address ? sheetNamed(sheets, address->sheetName) : nullptr;
        if (!sheet) {
            return std::nullopt;
        }
        areas.push_back(areaOf(*address, sheet->target, addresses.size()));
        addresses.push_back(std::move(*address));
    }
    const ClippedAreas clipped = clipNameAreas(areas);
    std::string out;
    for (const NameArea& area : clipped.areas) {
        out += out.empty() ? "" : ",";
        // When usedRange is reported, each area is written absolute with full cell corners on the
        // first address's sheet, whatever the original form was.
        if (clipped.usedRange) {
            const RangeRef& u = area.range;
            out += addresses.front().sheetText + "!$" + columnName(u.column1) + "$" +
                   std::to_string(u.row1) + ":$" + columnName(u.column2) + "$" +
                   std::to_string(u.row2);
        } else {
            out += addressText(addresses[area.source], area);
        }
    }
    // Unchanged text returns nothing, so the raw original, with its own escaping, is kept byte for
    // byte.
    return out == *text ? std::nullopt : std::optional<std::string>(escape(out));
}

}  // namespace

std::string clipBuiltInNames(std::string_view workbookXml, const std::vector<SheetTrim>& sheets) {
    opc::TagScanner scanner(workbookXml);
    opc::Token token;
    std::string out;
    bool capturing = false;
    std::string captured;
    // Copies the XML token by token; only text inside a definedName whose name
    // isClippedDefinedName accepts is rewritten.
    while (scanner.next(token)) {
        if (capturing && token.kind == opc::Token::Text) {
            captured.append(token.raw);
            continue;
        }
        // The first non-text token ends the name's text; the text must be written before that
        // token's raw bytes to keep document order.
        if (capturing) {
            capturing = false;
            const auto clipped = clipFormula(captured, sheets);
            out += clipped ? *clipped : captured;
            captured.clear();
        }
        if (token.kind == opc::Token::Start && token.local == "definedName" &&
            isClippedDefinedName(scanner.attribute("name"))) {
            capturing = true;
        }
        out.append(token.raw);
    }
    out += captured;  // a fragment ending inside a name keeps what was read
    return out;
}

}  // namespace engine::ooxml
