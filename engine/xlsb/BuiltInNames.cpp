// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/BuiltInNames.h"

#include <array>
#include <cstdint>

#include "engine/core/EngineError.h"
#include "engine/sheet/ClippedNames.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {
namespace {

// A name is clipped only if kBuiltIn is set and none of the function or macro bits are.
constexpr std::uint32_t kBuiltIn = 0x20;
constexpr std::uint32_t kFunctionOrMacro = 0x02 | 0x04 | 0x08;

// A sheet index of a formula: the supporting book it goes through and its
// sheets (negative for the workbook itself or a missing sheet).
struct SheetRange {
    std::uint32_t book = 0;
    std::int64_t first = 0, last = 0;
};

// Records are fed to this class in file order. Supporting books are counted and ExternSheet
// entries are collected. Names are then resolved through both. A name seen before its ExternSheet
// or SupSelf record finds no target and stays unchanged.
class NameClipper {
  public:
    explicit NameClipper(const std::vector<std::optional<NameTarget>>& sheets) : sheets_(sheets) {}

    // self_ records the index of the first self-referencing book, and later ones are ignored.
    // books_ counts every book so that index matches the book field of ExternSheet entries.
    void supportingBook(bool self) {
        if (self && !self_) {
            self_ = books_;
        }
        ++books_;
    }

    // The data is a u32 count followed by 12-byte entries of book, first sheet and last sheet. If
    // the data is too short or the count too large, the whole record is ignored: 28 bytes allow at
    // most (28 - 4) / 12 = 2 entries. Entries from several records accumulate.
    void externSheet(std::string_view data) {
        if (data.size() < 4) {
            return;
        }
        const std::uint32_t count = readU32(data, 0, "sheet references");
        if (count > (data.size() - 4) / 12) {
            return;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = 4 + 12 * std::size_t{i};
            // The sheet fields are cast to int32, so 0xFFFFFFFF becomes -1, the negative case the
            // SheetRange comment describes.
            references_.push_back(
                SheetRange{readU32(data, at, "sheet reference"),
                           static_cast<std::int32_t>(readU32(data, at + 4, "sheet reference")),
                           static_cast<std::int32_t>(readU32(data, at + 8, "sheet reference"))});
        }
    }

    // The name record's new data, or nothing when it stays.
    std::optional<std::string> name(std::string_view data) const {
        // The data must reach at least 4 bytes past offset 9, where the name string starts.
        if (data.size() < 13) {
            return std::nullopt;
        }
        const std::uint32_t flags = readU32(data, 0, "name");
        if ((flags & kBuiltIn) == 0 || (flags & kFunctionOrMacro) != 0) {
            return std::nullopt;
        }
        std::size_t at = 9;
        // readWideString advances `at` past the name. A malformed string throws, and catching it
        // leaves the record copied unchanged instead of failing the save.
        try {
            if (!isClippedBuiltInName(readWideString(data, at, "name"))) {
                return std::nullopt;
            }
        } catch (const EngineError&) {
            return std::nullopt;
        }
        // The u32 formula size follows the name, and the formula must fit in what remains.
        if (data.size() - at < 4) {
            return std::nullopt;
        }
        const std::uint32_t size = readU32(data, at, "name formula");
        if (size > data.size() - at - 4) {
            return std::nullopt;
        }
        // Sheet indices in the formula are resolved through target. The row and column counts
        // passed here are those of this format's grid.
        const auto clipped =
            clipNameFormula(data.substr(at + 4, size), ReferenceWidths{4, 1048576, 16384},
                            [this](std::uint16_t index) { return target(index); });
        if (!clipped) {
            return std::nullopt;
        }
        // Bytes before the size field are kept, then come the new size and clipped formula, then
        // everything after the old formula. An 11-byte formula clipped to 7 bytes shrinks the
        // record by 4.
        std::string out(data.substr(0, at));
        appendU32(out, static_cast<std::uint32_t>(clipped->size()));
        out += *clipped;
        out.append(data.substr(at + 4 + size));
        return out;
    }

  private:
    // A target is found only for a reference through the self book that names exactly one
    // non-negative sheet that has a target. A 3D range, another book or an unknown index all give
    // nullptr.
    const NameTarget* target(std::uint16_t index) const {
        if (index >= references_.size() || !self_) {
            return nullptr;
        }
        const SheetRange& s = references_[index];
        if (s.book != *self_ || s.first != s.last || s.first < 0 ||
            static_cast<std::uint64_t>(s.first) >= sheets_.size() || !sheets_[s.first]) {
            return nullptr;
        }
        return &*sheets_[s.first];
    }

    // This borrows the caller's vector, which outlives the clipper inside clipBuiltInNames.
    const std::vector<std::optional<NameTarget>>& sheets_;
    std::vector<SheetRange> references_;
    std::optional<std::uint32_t> self_;
    std::uint32_t books_ = 0;
};

}  // namespace

// The part is walked once. Changed name records are re-encoded and every other record is copied
// raw. Nothing is returned when no name changed.
std::optional<std::string> clipBuiltInNames(std::string_view workbookPart,
                                            const std::string& partName,
                                            const std::vector<std::optional<NameTarget>>& sheets) {
    NameClipper clipper(sheets);
    RecordReader reader(workbookPart, partName);
    Record record;
    std::string out;
    bool changed = false;
    while (reader.next(record)) {
        std::optional<std::string> data;
        switch (record.type) {
            // These books count only toward the book numbering.
            case rt::SupBookSrc:
            case rt::SupSame:
            case rt::SupAddin:
                clipper.supportingBook(false);
                break;
            case rt::SupSelf:
                clipper.supportingBook(true);
                break;
            case rt::ExternSheet:
                clipper.externSheet(record.data);
                break;
            case rt::Name:
                data = clipper.name(record.data);
                break;
            default:
                break;
        }
        if (data) {
            out += encodeRecord(record.type, *data);
            changed = true;
        } else {
            out.append(record.raw);
        }
    }
    return changed ? std::optional(std::move(out)) : std::nullopt;
}

}  // namespace engine::xlsb
