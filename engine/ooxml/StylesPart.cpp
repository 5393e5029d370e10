// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/StylesPart.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "engine/core/EngineError.h"
#include "engine/deep/Splices.h"
#include "engine/opc/TagScanner.h"

namespace engine::ooxml {
namespace {

// Extensions of the styles part that declare only the default slicer and
// timeline styles by name; anything else in an extension could refer to
// formats by their numbers.
const std::set<std::string_view> kUnderstoodExtensionElements = {"extLst", "ext", "slicerStyles",
                                                                 "timelineStyles"};

// An absent attribute gives kNoReference. A present value that is not wholly a non-negative number
// sets bad, which the caller records as not understood; the number returned is then not a
// reference.
std::int64_t reference(std::string_view value, bool found, bool& bad) {
    if (!found) {
        return kNoReference;
    }
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < 0) {
        bad = true;
    }
    return n;
}

// Sets the table's count attribute to how many items it holds after encoding.
std::string countedTag(std::string_view tag, std::size_t count) {
    return opc::withAttribute(tag, "count", "count", std::to_string(count));
}

// A format's start tag with its references set from the maps.
std::string renumbered(std::string_view tag, const CellFormat& f, const FormatPlan& plan) {
    std::string out(tag);
    // Only references the format actually has are rewritten, each through its table's map indexed
    // by the old number. For example, fontId="4" with fontMap[4] == 1 becomes fontId="1".
    auto set = [&](const char* name, std::int64_t old, const std::vector<std::int64_t>& map) {
        if (old != kNoReference) {
            out = opc::withAttribute(out, name, name, std::to_string(map[std::size_t(old)]));
        }
    };
    set("fontId", f.font, plan.fontMap);
    set("fillId", f.fill, plan.fillMap);
    set("borderId", f.border, plan.borderMap);
    return out;
}

}  // namespace

// Errors from read are thrown again with the part's name.
StylesPart::StylesPart(std::string text, const std::string& partName) : text_(std::move(text)) {
    try {
        read(partName);
    } catch (const EngineError& e) {
        throw EngineError(e, "the styles part cannot be read: ", partName);
    }
}

// In one pass, records the start tag of each of the five tables and, for each item, where it
// begins, where its start tag ends and where it ends. After that, decodes the cell formats and the
// named styles' formats.
void StylesPart::read(const std::string& partName) {
    opc::TagScanner scanner{std::string_view(text_)};
    opc::Token token;
    // The stack holds the local names of open elements; its size plus one is the depth of the
    // token being read.
    std::vector<std::string_view> open;
    Table* table = nullptr;
    std::size_t itemBegin = 0, itemTagEnd = 0;
    auto tableNamed = [&](std::string_view local) -> Table* {
        if (local == "fonts")
            return &fonts_;
        if (local == "fills")
            return &fills_;
        if (local == "borders")
            return &borders_;
        if (local == "cellStyleXfs")
            return &namedStyleFormats_;
        if (local == "cellXfs")
            return &cellFormats_;
        return nullptr;
    };
    while (scanner.next(token)) {
        const std::size_t at = std::size_t(token.offset);
        const std::size_t after = at + token.raw.size();
        if (token.kind == opc::Token::Start || token.kind == opc::Token::Empty) {
            const std::size_t depth = open.size() + 1;
            // Any element inside an extLst, and the extLst itself, must be in the understood set.
            // Otherwise the first one met is noted.
            if (std::find(open.begin(), open.end(), "extLst") != open.end() ||
                token.local == "extLst") {
                if (!kUnderstoodExtensionElements.count(token.local) && notUnderstood_.empty()) {
                    notUnderstood_ = "the styles part holds an extension (" +
                                     std::string(token.name) + ") that may refer to cell formats";
                }
            }
            // Tables are only recognised as children of the root. A second copy of any table
            // throws, since encode edits each one by its single set of offsets.
            if (depth == 2 && tableNamed(token.local)) {
                table = tableNamed(token.local);
                if (table->found) {
                    throw EngineError(ErrorKind::DamagedPart,
                                      "the table " + std::string(token.local) + " appears twice",
                                      partName, token.offset);
                }
                *table = Table{true, at, after, {}};
            }
            // Children of a table are its items. An empty item is stored at once with its end at
            // its tag's end, while a started item waits for its end tag.
            if (depth == 3 && table) {
                itemBegin = at;
                itemTagEnd = after;
                if (token.kind == opc::Token::Empty) {
                    table->items.push_back({at, after, after});
                }
            }
            if (token.kind == opc::Token::Start) {
                open.push_back(token.local);
            } else if (depth == 2) {
                table = nullptr;
            }
        } else if (token.kind == opc::Token::End) {
            if (open.empty()) {
                throw EngineError(ErrorKind::DamagedPart, "an end tag without its start", partName,
                                  token.offset);
            }
            open.pop_back();
            // After the pop, a size of 2 means an item just closed, and a size of 1 means a table
            // closed. Elements nested deeper inside an item close at larger sizes and add nothing.
            if (open.size() == 2 && table) {
                table->items.push_back({itemBegin, itemTagEnd, after});
            } else if (open.size() == 1) {
                table = nullptr;
            }
        }
    }
    // Fonts, fills and borders are only counted; consolidation needs just their sizes.
    tables_.fonts = std::int64_t(fonts_.items.size());
    tables_.fills = std::int64_t(fills_.items.size());
    tables_.borders = std::int64_t(borders_.items.size());
    auto decode = [&](const Table& t, std::vector<CellFormat>& into) {
        for (const Item& item : t.items) {
            // Each item's start tag is scanned again on its own, so that its attributes can be
            // read.
            opc::TagScanner tag{
                std::string_view(text_).substr(item.begin, item.tagEnd - item.begin)};
            opc::Token start;
            tag.next(start);
            bool bad = false;
            auto read = [&](const char* name) {
                bool found = false;
                const std::string_view value = tag.attribute(name, &found);
                return reference(value, found, bad);
            };
            CellFormat f;
            f.font = read("fontId");
            f.fill = read("fillId");
            f.border = read("borderId");
            f.namedStyle = read("xfId");
            if (bad && notUnderstood_.empty()) {
                notUnderstood_ = "a cell format's reference is not a number";
            }
            // rest is the start tag with the four references removed, followed by the element's
            // content and end tag. For an empty item the content is empty.
            std::string rest(start.raw);
            for (const char* name : {"fontId", "fillId", "borderId", "xfId"}) {
                rest = opc::withoutAttribute(rest, name);
            }
            rest.append(text_, item.tagEnd, item.end - item.tagEnd);
            f.rest = std::move(rest);
            into.push_back(std::move(f));
        }
    };
    decode(cellFormats_, tables_.cellFormats);
    decode(namedStyleFormats_, tables_.namedStyleFormats);
    // With no cellXfs table there is nothing to consolidate, which is noted as not understood.
    if (!cellFormats_.found && notUnderstood_.empty()) {
        notUnderstood_ = "the styles part has no cell formats";
    }
}

