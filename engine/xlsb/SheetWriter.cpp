#include "engine/xlsb/SheetWriter.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>

#include "engine/core/DeletedLines.h"
#include "engine/core/Limits.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/RangeList.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {
namespace {

// Containers held back until their end decides what becomes of them.
std::optional<std::uint32_t> containerEnd(std::uint32_t type) {
    switch (type) {
        case rt::BeginColInfos:
            return rt::EndColInfos;
        case rt::BeginMergeCells:
            return rt::EndMergeCells;
        case rt::BeginDVals:
            return rt::EndDVals;
        case rt::BeginCellIgnoreECs:
            return rt::EndCellIgnoreECs;
        case rt::BeginRwBrk:
            return rt::EndRwBrk;
        case rt::BeginColBrk:
            return rt::EndColBrk;
        default:
            return std::nullopt;
    }
}

bool opensBlock(std::uint32_t type) {
    return type == rt::FrtBegin || type == rt::AcBegin;
}

bool closesBlock(std::uint32_t type) {
    return type == rt::FrtEnd || type == rt::AcEnd;
}

// A container held back until its end decides what becomes of it.
struct Frame {
    std::uint32_t beginType = 0, endType = 0;
    std::string begin;      // the container's own record, as read
    std::string beginData;  // its data, to update counts in
    std::string body;
    std::uint32_t kept = 0, manual = 0;
};

class SheetRewriter {
  public:
    SheetRewriter(const ByteSink& out, const DeletedLines& rows, const DeletedLines& columns,
                  const RangeRef& usedRange, const SheetTail* tail)
        : out_(out), rows_(rows), columns_(columns), used_(usedRange), tail_(tail) {}

    void run(RecordReader& in) {
        Record record;
        while (!rest_ && in.next(record)) {
            process(record);
        }
        if (rest_) {
            // Only deleted rows were left: the cell data ends here, and the
            // records from its end on are those the scan kept.
            RecordReader after(tail_->records, in.part());
            while (after.next(record)) {
                process(record);
            }
        }
        flushPendingList();
        if (frame_) {  // a container left open by a damaged part: keep what was read
            out_(frame_->begin);
            out_(frame_->body);
        }
    }

  private:
    void emit(std::string_view bytes) {
        if (frame_) {
            frame_->body.append(bytes);
        } else {
            out_(bytes);
        }
    }

    void keep(std::string_view bytes) {
        if (frame_) {
            ++frame_->kept;
        }
        emit(bytes);
    }

    void flushPendingList() {
        if (!pendingList_.empty()) {
            emit(pendingList_);
            pendingList_.clear();
        }
    }

