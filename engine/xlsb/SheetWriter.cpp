// SPDX-License-Identifier: Apache-2.0
#include "engine/xlsb/SheetWriter.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/sheet/DeletedLines.h"
#include "engine/sheet/FilterColumns.h"
#include "engine/xlsb/Bytes.h"
#include "engine/xlsb/CellDataWriter.h"
#include "engine/xlsb/CellRecords.h"
#include "engine/xlsb/CoordinateRecords.h"
#include "engine/xlsb/RecordReader.h"
#include "engine/xlsb/RecordTypes.h"

namespace engine::xlsb {
namespace {

// Containers held back until their end decides what becomes of them.
std::optional<std::uint32_t> containerEnd(std::uint32_t type) {
    // Maps each held-back container's begin type to its end type. The rewriter gathers the body in
    // a Frame until the end arrives, so it can drop an emptied container or rewrite its counts.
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
    // `kept` counts the children written into the body; `manual` counts the kept page breaks that
    // are manual.
    std::uint32_t kept = 0, manual = 0;
};

// Copies a worksheet's records to out_ while applying row and column deletions. Cells go through
// cells_, and the records around them are clipped. Containers are held in frame_ and closed with
// true counts; dropped structures are skipped through their end record with skipUntil_.
class SheetRewriter {
  public:
    SheetRewriter(const ByteSink& out, const DeletedLines& rows, const DeletedLines& columns,
                  const RangeRef& usedRange, const SheetTail* tail)
        : out_(out),
          rows_(rows),
          columns_(columns),
          deletions_{rows, columns},
          used_(usedRange),
          tail_(tail),
          cells_(rows, columns) {}

    // Reads until the part ends or until rest_ says every remaining row is deleted. In that case
    // it reads the scan's tail records instead; they begin with EndSheetData, so the unread rows
    // are never read.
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
        // A DValList still pending at the end is written rather than lost.
        flushPendingList();
        if (frame_) {  // a container left open by a damaged part: keep what was read
            out_(frame_->begin);
            out_(frame_->body);
        }
    }

  private:
    // Everything written while a container is open goes into its body. The body then lands after
    // the container's begin record, which may be rewritten.
    void emit(std::string_view bytes) {
        if (frame_) {
            frame_->body.append(bytes);
        } else {
            out_(bytes);
        }
    }

