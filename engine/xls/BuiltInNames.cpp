// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/BuiltInNames.h"

#include <algorithm>
#include <iterator>

#include "engine/bytes/ByteReader.h"
#include "engine/sheet/NameFormula.h"
#include "engine/xls/Bytes.h"
#include "engine/xls/RecordReader.h"
#include "engine/xls/RecordTypes.h"

namespace engine::xls {
namespace {

// NAME option bits: the built-in flag, and the bits marking a function or macro name, which is
// never clipped.
constexpr std::uint16_t kBuiltIn = 0x0020;
constexpr std::uint16_t kFunctionOrMacro = 0x0002 | 0x0004 | 0x0008;
constexpr std::uint16_t kSelf = 0x0401;  // a SUPBOOK for this workbook's own sheets
// Bytes before the name's text in a NAME record; the text's option byte is at this offset and the
// formula follows the text.
constexpr std::size_t kNameHeader = 14;
// The most data a BIFF8 record holds; a clipped name that would need more is left as read.
constexpr std::size_t kMaxRecordData = 8224;

// Codes of the built-in names that are clipped, stored as the one character of a built-in name's
// text.
constexpr unsigned kExtract = 0x03;
constexpr unsigned kCriteria = 0x05;
constexpr unsigned kPrintArea = 0x06;
constexpr unsigned kFilterDatabase = 0x0D;

// A sheet index of a formula: the SUPBOOK it goes through and its sheets.
struct SheetRange {
    std::uint16_t book = 0, first = 0, last = 0;
};

class NameClipper {
  public:
    // One target per sheet, empty for sheets that stay; the targets point into `edits`, which must
    // outlive the clipper.
    explicit NameClipper(const std::vector<std::optional<SheetEdit>>& edits) {
        for (const auto& edit : edits) {
            targets_.push_back(
                edit ? std::optional(NameTarget{&edit->deletions.rows, &edit->deletions.columns,
                                                edit->usedRange})
                     : std::nullopt);
        }
    }

    // SUPBOOK records are counted in order, continued or not, so an EXTERNSHEET book index finds
    // its book; the first one for this workbook's own sheets is remembered.
    void supBook(std::string_view data) {
        if (data.size() >= 4 && ByteReader(data).u16At(2) == kSelf && !self_) {
            self_ = books_;
        }
        ++books_;
    }

    void externSheet(std::string_view data) {
        const ByteReader fields(data);
        // A count, then 6-byte entries (book, first sheet, last sheet); a record too short for its
        // count adds nothing, and entries from later records are appended after earlier ones.
        if (data.size() < 2 || data.size() < 2 + 6 * std::size_t{fields.u16At(0)}) {
            return;
        }
        for (std::size_t i = 0; i < fields.u16At(0); ++i) {
            const std::size_t at = 2 + 6 * i;
            sheets_.push_back(
                SheetRange{fields.u16At(at), fields.u16At(at + 2), fields.u16At(at + 4)});
        }
    }

    // The NAME record's new data, or nothing when it stays.
    std::optional<std::string> name(std::string_view data) const {
        // Too short for the header and a text: the name stays.
        if (data.size() < kNameHeader + 2) {
            return std::nullopt;
        }
        const ByteReader fields(data);
        const std::uint16_t flags = fields.u16At(0);
        // Byte 3 is the name's length in characters; only a one-character built-in name, its code,
        // is considered.
        const std::size_t chars = static_cast<unsigned char>(data[3]);
        const std::size_t formulaSize = fields.u16At(4);
        if ((flags & kBuiltIn) == 0 || (flags & kFunctionOrMacro) != 0 || chars != 1) {
            return std::nullopt;
        }
        // Bit 0 of the text's option byte marks two-byte characters, so the code then takes two
        // bytes.
        const bool wide = (data[kNameHeader] & 0x01) != 0;
        const std::size_t formula = kNameHeader + 1 + (wide ? 2 : 1);
        if (data.size() < formula || data.size() - formula < formulaSize) {
            return std::nullopt;
        }
        const unsigned code = wide ? fields.u16At(kNameHeader + 1) : fields.u8At(kNameHeader + 1);
        if (code != kPrintArea && code != kFilterDatabase && code != kCriteria &&
            code != kExtract) {
            return std::nullopt;
        }
        // The filter's records on the sheet (AUTOFILTERINFO's column count,
        // an AUTOFILTER per filtered column, a drop-down arrow drawn on each
        // header cell) count the filter's columns, so its columns stay.
        const auto clipped = clipNameFormula(
            data.substr(formula, formulaSize), ReferenceWidths{2, 65536, 256},
            [this](std::uint16_t index) { return target(index); }, code != kFilterDatabase);
        // A formula that cannot be clipped, or a record grown past the limit, leaves the name as
        // read.
        if (!clipped || data.size() - formulaSize + clipped->size() > kMaxRecordData) {
            return std::nullopt;
        }
        // Header and text are copied, the formula size at offset 4 is rewritten, and whatever
        // followed the old formula follows the new one.
        std::string out(data.substr(0, formula));
        putU16(out, 4, static_cast<std::uint32_t>(clipped->size()));
        out += *clipped;
        out.append(data.substr(formula + formulaSize));
        return out;
    }

