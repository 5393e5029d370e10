// SPDX-License-Identifier: Apache-2.0
#include "engine/ooxml/SheetReferences.h"

#include <charconv>

#include "engine/core/EngineError.h"
#include "engine/ooxml/PhoneticFonts.h"

namespace engine::ooxml {
namespace {

// The attribute naming a cell format on this element, if it is one that may.
std::string_view formatAttribute(std::string_view local) {
    // A cell and a row name their format in s and a column in style. An empty result means no
    // attribute on that element names a format.
    if (local == "c" || local == "row") {
        return "s";
    }
    if (local == "col") {
        return "style";
    }
    return {};
}

// The whole text must parse as an unsigned number. from_chars takes no sign or spaces, so "12"
// gives 12, while "12a", " 3" and "" all fail.
bool number(std::string_view text, std::size_t& n) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Shared-string cells' values, gathered across the tokens a buffer refill may
// split them into.
class StringCells {
  public:
    // Called for each token; true while the token belongs to a value being gathered.
    bool take(const opc::Token& token, opc::TagScanner& scanner) {
        // t="s" marks the cell's value as a shared-string index. Clearing the flag at the cell's
        // end keeps a later v in another kind of cell from being gathered.
        if (token.kind == opc::Token::Start && token.local == "c") {
            sharedCell_ = scanner.attribute("t") == "s";
        } else if (token.kind == opc::Token::End && token.local == "c") {
            sharedCell_ = false;
        } else if (sharedCell_ && token.kind == opc::Token::Start && token.local == "v") {
            inValue_ = true;
            value_.clear();
            odd_ = false;
            return false;
        }
        if (!inValue_) {
            return false;
        }
        // One value may arrive as several text tokens when the buffer refills; they are joined
        // here.
        if (token.kind == opc::Token::Text) {
            value_ += token.raw;
        } else if (token.kind == opc::Token::End && token.local == "v") {
            inValue_ = false;
            done_ = true;
            return false;
        } else {
            // Markup is kept in the text but marks the value as odd, so it is never read as a
            // number.
            odd_ = true;  // markup inside the value: a CDATA section, a comment
            value_ += token.raw;
        }
        // True tells the writer the token is held in value_ and must not be written by itself.
        return true;
    }
    // After the value's end tag: its number, when it is one.
    bool finished(std::size_t& n) {
        if (!done_) {
            return false;
        }
        done_ = false;
        // A value counts as valid only when it holds no markup and is wholly a non-negative
        // number.
        valid_ = !odd_ && number(value_, n);
        return true;
    }
    bool valid() const { return valid_; }
    const std::string& text() const { return value_; }

  private:
    bool sharedCell_ = false, inValue_ = false, done_ = false, odd_ = false, valid_ = false;
    std::string value_;
};

}  // namespace

// Marks in `into` each format and shared string the sheet uses, and counts shared-string cells.
// Only the first problem of each kind is recorded as a message.
void readSheetReferences(opc::TagScanner::Source source, const std::string& partName,
                         SheetReferences& into) {
    opc::TagScanner scanner(std::move(source));
    opc::Token token;
    StringCells strings;
    try {
        while (scanner.next(token)) {
            // The return value does not matter here, since reading writes nothing.
            strings.take(token, scanner);
            std::size_t n = 0;
            if (strings.finished(n)) {
                ++into.stringReferences;
                // An index past the string table, or a value that is not a number, is still
                // counted in stringReferences and leaves the first message.
                if (strings.valid() && n < into.strings.size()) {
                    into.strings[n] = true;
                } else if (into.stringsNotUnderstood.empty()) {
                    into.stringsNotUnderstood = "a cell in " + partName +
                                                " names shared string \"" + strings.text() +
                                                "\", which the workbook does not hold";
                }
            }
            // Only start and empty tags carry attributes.
            if (token.kind != opc::Token::Start && token.kind != opc::Token::Empty) {
                continue;
            }
            notePhoneticFont(token, scanner, into.fontsNamedByText);
            const std::string_view name = formatAttribute(token.local);
            // An s or style attribute on an element that does not name its format by that
            // attribute is flagged, because it may still point at a format by number. Examples are
            // s on a col, style on a c, or either one on any other element.
            for (const opc::Attribute& a : scanner.attributes()) {
                if (a.name == "s" || a.name == "style") {
                    if (a.name != name) {
                        if (into.formatsNotUnderstood.empty()) {
                            into.formatsNotUnderstood = std::string(token.name) + " in " +
                                                        partName + " carries a style by number";
                        }
                    } else if (number(a.value, n) && n < into.formats.size()) {
                        into.formats[n] = true;
                    } else if (into.formatsNotUnderstood.empty()) {
                        into.formatsNotUnderstood = "a cell, row or column in " + partName +
                                                    " names cell format \"" + std::string(a.value) +
                                                    "\", which the workbook does not hold";
                    }
                }
            }
        }
    } catch (const EngineError& e) {
        throw EngineError(e, "the worksheet cannot be read: ", partName);
    }
}

// Every token is written raw, except in two cases. A shared-string value is replaced by its mapped
// number, and a c, row or col tag has its format attribute rewritten.
void writeRenumberedSheet(opc::TagScanner::Source source, const std::string& partName,
                          const std::vector<std::int64_t>* formatMap,
                          const std::vector<std::int64_t>* stringMap,
                          const std::function<void(std::string_view)>& write) {
    opc::TagScanner scanner(std::move(source));
    opc::Token token;
    StringCells strings;
    try {
        while (scanner.next(token)) {
            const bool gathering = strings.take(token, scanner);
            std::size_t n = 0;
            // finished() turns true on the v end token. Because take() returned false for it, the
            // value is written first and the end tag falls through to be written after it.
            if (strings.finished(n)) {
                // The scan found every value valid, or this map is not used.
                write(stringMap ? std::to_string((*stringMap)[n]) : strings.text());
            }
            // Gathered tokens were already taken into the value written above.
            if (gathering) {
                continue;
            }
            // With no format map, name stays empty, so no attribute is looked up and every tag is
            // written raw.
            const std::string_view name =
                formatMap && (token.kind == opc::Token::Start || token.kind == opc::Token::Empty)
                    ? formatAttribute(token.local)
                    : std::string_view();
            bool found = false;
            const std::string_view value =
                name.empty() ? std::string_view() : scanner.attribute(name, &found);
            // For example, c s="7" with formatMap[7] == 2 is written as s="2". A tag whose
            // attribute is missing or not a number is copied as it is.
            if (found && number(value, n)) {
                write(opc::withAttribute(token.raw, name, name, std::to_string((*formatMap)[n])));
            } else {
                write(token.raw);
            }
        }
    } catch (const EngineError& e) {
        throw EngineError(e, "the worksheet cannot be written again: ", partName);
    }
}

}  // namespace engine::ooxml