    // Writes a container's child and counts it, so closeFrame can rewrite the count or drop an
    // empty container.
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
        // While a dropped structure is skipped, every record up to and including its end record is
        // swallowed.
        if (skipUntil_) {
            if (record.type == *skipUntil_) {
                skipUntil_.reset();
            }
            return;
        }
        // A pending DValList waits only for the record right after it. Anything other than a DVal
        // writes it out as it is.
        if (record.type != rt::DVal) {
            flushPendingList();
        }
        if (inData_) {
            data(record);
            return;
        }
        // Block markers and all records inside blocks are copied as read. The depth drops only
        // while it is positive, so a stray end does not make it negative.
        if (opensBlock(record.type) || closesBlock(record.type) || nested_ > 0) {
            // Extension blocks are kept as they are.
            nested_ += opensBlock(record.type)                   ? 1
                       : closesBlock(record.type) && nested_ > 0 ? -1
                                                                 : 0;
            emit(record.raw);
            return;
        }
        // Containers do not nest. A second begin while a frame is open falls to the default branch
        // and goes into the body.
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
                // The dimension is written from the used range, whatever it held.
                emitAs(record, writeDimension(record.data, used_));
                break;
            case rt::Sel:
                emitAs(record, clipSelection(record.data, deletions_));
                break;
            case rt::BeginWsView:
                emitAs(record, clipSheetView(record.data, deletions_, used_));
                break;
            case rt::Pane:
                emitAs(record, clipPane(record.data, deletions_, used_));
                break;
            case rt::ColInfo:
                keepAs(record, clipColumnInfo(record.data, columns_));
                break;
            case rt::MergeCell:
                keepAs(record, clipMergeCell(record.data, deletions_));
                break;
            case rt::DValList:
                // The list is held, not written, so the validation after it can decide whether it
                // stays.
                pendingList_ = std::string(record.raw);
                break;
            case rt::DVal:
                validation(record);
                break;
            case rt::CellIgnoreEC:
                keepAs(record, clipRangeList(record.data, 4, deletions_));
                break;
            case rt::RangeProtection:
                keepAs(record, clipRangeList(record.data, 2, deletions_));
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
                // Clearing the filter lets filter columns after its end pass unchanged.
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
        // Only an EndSheetData outside any block ends the cell data.
        if (nested_ == 0 && record.type == rt::EndSheetData) {
            inData_ = false;
            cells_.endOfData();
            emit(record.raw);
            return;
        }
        // Block markers adjust the depth and then fall through to the deleted-row check, so they
        // are dropped with a deleted row too.
        if (opensBlock(record.type) || closesBlock(record.type)) {
            nested_ += opensBlock(record.type) ? 1 : nested_ > 0 ? -1 : 0;
        } else if (nested_ == 0 && record.type == rt::RowHdr) {
            row(record);
            return;
        }
        if (cells_.inDeletedRow()) {  // everything up to the next row belongs to it
            return;
        }
        // When columns_ is empty, cells pass as read. Otherwise cells_ rewrites each cell, or
        // drops it when it returns nothing.
        if (nested_ == 0 && isCell(record.type) && !columns_.empty()) {
            if (const auto cell = cells_.cell(record)) {
                emit(*cell);
            }
            return;
        }
        emit(record.raw);
    }

    void row(const Record& record) {
        // A row that cells_ returns is written. For any other row, rest_ is set only when there is
        // a tail and rows_.map yields nothing for the span from this row to the scan's last row
        // record.
        if (const auto row = cells_.row(record)) {
            emit(*row);
            return;
        }
        const std::int64_t number = cells_.lastRow();
        rest_ = tail_ && !rows_.map(number, std::max(number, tail_->lastRow));
    }

    // ---- around the cell data ----

    // A record passed on with new data, byte for byte when nothing changed.
    void emitAs(const Record& record, const std::string& data) {
        // Unchanged data keeps the original bytes, header included, instead of encoding the record
        // again.
        if (data == record.data) {
            emit(record.raw);
        } else {
            emit(encodeRecord(record.type, data));
        }
    }

    // A container's child, which goes when there is no data for it.
    void keepAs(const Record& record, const std::optional<std::string>& data) {
        // No data means the child goes, and it is not counted.
        if (!data) {
            return;
        }
        if (frame_) {
            ++frame_->kept;
        }
        emitAs(record, *data);
    }

    // A validation goes with the list of values before it.
    void validation(const Record& record) {
        // A validation whose ranges are all clipped away takes its pending list with it. Otherwise
        // the list is written first and the validation is kept as a child.
        const auto data = clipRangeList(record.data, 4, deletions_);
        if (!data) {
            pendingList_.clear();
            return;
        }
        flushPendingList();
        keepAs(record, data);
    }

    // Outside a container, a break passes as read. Inside one, it is clipped against rows_ in a
    // row-break container and against columns_ otherwise. It counts as manual only when it is kept
    // and manual.
    void pageBreak(const Record& record) {
        if (!frame_) {
            keep(record.raw);
            return;
        }
        const DeletedLines& lines = frame_->beginType == rt::BeginRwBrk ? rows_ : columns_;
        const auto data = clipPageBreak(record.data, lines);
        if (data && isManualBreak(record.data)) {
            ++frame_->manual;
        }
        keepAs(record, data);
    }