    void process(const Record& record) {
        // A block left open by a damaged part ends where the sheet's own
        // structure goes on: nothing may swallow the cell data.
        if (record.type == rt::BeginSheetData || record.type == rt::EndSheetData ||
            record.type == rt::EndSheet) {
            skipUntil_.reset();
            if (frame_) {
                Frame open = std::move(*frame_);
                frame_.reset();
                out_(open.begin);
                out_(open.body);
            }
        }
        if (skipUntil_) {
            if (record.type == *skipUntil_) {
                skipUntil_.reset();
            }
            return;
        }
        if (record.type != rt::DVal) {
            flushPendingList();
        }
        if (inData_) {
            data(record);
            return;
        }
        if (opensBlock(record.type) || closesBlock(record.type) || nested_ > 0) {
            // Extension blocks are kept as they are.
            nested_ += opensBlock(record.type)                   ? 1
                       : closesBlock(record.type) && nested_ > 0 ? -1
                                                                 : 0;
            emit(record.raw);
            return;
        }
        if (const auto end = containerEnd(record.type); end && !frame_) {
            frame_.emplace();
            frame_->beginType = record.type;
            frame_->endType = *end;
            frame_->begin = record.raw;
            frame_->beginData = record.data;
            return;
        }
        if (frame_ && record.type == frame_->endType) {
            closeFrame(record);
            return;
        }
        switch (record.type) {
            case rt::BeginSheetData:
                // Only the first one opens the cell data, as when the sheet was read.
                inData_ = !dataSeen_;
                dataSeen_ = true;
                emit(record.raw);
                break;
            case rt::WsDim:
                dimension(record);
                break;
            case rt::Sel:
                selection(record);
                break;
            case rt::BeginWsView:
                sheetView(record);
                break;
            case rt::Pane:
                pane(record);
                break;
            case rt::ColInfo:
                columnInfo(record);
                break;
            case rt::MergeCell:
                mergeCell(record);
                break;
            case rt::DValList:
                pendingList_ = std::string(record.raw);
                break;
            case rt::DVal:
                ranged(record, 4, true);
                break;
            case rt::CellIgnoreEC:
                ranged(record, 4, false);
                break;
            case rt::RangeProtection:
                ranged(record, 2, false);
                break;
            case rt::Brk:
                pageBreak(record);
                break;
            case rt::BeginConditionalFormatting:
                conditionalFormatting(record);
                break;
            case rt::BeginAFilter:
                autoFilter(record);
                break;
            case rt::EndAFilter:
                filter_.reset();
                emit(record.raw);
                break;
            case rt::BeginFilterColumn:
                filterColumn(record);
                break;
            default:
                emit(record.raw);
        }
    }

    // ---- cell data ----

    void data(const Record& record) {
        if (nested_ == 0 && record.type == rt::EndSheetData) {
            inData_ = false;
            dropRow_ = false;
            emit(record.raw);
            return;
        }
        if (opensBlock(record.type) || closesBlock(record.type)) {
            nested_ += opensBlock(record.type) ? 1 : nested_ > 0 ? -1 : 0;
        } else if (nested_ == 0 && record.type == rt::RowHdr) {
            row(record);
            return;
        }
        if (dropRow_) {  // everything up to the next row belongs to the deleted one
            return;
        }
        if (nested_ == 0 && isCell(record.type) && !columns_.empty()) {
            cell(record);
            return;
        }
        emit(record.raw);
    }

    void row(const Record& record) {
        const std::int64_t number = readRowHeader(record.data).row;
        dropRow_ = rows_.isDeleted(number);
        if (dropRow_) {
            rest_ = tail_ && !rows_.map(number, std::max(number, tail_->lastRow));
            return;
        }
        lastOriginalColumn_ = lastWrittenColumn_ = 0;
        const std::int64_t now = rows_.toCurrent(number);
        if (now == number && columns_.empty()) {
            emit(record.raw);
            return;
        }
        std::string data(record.data);
        writeU32(data, 0, static_cast<std::uint32_t>(now - 1));
        // The row's column spans are a loading hint: they must not name
        // deleted columns.
        if (!columns_.empty() && data.size() >= 17) {
            const std::uint32_t count = readU32(data, 13, "column spans");
            if (data.size() == 17 + std::size_t{count} * 8) {
                std::string spans;
                std::uint32_t kept = 0;
                for (std::uint32_t i = 0; i < count; ++i) {
                    const std::uint32_t first = readU32(data, 17 + i * 8, "column span");
                    const std::uint32_t last = readU32(data, 21 + i * 8, "column span");
                    if (first > last || last >= kMaxColumns) {
                        continue;
                    }
                    if (const auto span = columns_.map(first + 1, last + 1)) {
                        appendU32(spans, static_cast<std::uint32_t>(span->first - 1));
                        appendU32(spans, static_cast<std::uint32_t>(span->second - 1));
                        ++kept;
                    }
                }
                data.resize(13);
                appendU32(data, kept);
                data += spans;
            }
        }
        emit(encodeRecord(rt::RowHdr, data));
    }