// Gathers edits as offsets into the unchanged text_ and applies them all at once, so no edit
// shifts another's offsets.
std::string StylesPart::encode(const FormatPlan& plan) const {
    std::vector<Splice> edits;
    auto filter = [&](const Table& t, const std::vector<std::int64_t>& map) {
        if (!t.found) {
            return;
        }
        // kept is the item count after the table's map is applied, written into the table's count
        // attribute.
        const std::size_t kept = removeDropped(t.items, map, kNoReference, edits);
        const std::string_view tag =
            std::string_view(text_).substr(t.tagBegin, t.tagEnd - t.tagBegin);
        edits.push_back({t.tagBegin, t.tagEnd, countedTag(tag, kept)});
    };
    filter(fonts_, plan.fontMap);
    filter(fills_, plan.fillMap);
    filter(borders_, plan.borderMap);
    // Every named style's format stays in its place; only the references in its start tag are
    // renumbered, and its content is untouched.
    for (std::size_t i = 0; i < namedStyleFormats_.items.size(); ++i) {
        const Item& item = namedStyleFormats_.items[i];
        const std::string_view tag =
            std::string_view(text_).substr(item.begin, item.tagEnd - item.begin);
        edits.push_back(
            {item.begin, item.tagEnd, renumbered(tag, tables_.namedStyleFormats[i], plan)});
    }
    // The kept cell formats in their new order replace the whole table's content.
    const Table& t = cellFormats_;
    std::string formats;
    // keptCellFormats lists old indices in their new order. Each one is rebuilt from its
    // renumbered start tag plus its original content and end tag.
    for (std::size_t old : plan.keptCellFormats) {
        const Item& item = t.items[old];
        const std::string_view tag =
            std::string_view(text_).substr(item.begin, item.tagEnd - item.begin);
        formats += renumbered(tag, tables_.cellFormats[old], plan);
        formats.append(text_, item.tagEnd, item.end - item.tagEnd);
    }
    const std::string_view tag = std::string_view(text_).substr(t.tagBegin, t.tagEnd - t.tagBegin);
    edits.push_back({t.tagBegin, t.tagEnd, countedTag(tag, plan.keptCellFormats.size())});
    // The span from the first item's start to the last item's end is replaced whole, so the
    // whitespace between the old items is not carried over. With no items there is no span, and
    // only the count changes.
    if (!t.items.empty()) {
        edits.push_back({t.items.front().begin, t.items.back().end, std::move(formats)});
    }
    return applySplices(text_, std::move(edits));
}

}  // namespace engine::ooxml