  private:
    // A reference is clipped only when its EXTERNSHEET entry names this workbook's own SUPBOOK and
    // a single sheet being trimmed; any other entry yields null.
    const NameTarget* target(std::uint16_t index) const {
        if (index >= sheets_.size() || !self_) {
            return nullptr;
        }
        const SheetRange& s = sheets_[index];
        if (s.book != *self_ || s.first != s.last || s.first >= targets_.size() ||
            !targets_[s.first]) {
            return nullptr;
        }
        return &*targets_[s.first];
    }

    std::vector<std::optional<NameTarget>> targets_;  // by sheet, for trimmed sheets
    std::vector<SheetRange> sheets_;
    std::optional<std::size_t> self_;
    std::size_t books_ = 0;
};

// EXTSST holds the stream position of every bucket of shared strings.
void moveStringIndex(std::string& out, std::size_t at, std::size_t size, const GlobalsEdit& edit) {
    // The data starts with a 2-byte field, followed by one 8-byte entry per bucket whose first 4
    // bytes are a stream position; only those positions change.
    for (std::size_t entry = 2; entry + 8 <= size; entry += 8) {
        putU32(out, at + entry,
               static_cast<std::uint32_t>(edit.moved(ByteReader(out).u32At(at + entry))));
    }
}

}  // namespace

// growth is sorted by end position and holds running totals, so a binary search finds the total
// that applies. With growth {(100, -4), (300, +2)}, position 50 stays 50, 250 becomes 246 and 300
// becomes 302.
std::size_t GlobalsEdit::moved(std::size_t original) const {
    // The last record that changed size and ends at or before the position.
    const auto after = std::upper_bound(
        growth.begin(), growth.end(), original,
        [](std::size_t position, const auto& change) { return position < change.first; });
    const std::int64_t grown = after == growth.begin() ? 0 : std::prev(after)->second;
    return static_cast<std::size_t>(static_cast<std::int64_t>(original) + grown);
}

GlobalsEdit writeGlobals(std::string& out, std::string_view globals, BiffVersion version,
                         const std::vector<std::optional<SheetEdit>>& edits) {
    GlobalsEdit edit;
    // With no sheet trimmed, no name can change and the globals are copied whole.
    const bool anyEdit = std::any_of(edits.begin(), edits.end(), [](const auto& e) { return e; });
    // Excel 5 stores sheet references another way; its names stay.
    if (version != BiffVersion::Biff8 || !anyEdit) {
        out.append(globals);
        return edit;
    }
    NameClipper clipper(edits);
    RecordReader reader(globals, 0, {});
    Record r;
    std::int64_t grown = 0;
    std::optional<std::pair<std::size_t, std::size_t>> stringIndex;  // EXTSST data, size
    while (reader.next(r)) {
        // A NAME or EXTERNSHEET record that has CONTINUE records is neither read nor clipped, and
        // is copied as it is.
        const bool continued = r.continued();
        std::optional<std::string> data;
        if (r.type == rt::SupBook) {
            clipper.supBook(r.data);
        } else if (r.type == rt::ExternSheet && !continued) {
            clipper.externSheet(r.data);
        } else if (r.type == rt::Name && !continued) {
            data = clipper.name(r.data);
        } else if (r.type == rt::ExtSst) {
            // The EXTSST data starts 4 bytes past the record header about to be written; the
            // record itself is copied unchanged, so that offset stays valid.
            stringIndex.emplace(out.size() + 4, r.data.size());
        }
        if (!data) {
            out.append(r.raw(globals));
            continue;
        }
        appendU16(out, r.type);
        appendU16(out, static_cast<std::uint32_t>(data->size()));
        out += *data;
        if (data->size() != r.data.size()) {
            grown +=
                static_cast<std::int64_t>(data->size()) - static_cast<std::int64_t>(r.data.size());
            // Each entry holds the changed record's end in the input and the total growth up to
            // there, which moved() searches.
            edit.growth.emplace_back(r.end(), grown);
        }
    }
    // Positions are fixed only after every record is written, once every size change is known.
    if (stringIndex && !edit.growth.empty()) {
        moveStringIndex(out, stringIndex->first, stringIndex->second, edit);
    }
    return edit;
}

}  // namespace engine::xls