    void closeFrame(const Record& end) {
        Frame frame = std::move(*frame_);
        frame_.reset();
        // Dropping here discards the begin record, the body and the end record together.
        if (frame.kept == 0) {
            return;  // the container may not be empty
        }
        std::string& data = frame.beginData;
        // Counts are rewritten only when the data is long enough to hold them. Shorter begin data
        // is encoded again unchanged.
        if (frame.beginType == rt::BeginMergeCells && data.size() >= 4) {
            putU32(data, 0, frame.kept);
        } else if (frame.beginType == rt::BeginDVals && data.size() >= 18) {
            putU32(data, 14, frame.kept);
        } else if ((frame.beginType == rt::BeginRwBrk || frame.beginType == rt::BeginColBrk) &&
                   data.size() >= 8) {
            // If the old counts were equal, every break was manual, so the manual count becomes
            // the kept count; otherwise it becomes the kept manual breaks. For example, 5 of 5
            // manual with 3 kept gives 3 and 3.
            const bool allManual = readU32(data, 0, "breaks") == readU32(data, 4, "breaks");
            putU32(data, 0, frame.kept);
            putU32(data, 4, allManual ? frame.kept : frame.manual);
        }
        // The frame is closed, so these go straight to out_; an enclosing body would not exist,
        // since containers do not nest.
        out_(encodeRecord(frame.beginType, data));
        out_(frame.body);
        out_(end.raw);
    }

    void conditionalFormatting(const Record& record) {
        const auto data = clipRangeList(record.data, 8, deletions_);
        if (!data) {
            // The range list begins at byte 8 of the data. When all of it is clipped away, the
            // block is skipped through EndConditionalFormatting.
            skipUntil_ = rt::EndConditionalFormatting;  // its rules go with it
            return;
        }
        emitAs(record, *data);
    }

    void autoFilter(const Record& record) {
        const auto before = tryRange(record.data, 0);
        // Data without a readable range passes as read.
        if (!before) {
            emit(record.raw);
            return;
        }
        filter_ = AutoFilterClip::of(*before, deletions_);
        if (!filter_) {
            // A filter whose range is deleted is skipped through EndAFilter, along with its
            // columns.
            skipUntil_ = rt::EndAFilter;
            return;
        }
        std::string data(record.data);
        writeRange(data, 0, filter_->range());
        emitAs(record, data);
    }

    void filterColumn(const Record& record) {
        // A column is renumbered only while a filter is open and its data holds the column word.
        if (!filter_ || record.data.size() < 4) {
            emit(record.raw);
            return;
        }
        const auto now = filter_->column(readU32(record.data, 0, "filter column"));
        if (!now) {
            // A column that maps to nothing is skipped through EndFilterColumn; a mapped one gets
            // its new number.
            skipUntil_ = rt::EndFilterColumn;
            return;
        }
        std::string data(record.data);
        putU32(data, 0, static_cast<std::uint32_t>(*now));
        emitAs(record, data);
    }

    const ByteSink& out_;
    const DeletedLines& rows_;
    const DeletedLines& columns_;
    const SheetDeletions deletions_;
    const RangeRef used_;
    const SheetTail* tail_;
    CellDataWriter cells_;
    bool rest_ = false;  // every row left to read is deleted
    bool inData_ = false, dataSeen_ = false;
    int nested_ = 0;  // extension blocks around the current record
    // The end type to skip through; empty while nothing is being skipped.
    std::optional<std::uint32_t> skipUntil_;
    std::optional<Frame> frame_;
    // A DValList waiting for the record after it; empty when none is waiting.
    std::string pendingList_;
    std::optional<AutoFilterClip> filter_;
};

}  // namespace

void rewriteSheet(RecordReader& in, const ByteSink& out, const DeletedLines& rows,
                  const DeletedLines& columns, const RangeRef& usedRange, const SheetTail* tail) {
    // With a null tail, rest_ is never set and every row of the part is read.
    SheetRewriter(out, rows, columns, usedRange, tail).run(in);
}

}  // namespace engine::xlsb