    void cell(const Record& record) {
        const bool isShort = isShortCell(record.type);
        const std::int64_t original = isShort ? lastOriginalColumn_ + 1 : cellColumn(record.data);
        lastOriginalColumn_ = original;
        if (columns_.isDeleted(original)) {
            return;
        }
        const std::int64_t now = columns_.toCurrent(original);
        const std::int64_t previous = lastWrittenColumn_;
        lastWrittenColumn_ = now;
        if (isShort && now == previous + 1) {
            emit(record.raw);
        } else if (isShort) {
            // Its place no longer follows from the cell before it.
            std::string data;
            appendU32(data, static_cast<std::uint32_t>(now - 1));
            data.append(record.data);
            emit(encodeRecord(fullCellType(record.type), data));
        } else if (now == original) {
            emit(record.raw);
        } else {
            std::string data(record.data);
            writeU32(data, 0, static_cast<std::uint32_t>(now - 1));
            emit(encodeRecord(record.type, data));
        }
    }

    // ---- around the cell data ----

    std::uint32_t clampLine(const DeletedLines& lines, std::uint32_t zeroBased,
                            std::int64_t limit) const {
        if (zeroBased >= limit) {
            return zeroBased;
        }
        return static_cast<std::uint32_t>(std::max<std::int64_t>(1, lines.clamp(zeroBased + 1)) -
                                          1);
    }

    void dimension(const Record& record) {
        if (record.data.size() < 16) {
            emit(record.raw);
            return;
        }
        std::string data(record.data);
        writeRange(data, 0, used_);
        emit(encodeRecord(rt::WsDim, data));
    }

    void selection(const Record& record) {
        const auto list = readRangeList(record.data, 16);
        if (!list) {
            emit(record.raw);
            return;
        }
        std::string data(record.data.substr(0, 16));
        const std::uint32_t row = clampLine(rows_, readU32(data, 4, "active cell"), kMaxRows);
        const std::uint32_t column =
            clampLine(columns_, readU32(data, 8, "active cell"), kMaxColumns);
        writeU32(data, 4, row);
        writeU32(data, 8, column);
        auto kept = clipRanges(list->ranges, rows_, columns_);
        if (kept.size() != list->ranges.size()) {
            writeU32(data, 12, 0);  // the active range's index may now point elsewhere
        }
        if (kept.empty()) {
            kept.push_back(RangeRef{row + 1, column + 1, row + 1, column + 1});
        }
        data += encodeRangeList(kept);
        data.append(record.data.substr(list->end));
        emit(encodeRecord(rt::Sel, data));
    }

    // Where a view starts (0-based): moved with the deletions, no further
    // than the used range's last line, never before the first line after
    // `frozen` lines.
    std::uint32_t viewCorner(const DeletedLines& lines, std::uint32_t zeroBased, std::int64_t limit,
                             std::int64_t usedLast, std::int64_t frozen) const {
        if (zeroBased >= limit) {
            return zeroBased;
        }
        const std::int64_t line =
            std::min<std::int64_t>(clampLine(lines, zeroBased, limit), usedLast - 1);
        return static_cast<std::uint32_t>(std::max<std::int64_t>({line, frozen, 0}));
    }

    void emitIfChanged(const Record& record, const std::string& data) {
        if (data == record.data) {
            emit(record.raw);
        } else {
            emit(encodeRecord(record.type, data));
        }
    }

    // The sheet view's top-left cell stays inside the used range, so the
    // saved sheet does not open on a blank area.
    void sheetView(const Record& record) {
        if (record.data.size() < 14) {
            emit(record.raw);
            return;
        }
        std::string data(record.data);
        writeU32(data, 6,
                 viewCorner(rows_, readU32(data, 6, "sheet view"), kMaxRows, used_.row2, 0));
        writeU32(
            data, 10,
            viewCorner(columns_, readU32(data, 10, "sheet view"), kMaxColumns, used_.column2, 0));
        emitIfChanged(record, data);
    }

