// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/StylesPart.h"

#include <algorithm>

#include "engine/bytes/ByteReader.h"
#include "engine/bytes/ByteWriter.h"
#include "engine/core/EngineError.h"
#include "engine/deep/Splices.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {
namespace {

// A cell format: its named style, number format, font, fill and border as
// 16-bit numbers, then its alignment and protection.
constexpr std::size_t kXfParent = 0, kXfFont = 4, kXfFill = 6, kXfBorder = 8, kXfSize = 16;
// A named style's own format holds this value in its parent field; decode notes any other value
// found in the named styles' table.
constexpr std::uint32_t kNoParent = 0xFFFF;

// Tables whose entries refer only to named styles' formats, number formats
// or differential formats, which the step keeps as they are: their records
// pass unread.
std::uint32_t keptTableEnd(std::uint32_t type) {
    // Returns the record that closes a kept table, or 0 for any other type. read uses a nonzero
    // result both to recognise the table's opening record and as the record it skips to, so
    // nothing in between is checked.
    switch (type) {
        case rt::BeginFmts:
            return rt::EndFmts;
        case rt::BeginStyles:
            return rt::EndStyles;
        case rt::BeginDxfs:
            return rt::EndDxfs;
        case rt::BeginTableStyles:
            return rt::EndTableStyles;
        case rt::BeginColorPalette:
            return rt::EndColorPalette;
        default:
            return 0;
    }
}

// The extension records that declare only the default slicer and timeline
// styles by name; anything else in an extension could refer to formats.
bool understoodExtension(std::uint32_t type) {
    // Inside an extension, read notes every record whose type is not listed here. Adding a type
    // therefore lets that record pass without the part being marked as not understood.
    switch (type) {
        case rt::FrtBegin:
        case rt::FrtEnd:
        case rt::BeginStyleSheetExt14:
        case rt::EndStyleSheetExt14:
        case rt::BeginSlicerStyles:
        case rt::EndSlicerStyles:
        case rt::BeginTimelineStylesheetExt15:
        case rt::EndTimelineStylesheetExt15:
        case rt::BeginTimelineStyles:
        case rt::EndTimelineStyles:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The part stays whole in bytes_ because each Item is an offset into it and encode splices into
// it. An EngineError from read is thrown again with the part named in its reason.
StylesPart::StylesPart(std::string bytes, const std::string& partName) : bytes_(std::move(bytes)) {
    try {
        read(partName);
    } catch (const EngineError& e) {
        throw EngineError(e, "the styles part cannot be read: ", partName);
    }
}

// Only the first reason is kept, so notUnderstood reports the first thing met in record order.
void StylesPart::note(std::string why) {
    if (notUnderstood_.empty()) {
        notUnderstood_ = std::move(why);
    }
}

// The part is walked once. The branches test alternate-content markers first, then a kept table,
// then an extension, then an open renumbered table, and the first match decides. So an FrtBegin
// inside a kept table is skipped rather than counted as an extension.
void StylesPart::read(const std::string& partName) {
    struct Kind {
        std::uint32_t begin, end, item;
        Table* table;
    };
    // Both format tables share the Xf entry type and are told apart only by the record that opened
    // them. kinds[4] is the cell formats, which the alternate-content check compares against.
    const Kind kinds[] = {{rt::BeginFonts, rt::EndFonts, rt::Font, &fonts_},
                          {rt::BeginFills, rt::EndFills, rt::Fill, &fills_},
                          {rt::BeginBorders, rt::EndBorders, rt::Border, &borders_},
                          {rt::BeginCellStyleXfs, rt::EndCellStyleXfs, rt::Xf, &namedStyleFormats_},
                          {rt::BeginCellXfs, rt::EndCellXfs, rt::Xf, &cellFormats_}};
    RecordReader reader(std::string_view(bytes_), partName);
    Record record;
    const Kind* open = nullptr;  // the renumbered table being read
    std::uint32_t keptEnd = 0;   // the end of the kept table being read
    // Nesting depths, clamped at zero so a stray end record cannot make them negative.
    int alternate = 0, extension = 0;
    while (reader.next(record)) {
        const std::size_t begin = std::size_t(record.offset);
        // begin is where the record starts in bytes_, data is where its payload starts, and end is
        // one past it. For example, a record at 100 with 6 raw bytes and 4 data bytes gives {100,
        // 102, 106}.
        const Item item{begin, begin + record.raw.size() - record.data.size(),
                        begin + record.raw.size()};
        const std::string what = "record " + std::to_string(record.type);
        if (record.type == rt::AcBegin || record.type == rt::AcEnd) {
            alternate = std::max(0, alternate + (record.type == rt::AcBegin ? 1 : -1));
            // The cell formats are written again as one run of entries.
            if ((!open && !keptEnd) || open == &kinds[4]) {
                // Alternate content outside every table, or inside the cell formats, is noted.
                // Inside a kept table or another renumbered table it passes.
                note("the styles part holds alternate content where formats are numbered");
            }
        } else if (keptEnd) {
            // Each record up to the kept table's end passes unread; the end record itself clears
            // keptEnd.
            keptEnd = record.type == keptEnd ? 0 : keptEnd;
        } else if (extension > 0 || record.type == rt::FrtBegin) {
            extension = std::max(0, extension + (record.type == rt::FrtBegin ? 1
                                                 : record.type == rt::FrtEnd ? -1
                                                                             : 0));
            // A listed type outside any table passes. An unlisted type, or any extension record
            // while a renumbered table is open, is noted.
            if (!understoodExtension(record.type) || open) {
                note("the styles part holds an extension (" + what +
                     ") that may refer to cell formats");
            }
        } else if (open && alternate > 0) {
            // Inside a table this step renumbers, only the fonts' note is known.
            if (record.type != rt::KnownFonts) {
                note("a table of the styles part holds alternate content (" + what + ")");
            }
        } else if (open) {
            // Entries are recorded in file order; that order is what numbers them.
            if (record.type == open->item) {
                open->table->items.push_back(item);
            } else if (record.type == open->end) {
                open = nullptr;
            } else {
                // Any other record inside a renumbered table would sit in the run of entries that
                // encode replaces as a whole.
                note("a table of the styles part holds " + what + " beside its entries");
            }
        } else if (keptTableEnd(record.type)) {
            // Records of the kept table are skipped from the next one on.
            keptEnd = keptTableEnd(record.type);
        } else if (record.type == rt::BeginStyleSheet || record.type == rt::EndStyleSheet) {
            // The part's frame.
        } else {
            const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                           [&](const Kind& k) { return k.begin == record.type; });
            if (kind == std::end(kinds)) {
                // The record is noted and left in place; encode only splices table heads and
                // entries.
                note("the styles part holds " + what + ", which may refer to cell formats");
                continue;
            }
            if (kind->table->found) {
                throw EngineError(ErrorKind::DamagedPart, "a table appears twice (" + what + ")",
                                  partName, record.offset);
            }
            kind->table->found = true;
            // The head's first 4 data bytes hold the count, which encode overwrites.
            kind->table->head = item;
            if (record.data.size() < 4) {
                note("a table of the styles part has no count");
            }
            open = kind;
        }
    }
    // A table still open when the records run out has no end record, so the part counts as
    // damaged.
    if (open || keptEnd) {
        throw EngineError(ErrorKind::DamagedPart, "the styles part ends inside a table", partName);
    }
    // The sizes come from the entries actually read, not from the counts in the table heads.
    tables_.fonts = std::int64_t(fonts_.items.size());
    tables_.fills = std::int64_t(fills_.items.size());
    tables_.borders = std::int64_t(borders_.items.size());
    decode(cellFormats_, false, tables_.cellFormats);
    decode(namedStyleFormats_, true, tables_.namedStyleFormats);
    if (!cellFormats_.found) {
        note("the styles part has no cell formats");
    }
}

void StylesPart::decode(const Table& table, bool named, std::vector<CellFormat>& into) {
    for (const Item& item : table.items) {
        // kXfSize is 16 bytes. At the first shorter entry the step notes it and stops, so into
        // keeps only the entries before it.
        if (item.end - item.data < kXfSize) {
            note("a cell format record is shorter than a cell format");
            return;
        }
        CellFormat f;
        f.font = ByteReader(bytes_).u16At(item.data + kXfFont);
        f.fill = ByteReader(bytes_).u16At(item.data + kXfFill);
        f.border = ByteReader(bytes_).u16At(item.data + kXfBorder);
        const std::uint16_t parent = ByteReader(bytes_).u16At(item.data + kXfParent);
        // A named style's own format has no parent; its number stays in its
        // bytes, which are kept whole.
        f.namedStyle = named ? kNoReference : std::int64_t{parent};
        if (named && parent != kNoParent) {
            note("a named style's format names a parent");
        }
        // rest is the data minus the parent, font, fill and border fields: 2 bytes between parent
        // and font, plus everything from byte 10 on. A 16-byte entry gives 2 + 6 = 8 bytes.
        f.rest = bytes_.substr(item.data + kXfParent + 2, kXfFont - kXfParent - 2) +
                 bytes_.substr(item.data + kXfBorder + 2, item.end - item.data - kXfBorder - 2);
        into.push_back(std::move(f));
    }
}

// Each edit names a range of the original bytes, and applySplices applies them all at once, so the
// offsets taken in read stay valid.
std::string StylesPart::encode(const FormatPlan& plan) const {
    std::vector<Splice> edits;
    // Copies a table's head and writes the new 32-bit count at the start of its data, so the
    // record keeps its size.
    auto counted = [&](const Table& t, std::size_t count) {
        std::string head = bytes_.substr(t.head.begin, t.head.end - t.head.begin);
        putU32(head, t.head.data - t.head.begin, static_cast<std::uint32_t>(count));
        edits.push_back({t.head.begin, t.head.end, std::move(head)});
    };
    // A table that was never found is left alone. Otherwise removeDropped adds edits for entries
    // the map sends to kNoReference, and its result becomes the table's count.
    auto filter = [&](const Table& t, const std::vector<std::int64_t>& map) {
        if (!t.found) {
            return;
        }
        const std::size_t kept = removeDropped(t.items, map, kNoReference, edits);
        counted(t, kept);
    };
    filter(fonts_, plan.fontMap);
    filter(fills_, plan.fillMap);
    filter(borders_, plan.borderMap);
    // The old numbers from decode index the maps; the new ones are written at the same places in a
    // copy of the record.
    auto renumbered = [&](const Item& item, const CellFormat& f) {
        std::string out = bytes_.substr(item.begin, item.end - item.begin);
        const std::size_t data = item.data - item.begin;
        putU16(out, data + kXfFont, plan.fontMap[std::size_t(f.font)]);
        putU16(out, data + kXfFill, plan.fillMap[std::size_t(f.fill)]);
        putU16(out, data + kXfBorder, plan.borderMap[std::size_t(f.border)]);
        return out;
    };
    // Named styles' formats keep their places; only their font, fill and border numbers change.
    for (std::size_t i = 0; i < namedStyleFormats_.items.size(); ++i) {
        const Item& item = namedStyleFormats_.items[i];
        edits.push_back({item.begin, item.end, renumbered(item, tables_.namedStyleFormats[i])});
    }
    // The kept cell formats in their new order replace the table's entries,
    // which nothing else stands between.
    const Table& t = cellFormats_;
    std::string formats;
    // keptCellFormats lists old indices in their new order; for example, {2, 0} writes entry 2
    // first and then entry 0.
    for (std::size_t old : plan.keptCellFormats) {
        formats += renumbered(t.items[old], tables_.cellFormats[old]);
    }
    counted(t, plan.keptCellFormats.size());
    // With no entries there is no run to replace; only the head's count is rewritten.
    if (!t.items.empty()) {
        edits.push_back({t.items.front().begin, t.items.back().end, std::move(formats)});
    }
    return applySplices(bytes_, std::move(edits));
}

}  // namespace engine::xlsb
