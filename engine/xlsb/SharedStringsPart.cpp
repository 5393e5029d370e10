// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/SharedStringsPart.h"

#include <algorithm>
#include <limits>

#include "engine/core/EngineError.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {

// Walks every record once and keeps offsets into bytes_, so that encode can splice the original
// bytes around the counts and the entries.
SharedStringsPart::SharedStringsPart(std::string bytes, const std::string& partName)
    : bytes_(std::move(bytes)) {
    RecordReader reader(std::string_view(bytes_), partName);
    Record record;
    // Only the first BeginSst opens the table. A second one falls to the last branch and is noted.
    bool head = false;
    // Keeps only the first reason found.
    auto note = [&](std::string why) {
        if (notUnderstood_.empty()) {
            notUnderstood_ = std::move(why);
        }
    };
    while (reader.next(record)) {
        const std::size_t begin = std::size_t(record.offset);
        const std::size_t end = begin + record.raw.size();
        if (record.type == rt::BeginSst && !head) {
            head = true;
            // The counts begin where the record's data begins: its end less its data length.
            headData_ = end - record.data.size();
            // Entries must start right after the head. Each adjacent SstItem moves entriesEnd_ on,
            // so an entry after any other record is noted instead of taken.
            headEnd_ = entriesBegin_ = entriesEnd_ = end;
            // Fewer than 8 bytes leaves no room for both the reference count and the entry count.
            if (record.data.size() < 8) {
                note("the shared strings part's counts are missing");
            }
        } else if (record.type == rt::SstItem && head && entriesEnd_ == begin) {
            entries_.push_back(record.data);
            records_.push_back(record.raw);
            entriesEnd_ = end;
        } else if (record.type != rt::EndSst) {
            note("the shared strings part holds record " + std::to_string(record.type) +
                 " beside its entries");
        }
    }
    if (!head) {
        throw EngineError(ErrorKind::DamagedPart, "the shared strings part has no table", partName);
    }
}

bool SharedStringsPart::namesFonts() const {
    // An entry's first byte flags its rich text runs (bit 0) and phonetic
    // text (bit 1), both of which carry font numbers.
    return std::any_of(entries_.begin(), entries_.end(), [](std::string_view entry) {
        return !entry.empty() && (static_cast<unsigned char>(entry[0]) & 0x03);
    });
}

std::string SharedStringsPart::encode(const StringPlan& plan, std::uint64_t references) const {
    // The total is a signed 32-bit number; no sheet holds that many cells.
    const std::uint64_t most = std::numeric_limits<std::int32_t>::max();
    std::string out;
    out.reserve(bytes_.size());
    // Copies up to the head's end, then overwrites the two counts in the copy. References above
    // the int32 maximum are clamped: for example, 3,000,000,000 becomes 2,147,483,647.
    out.append(bytes_, 0, headEnd_);
    putU32(out, headData_, static_cast<std::uint32_t>(std::min(references, most)));
    putU32(out, headData_ + 4, static_cast<std::uint32_t>(plan.kept.size()));
    // Copies the bytes between head and entries, none since the constructor sets both offsets
    // equal. Then come the kept records in plan order, then everything after the last entry.
    out.append(bytes_, headEnd_, entriesBegin_ - headEnd_);
    for (std::size_t old : plan.kept) {
        out += records_[old];
    }
    out.append(bytes_, entriesEnd_, std::string::npos);
    return out;
}

}  // namespace engine::xlsb