    // A frozen pane's split counts columns and rows, and its scrolling part
    // starts right after them: a top-left cell inside the frozen part makes
    // the application show the frozen rows twice. A split in twips (not
    // frozen) puts no bound on the cell.
    void pane(const Record& record) {
        if (record.data.size() < 24) {
            emit(record.raw);
            return;
        }
        std::string data(record.data);
        const bool frozen = data.size() > 28 && (data[28] & 0x01) != 0;
        const std::int64_t columnsFrozen = frozen ? splitCount(data, 0, kMaxColumns) : 0;
        const std::int64_t rowsFrozen = frozen ? splitCount(data, 8, kMaxRows) : 0;
        writeU32(data, 16,
                 viewCorner(rows_, readU32(data, 16, "pane"), kMaxRows, used_.row2, rowsFrozen));
        writeU32(data, 20,
                 viewCorner(columns_, readU32(data, 20, "pane"), kMaxColumns, used_.column2,
                            columnsFrozen));
        emitIfChanged(record, data);
    }

    // A frozen split: a count of lines stored as a double; nothing (0) when
    // it is not a count that fits the sheet.
    static std::int64_t splitCount(std::string_view data, std::size_t at, std::int64_t limit) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
        }
        const double value = std::bit_cast<double>(bits);
        return value >= 0 && value < static_cast<double>(limit) ? static_cast<std::int64_t>(value)
                                                                : 0;
    }

    void columnInfo(const Record& record) {
        const std::uint32_t first = readU32(record.data, 0, "column definition");
        const std::uint32_t last = readU32(record.data, 4, "column definition");
        if (first > last || last >= kMaxColumns) {
            keep(record.raw);
            return;
        }
        const auto span = columns_.map(first + 1, last + 1);
        if (!span) {
            return;
        }
        std::string data(record.data);
        writeU32(data, 0, static_cast<std::uint32_t>(span->first - 1));
        writeU32(data, 4, static_cast<std::uint32_t>(span->second - 1));
        keep(encodeRecord(rt::ColInfo, data));
    }

    void mergeCell(const Record& record) {
        const auto range = tryRange(record.data, 0);
        if (!range) {
            keep(record.raw);
            return;
        }
        const auto clipped = clipRange(*range, rows_, columns_);
        if (!clipped || (clipped->row1 == clipped->row2 && clipped->column1 == clipped->column2)) {
            return;  // a merge of one cell is no merge
        }
        std::string data(record.data);
        writeRange(data, 0, *clipped);
        keep(encodeRecord(rt::MergeCell, data));
    }

    // A record whose ranges follow `at` bytes of its own: it goes when none
    // of them survives.
    void ranged(const Record& record, std::size_t at, bool withList) {
        const auto list = readRangeList(record.data, at);
        if (!list) {
            if (withList) {
                flushPendingList();
            }
            keep(record.raw);
            return;
        }
        const auto kept = clipRanges(list->ranges, rows_, columns_);
        if (kept.empty()) {
            pendingList_.clear();  // a list of values belongs to the validation after it
            return;
        }
        if (withList) {
            flushPendingList();
        }
        std::string data(record.data.substr(0, at));
        data += encodeRangeList(kept);
        data.append(record.data.substr(list->end));
        keep(encodeRecord(record.type, data));
    }

    void pageBreak(const Record& record) {
        if (!frame_ || record.data.size() < 16) {
            keep(record.raw);
            return;
        }
        const DeletedLines& lines = frame_->beginType == rt::BeginRwBrk ? rows_ : columns_;
        // A break after line n stays with line n.
        const std::uint32_t n = readU32(record.data, 0, "page break");
        if (n >= 1 && lines.isDeleted(n)) {
            return;
        }
        if (readU32(record.data, 12, "page break") != 0) {
            ++frame_->manual;
        }
        std::string data(record.data);
        if (n >= 1) {
            writeU32(data, 0, static_cast<std::uint32_t>(lines.toCurrent(n)));
        }
        keep(encodeRecord(rt::Brk, data));
    }

    void closeFrame(const Record& end) {
        Frame frame = std::move(*frame_);
        frame_.reset();
        if (frame.kept == 0) {
            return;  // the container may not be empty
        }
        std::string& data = frame.beginData;
        if (frame.beginType == rt::BeginMergeCells && data.size() >= 4) {
            writeU32(data, 0, frame.kept);
        } else if (frame.beginType == rt::BeginDVals && data.size() >= 18) {
            writeU32(data, 14, frame.kept);
        } else if ((frame.beginType == rt::BeginRwBrk || frame.beginType == rt::BeginColBrk) &&
                   data.size() >= 8) {
            const bool allManual = readU32(data, 0, "breaks") == readU32(data, 4, "breaks");
            writeU32(data, 0, frame.kept);
            writeU32(data, 4, allManual ? frame.kept : frame.manual);
        }
        out_(encodeRecord(frame.beginType, data));
        out_(frame.body);
        out_(end.raw);
    }

    void conditionalFormatting(const Record& record) {
        const auto list = readRangeList(record.data, 8);
        if (!list) {
            emit(record.raw);
            return;
        }
        const auto kept = clipRanges(list->ranges, rows_, columns_);
        if (kept.empty()) {
            skipUntil_ = rt::EndConditionalFormatting;  // its rules go with it
            return;
        }
        std::string data(record.data.substr(0, 8));
        data += encodeRangeList(kept);
        data.append(record.data.substr(list->end));
        emit(encodeRecord(record.type, data));
    }

    void autoFilter(const Record& record) {
        const auto before = tryRange(record.data, 0);
        if (!before) {
            emit(record.raw);
            return;
        }
        const auto after = clipRange(*before, rows_, columns_);
        if (!after) {
            skipUntil_ = rt::EndAFilter;
            return;
        }
        filter_ = Filter{*before, *after};
        std::string data(record.data);
        writeRange(data, 0, *after);
        emit(encodeRecord(rt::BeginAFilter, data));
    }

    // A filter column counts from the filter's first column: one on a
    // deleted column goes, one right of the deletions is renumbered.
    void filterColumn(const Record& record) {
        if (!filter_ || record.data.size() < 4) {
            emit(record.raw);
            return;
        }
        const std::int64_t id = readU32(record.data, 0, "filter column");
        const std::int64_t original = filter_->before.column1 + id;
        if (original > filter_->before.column2 || columns_.isDeleted(original)) {
            skipUntil_ = rt::EndFilterColumn;
            return;
        }
        std::string data(record.data);
        writeU32(data, 0,
                 static_cast<std::uint32_t>(columns_.toCurrent(original) - filter_->after.column1));
        emit(encodeRecord(rt::BeginFilterColumn, data));
    }

    const ByteSink& out_;
    const DeletedLines& rows_;
    const DeletedLines& columns_;
    const RangeRef used_;
    const SheetTail* tail_;
    bool rest_ = false;  // every row left to read is deleted
    bool inData_ = false, dataSeen_ = false, dropRow_ = false;
    int nested_ = 0;  // extension blocks around the current record
    std::int64_t lastOriginalColumn_ = 0, lastWrittenColumn_ = 0;
    std::optional<std::uint32_t> skipUntil_;
    std::optional<Frame> frame_;
    std::string pendingList_;
    struct Filter {
        RangeRef before, after;
    };
    std::optional<Filter> filter_;
};

}  // namespace

void rewriteSheet(RecordReader& in, const ByteSink& out, const DeletedLines& rows,
                  const DeletedLines& columns, const RangeRef& usedRange, const SheetTail* tail) {
    SheetRewriter(out, rows, columns, usedRange, tail).run(in);
}

}  // namespace engine::xlsb
