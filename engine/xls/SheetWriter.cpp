// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/SheetWriter.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/bytes/ByteReader.h"
#include "engine/core/EngineError.h"
#include "engine/xls/Bytes.h"
#include "engine/xls/CellRecords.h"
#include "engine/xls/RecordReader.h"
#include "engine/xls/RecordTypes.h"

namespace engine::xls {
namespace {

// Size of the row-to-table slot map, one entry per row of a sheet.
constexpr std::size_t kRows = 65536;
constexpr std::uint16_t kFrozen = 0x0008;  // WINDOW2: the panes are frozen

// Rows go in blocks of 32, by row number, as the application writes them:
// each block's DBCELL then fits its record, and the INDEX listing one DBCELL
// per block fits its own for every sheet of 65,536 rows.
constexpr std::uint32_t kRowsPerBlock = 32;

// The longest record data each version reads.
std::size_t maxRecordData(BiffVersion version) {
    return version == BiffVersion::Biff8 ? 8224 : 2080;
}

// INDEX: reserved, first row, row after the last, position of DEFCOLWIDTH,
// then one position per DBCELL. Rows take 32 bits in Excel 97, 16 before.
std::size_t indexHeaderSize(BiffVersion version) {
    return version == BiffVersion::Biff8 ? 16 : 12;
}

// Copies a sheet's substream into out: cell and ROW records are renumbered or dropped and gathered
// per kept row in table_ until a record outside the table flushes them through writeTable; range
// records are clipped, INDEX is held back and inserted at the end with its positions fixed.
class Writer {
  public:
    Writer(std::string& out, std::string_view substream, BiffVersion version, const Deletions& d,
           const RangeRef& used, RowSlots& slots)
        : in_(substream), version_(version), d_(d), used_(used), out_(out), slot_(slots.slot) {
        // The slots are shared across sheets and filled with -1 once; writeTable resets only the
        // entries it used.
        if (slot_.empty()) {
            slot_.assign(kRows, -1);
        }
    }

    void run() {
        // The reader runs over the substream alone, so record offsets are offsets into in_, which
        // copy relies on.
        RecordReader reader(in_, 0, {});
        Record r;
        int depth = 0;
        while (reader.next(r)) {
            if (r.type == rt::Bof) {
                ++depth;
            }
            // Depth rises before and falls after this test, so the sheet's BOF and EOF and every
            // record of a nested substream are copied after the table is flushed.
            if (depth == 1 && r.type != rt::Bof && r.type != rt::Eof) {
                record(r);
            } else {
                writeTable();
                copy(r);
            }
            if (r.type == rt::Eof) {
                --depth;
            }
        }
        // The count is patched before INDEX is inserted because the DVAL position was taken in the
        // output as it stood, before the insertion shifts the bytes after it.
        writeTable();
        patchValidationCount();
        insertIndex();
    }

  private:
    // A kept row of the cell table, gathered until the table ends: its ROW
    // records and the records of its cells, each as they will be written.
    struct TableRow {
        std::uint32_t row;
        std::string rows, cells;
    };
    // Where the records being written go: the output, or a row of the table.
    struct Sink {
        // Empty means the output itself; otherwise the index in table_ of the row being filled.
        std::optional<std::size_t> row;
        // Whether records go to the row's cells or to its ROW records.
        bool cells = false;
    };

    std::string& sink() {
        if (!sink_.row) {
            return out_;
        }
        TableRow& row = table_[*sink_.row];
        return sink_.cells ? row.cells : row.rows;
    }

    // Only the header and the record's own data; record appends the CONTINUE records after
    // dispatch.
    void copy(const Record& r) { sink().append(in_.substr(r.offset, 4 + r.data.size())); }

    void emit(std::uint16_t type, std::string_view data) {
        // The length field holds 16 bits, so longer data cannot be stored in one record.
        if (data.size() > 0xFFFF) {
            throw EngineError(ErrorKind::LimitExceeded,
                              "a record of the sheet grew too long to be written");
        }
        std::string& to = sink();
        appendU16(to, type);
        appendU16(to, static_cast<std::uint32_t>(data.size()));
        to.append(data);
    }

    static bool inTable(std::uint16_t type) {
        return type == rt::Row || type == rt::DbCell || isSingleCell(type) ||
               isMultipleCells(type) || isFormulaPart(type);
    }

    // A record's CONTINUE records go where the record went, or with it.
    void record(const Record& r) {
        // Any record outside the table ends it, and so does a formula part arriving with no row
        // open to take it.
        if (!inTable(r.type) || (isFormulaPart(r.type) && !sink_.row)) {
            writeTable();
        }
        // Each record starts as kept; the handlers set dropped_ when it goes, and then its
        // CONTINUE records go with it.
        dropped_ = false;
        // dropConditions_ lasts only across the CF and CF12 records right after their CONDFMT or
        // CONDFMT12; any other record ends it.
        if (r.type != rt::Cf && r.type != rt::Cf12) {
            dropConditions_ = false;
        }
        dispatch(r);
        if (!dropped_) {
            sink().append(r.continuation);
        }
    }

    void dispatch(const Record& r) {
        if (isSingleCell(r.type)) {
            singleCell(r);
        } else if (isMultipleCells(r.type)) {
            multipleCells(r);
        } else if (r.type == rt::Row) {
            row(r);
        } else if (isFormulaPart(r.type)) {
            formulaPart(r);
        } else if (r.type == rt::Index) {
            index_ = Index{out_.size(), std::string(r.data)};
        } else if (r.type == rt::DbCell) {
            dropped_ = true;  // written again for the blocks as regrouped
        } else if (r.type == rt::Dimensions) {
            dimensions(r);
        } else if (r.type == rt::DefColWidth) {
            // INDEX stores where DEFCOLWIDTH lies, so its output position is kept.
            defColWidth_ = out_.size();
            copy(r);
        } else if (r.continued()) {
            copy(r);  // a range record this long is not split safely: kept whole
        } else {
            ranged(r);
        }
    }

    // Data that comes back unchanged is copied byte for byte; changed data is written with its new
    // length.
    void keepOrDrop(const Record& r, const std::optional<std::string>& data) {
        if (!data) {
            dropped_ = true;
        } else if (*data == r.data) {
            copy(r);
        } else {
            emit(r.type, *data);
        }
    }

    void ranged(const Record& r) {
        switch (r.type) {
            case rt::MergeCells:
                keepOrDrop(r, clipMergeCells(r.data, d_));
                break;
            case rt::CondFmt:
            case rt::CondFmt12: {
                const auto data = clipConditionalFormat(r.data, r.type == rt::CondFmt ? 0 : 12, d_);
                keepOrDrop(r, data);
                // A dropped CONDFMT takes the CF records that follow it along.
                dropConditions_ = !data;
                break;
            }
            case rt::Cf:
            case rt::Cf12:
                keepOrDrop(r, dropConditions_ ? std::nullopt : std::optional(std::string(r.data)));
                break;
            case rt::DVal:
                // The count sits at offset 14 of the data, after the 4-byte header; at least 18
                // bytes are needed for the 4-byte field, and the position is taken before the
                // copy, which puts the header at out_.size().
                validationCount_ =
                    r.data.size() >= 18 ? std::optional(out_.size() + 4 + 14) : std::nullopt;
                copy(r);
                break;
            case rt::Dv: {
                const auto data = clipValidation(r.data, d_);
                // Each DV dropped is taken off DVAL's count at the end.
                validationsDropped_ += data ? 0 : 1;
                keepOrDrop(r, data);
                break;
            }
            case rt::Feature:
                keepOrDrop(r, clipFeature(r.data, d_));
                break;
            case rt::Selection:
                keepOrDrop(r, clipSelection(r.data, d_));
                break;
            case rt::Window2:
                // The panes that follow are frozen or split by this flag.
                frozen_ = r.data.size() >= 2 && (ByteReader(r.data).u16At(0) & kFrozen) != 0;
                keepOrDrop(r, clipWindow(r.data, d_, used_));
                break;
            case rt::UserSViewBegin:
                frozen_ = false;  // a custom view's pane: kept inside the used range only
                copy(r);
                break;
            case rt::Pane:
                keepOrDrop(r, clipPane(r.data, d_, used_, frozen_));
                break;
            case rt::HorizontalPageBreaks:
            case rt::VerticalPageBreaks:
                keepOrDrop(
                    r, clipPageBreaks(r.data, r.type == rt::HorizontalPageBreaks, version_, d_));
                break;
            case rt::ColInfo:
                // With no deleted columns a COLINFO is kept as it is.
                keepOrDrop(r, d_.columns.empty() ? std::optional(std::string(r.data))
                                                 : clipColumnInfo(r.data, d_));
                break;
            default:
                copy(r);
        }
    }

    // The current 0-based number of a line, or nothing when it was deleted.
    static std::optional<std::uint32_t> line(const DeletedLines& lines, std::uint32_t original) {
        if (lines.empty()) {
            return original;
        }
        // DeletedLines counts from 1 and the records from 0, so the number is shifted up before
        // the call and back down after.
        if (lines.isDeleted(original + 1)) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(lines.toCurrent(original + 1) - 1);
    }

    // The first and last kept row in current numbering, for the INDEX written at the end.
    void noteRowUse(std::uint32_t row) {
        firstRow_ = std::min(firstRow_, row);
        lastRow_ = std::max(lastRow_, row);
        usedAny_ = true;
    }

    // The table's entry of a kept row, made when the row first shows.
    std::size_t tableRow(std::uint32_t row) {
        // -1 marks a row with no entry yet in table_.
        if (slot_[row] < 0) {
            slot_[row] = static_cast<std::int32_t>(table_.size());
            table_.push_back(TableRow{row, {}, {}});
        }
        return static_cast<std::size_t>(slot_[row]);
    }

    // Records from here on go to the row's cells.
    void intoCells(std::uint32_t row) {
        noteRowUse(row);
        sink_ = Sink{tableRow(row), true};
    }

    void singleCell(const Record& r) {
        // A dropped formula's parts are dropped only until the next cell record.
        formulaDropped_ = false;
        requireCell(r, 4);
        const ByteReader data(r.data);
        const auto row = line(d_.rows, data.u16At(0));
        const auto column = row ? line(d_.columns, data.u16At(2)) : std::nullopt;
        if (!row || !column) {
            dropped_ = true;
            formulaDropped_ = r.type == rt::Formula;
            return;
        }
        intoCells(*row);
        // A cell whose row and column are unchanged is copied byte for byte.
        if (*row == data.u16At(0) && *column == data.u16At(2)) {
            copy(r);
            return;
        }
        // Only the row at offset 0 and the column at offset 2 change; the rest of the data stays
        // as it was.
        std::string moved(r.data);
        putU16(moved, 0, *row);
        putU16(moved, 2, *column);
        emit(r.type, moved);
    }

    // MULRK and MULBLANK are cut where deleted columns split them; a piece of
    // one cell becomes an RK or BLANK record.
    void multipleCells(const Record& r) {
        formulaDropped_ = false;
        const bool rk = r.type == rt::MulRk;
        const std::size_t size = rk ? 6 : 2;
        requireCell(r, 6 + size);
        const ByteReader data(r.data);
        const auto row = line(d_.rows, data.u16At(0));
        if (!row) {
            dropped_ = true;
            return;
        }
        const std::uint32_t first = data.u16At(2);
        // The trailing last-column field is not read; the cell count comes from the size alone.
        const std::size_t count = (r.data.size() - 6) / size;
        std::size_t i = 0;
        bool any = false;
        while (i < count) {
            if (!line(d_.columns, first + static_cast<std::uint32_t>(i))) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < count && line(d_.columns, first + static_cast<std::uint32_t>(j))) {
                ++j;
            }
            if (!any) {
                // The row is opened only when a run survives, so a record with every column
                // deleted leaves no entry in the table.
                intoCells(*row);
                any = true;
            }
            piece(r, *row, *line(d_.columns, first + static_cast<std::uint32_t>(i)),
                  r.data.substr(4 + i * size, (j - i) * size), j - i, rk);
            i = j;
        }
        dropped_ = !any;
    }

    void piece(const Record& r, std::uint32_t row, std::uint32_t column, std::string_view cells,
               std::size_t count, bool rk) {
        const ByteReader data(r.data);
        // A piece that is the whole record at its old row and column is copied as it is.
        if (count == static_cast<std::size_t>((r.data.size() - 6) / (rk ? 6 : 2)) &&
            row == data.u16At(0) && column == data.u16At(2)) {
            copy(r);
            return;
        }
        std::string out;
        appendU16(out, row);
        appendU16(out, column);
        out.append(cells);
        // A single kept cell becomes an RK or BLANK record: the same row, column and cell bytes
        // without the trailing last column.
        if (count == 1) {
            emit(rk ? rt::Rk : rt::Blank, out);
            return;
        }
        // Longer pieces keep the record type and end with their last column.
        appendU16(out, column + static_cast<std::uint32_t>(count) - 1);
        emit(rk ? rt::MulRk : rt::MulBlank, out);
    }

    // The scan has refused cell records this short already; the check keeps
    // the writer safe on its own.
    void requireCell(const Record& r, std::size_t size) const {
        requireSize(r, size, "cell", "the worksheet");
    }

    void formulaPart(const Record& r) {
        if (formulaDropped_) {
            dropped_ = true;
        } else if (r.type == rt::String) {
            copy(r);
        } else {
            // STRING is copied as it is; the other parts have their range clipped.
            keepOrDrop(r, clipFormulaRange(r.data, d_));
        }
    }

    void row(const Record& r) {
        requireSize(r, 6, "ROW", "the worksheet");
        const ByteReader fields(r.data);
        const auto row = line(d_.rows, fields.u16At(0));
        if (!row) {
            dropped_ = true;
            return;
        }
        std::string data(r.data);
        putU16(data, 0, *row);
        // colMic is the first column and colMac one past the last, so columns colMic+1 to colMac
        // in 1-based terms are mapped; colMic 2 and colMac 6 cover columns 3 to 6, and the new
        // span is stored back the same way, or as zeros when every one is deleted.
        const std::uint32_t colMic = fields.u16At(2), colMac = fields.u16At(4);
        if (!d_.columns.empty() && colMac > colMic) {
            const auto span = d_.columns.map(colMic + 1, colMac);
            putU16(data, 2, span ? static_cast<std::uint32_t>(span->first - 1) : 0);
            putU16(data, 4, span ? static_cast<std::uint32_t>(span->second) : 0);
        }
        noteRowUse(*row);
        // Records after a ROW go to that row's ROW part until a cell switches to its cells.
        sink_ = Sink{tableRow(*row), false};
        if (data == r.data) {
            copy(r);
        } else {
            emit(r.type, data);
        }
    }

    // The rows gathered since the table began. With an INDEX to point at
    // them they are written in blocks: the ROW records of a block, then its
    // cells, then a DBCELL saying where the block's first ROW record is and
    // where each row's first cell is. Without one (as some writers save),
    // nothing reads blocks and the rows stay in their order.
    void writeTable() {
        // Records after the table go straight to the output.
        sink_ = Sink{};
        // Without an INDEX, rows are written in the order they first appeared.
        for (std::size_t begin = 0; begin < table_.size() && !index_; ++begin) {
            out_ += table_[begin].rows;
            out_ += table_[begin].cells;
        }
        for (std::size_t begin = 0; begin < table_.size() && index_;) {
            std::size_t end = begin + 1;
            // Consecutive entries in the same 32-row block go together: rows 5 and 31 share block
            // 0 and row 32 starts block 1.
            while (end < table_.size() &&
                   table_[end].row / kRowsPerBlock == table_[begin].row / kRowsPerBlock) {
                ++end;
            }
            writeBlock(begin, end);
            begin = end;
        }
        // Only the slots this table used are reset to -1.
        for (const TableRow& row : table_) {
            slot_[row.row] = -1;
        }
        table_.clear();
    }

    void writeBlock(std::size_t begin, std::size_t end) {
        std::optional<std::size_t> firstRow, firstRowEnd;
        for (std::size_t i = begin; i < end; ++i) {
            if (!table_[i].rows.empty() && !firstRow) {
                firstRow = out_.size();
                // The first ROW record's end is its start plus the 4-byte header plus the length
                // at byte 2 of that header.
                firstRowEnd = out_.size() + 4 + ByteReader(table_[i].rows).u16At(2);
            }
            out_ += table_[i].rows;
        }
        std::string offsets;
        std::size_t previous = firstRowEnd.value_or(0);
        for (std::size_t i = begin; i < end; ++i) {
            const TableRow& row = table_[i];
            if (!row.rows.empty()) {
                // The first offset counts from the end of the block's first ROW record, and each
                // later one from the previous row's first cell; a row without cells gets 0 and
                // leaves previous where it was; offsets are capped at 0xFFFF.
                const std::size_t offset = row.cells.empty() ? 0 : out_.size() - previous;
                appendU16(offsets,
                          static_cast<std::uint32_t>(std::min<std::size_t>(offset, 0xFFFF)));
                previous = row.cells.empty() ? previous : out_.size();
            }
            out_ += row.cells;
        }
        if (!firstRow) {
            return;  // cells without ROW records: nothing for a DBCELL to list
        }
        const std::size_t here = out_.size();
        std::string data;
        // DBCELL's first field is the distance back from the DBCELL to the block's first ROW
        // record.
        appendU32(data, static_cast<std::uint32_t>(here - *firstRow));
        data += offsets;
        // DBCELL positions in the output, for the INDEX.
        dbCells_.push_back(here);
        emit(rt::DbCell, data);
    }

    void dimensions(const Record& r) {
        std::string data(r.data);
        // The used range is 1-based and inclusive, while DIMENSIONS holds the 0-based first row
        // and column and one past the last: rows 1 to 10 are stored as 0 and 10.
        const auto row1 = static_cast<std::uint32_t>(used_.row1 - 1);
        const auto row2 = static_cast<std::uint32_t>(used_.row2);
        const auto column1 = static_cast<std::uint32_t>(used_.column1 - 1);
        const auto column2 = static_cast<std::uint32_t>(used_.column2);
        // 12 bytes hold 32-bit rows and 8 bytes 16-bit rows; shorter data is written back as it
        // was.
        if (data.size() >= 12) {
            putU32(data, 0, row1);
            putU32(data, 4, row2);
            putU16(data, 8, column1);
            putU16(data, 10, column2);
        } else if (data.size() >= 8) {
            putU16(data, 0, row1);
            putU16(data, 2, row2);
            putU16(data, 4, column1);
            putU16(data, 6, column2);
        }
        emit(r.type, data);
    }

    void patchValidationCount() {
        if (validationCount_ && validationsDropped_ > 0) {
            const std::uint32_t count = ByteReader(out_).u32At(*validationCount_);
            // The count is lowered by the DVs dropped and floored at 0.
            putU32(out_, *validationCount_,
                   count >= validationsDropped_ ? count - validationsDropped_ : 0);
        }
    }

    // Positions in the output are positions in the saved stream.
    void insertIndex() {
        if (!index_) {
            return;
        }
        const std::size_t header = indexHeaderSize(version_);
        // An INDEX too short to read is put back unchanged where it stood.
        if (index_->data.size() < header) {  // unreadable: kept as it was
            std::string record;
            appendU16(record, rt::Index);
            appendU16(record, static_cast<std::uint32_t>(index_->data.size()));
            record.append(index_->data);
            out_.insert(index_->at, record);
            return;
        }
        // The 4-byte header, the fixed fields and one 4-byte position per DBCELL.
        const std::size_t size = 4 + header + 4 * dbCells_.size();
        if (size - 4 > maxRecordData(version_)) {
            throw EngineError(ErrorKind::LimitExceeded,
                              "a worksheet has more blocks of rows (" +
                                  std::to_string(dbCells_.size()) +
                                  ") than the .xls format can index; open the workbook in a "
                                  "spreadsheet application and save it again first");
        }
        // Positions at or after the insertion point move by the INDEX's size: with an INDEX of 28
        // bytes inserted at 100, a DBCELL at 500 ends up at 528.
        auto absolute = [&](std::size_t position) {
            return static_cast<std::uint32_t>(position + (position >= index_->at ? size : 0));
        };
        std::string record;
        appendU16(record, rt::Index);
        appendU16(record, static_cast<std::uint32_t>(size - 4));
        // The first 4 reserved bytes are kept as they were.
        record.append(index_->data.substr(0, 4));
        // With no row kept, both row fields are 0.
        const std::uint32_t first = usedAny_ ? firstRow_ : 0;
        const std::uint32_t after = usedAny_ ? lastRow_ + 1 : 0;
        if (version_ == BiffVersion::Biff8) {
            appendU32(record, first);
            appendU32(record, after);
        } else {
            appendU16(record, first);
            appendU16(record, after);
        }
        appendU32(record, defColWidth_ ? absolute(*defColWidth_)
                                       : ByteReader(index_->data).u32At(header - 4));
        for (std::size_t position : dbCells_) {
            appendU32(record, absolute(position));
        }
        out_.insert(index_->at, record);
    }

    struct Index {
        // Its position in the output before insertion, which is also where absolute starts
        // shifting.
        std::size_t at;  // where it goes in the output
        std::string data;
    };

    std::string_view in_;
    BiffVersion version_;
    const Deletions& d_;
    RangeRef used_;
    std::string& out_;
    // dropped_ holds for the current record, formulaDropped_ for the parts after a dropped
    // formula, and dropConditions_ for the CF records after a dropped CONDFMT.
    bool dropped_ = false, formulaDropped_ = false, dropConditions_ = false;
    bool frozen_ = false;
    std::optional<std::size_t> validationCount_;
    std::uint32_t validationsDropped_ = 0;
    std::optional<Index> index_;
    std::optional<std::size_t> defColWidth_;
    std::vector<std::size_t> dbCells_;
    std::vector<std::int32_t>& slot_;  // row -> its entry in table_
    std::vector<TableRow> table_;
    Sink sink_;
    // firstRow_ starts at the largest value so that the first kept row replaces it.
    std::uint32_t firstRow_ = 0xFFFFFFFF, lastRow_ = 0;
    bool usedAny_ = false;
};

}  // namespace

// Appends the rewritten substream to out; slots can be passed from one call to the next so its
// 65,536 entries are filled only once.
void rewriteSheet(std::string& out, std::string_view substream, BiffVersion version,
                  const Deletions& deletions, const RangeRef& usedRange, RowSlots& slots) {
    Writer(out, substream, version, deletions, usedRange, slots).run();
}

// Appends the substream unchanged and moves each nonzero position in its top-level INDEX records
// by delta, since the stream positions they hold move with the sheet: a value of 1000 with delta
// 200 becomes 1200.
void moveSheet(std::string& stream, std::string_view substream, std::int64_t delta,
               BiffVersion version) {
    const std::size_t base = stream.size();
    stream.append(substream);
    RecordReader reader(substream, 0, {});
    Record r;
    int depth = 0;
    const std::size_t header = indexHeaderSize(version);
    while (reader.next(r)) {
        depth += r.type == rt::Bof ? 1 : r.type == rt::Eof ? -1 : 0;
        // Only INDEX records directly inside the sheet with a readable fixed part are changed.
        if (depth != 1 || r.type != rt::Index || r.data.size() < header) {
            continue;
        }
        // at is the start of the INDEX data in the enlarged stream: the substream's base plus the
        // record's offset plus its 4-byte header.
        const std::size_t at = base + r.offset + 4;
        auto shift = [&](std::size_t field) {
            const std::uint32_t value = ByteReader(stream).u32At(field);
            if (value != 0) {
                putU32(stream, field, static_cast<std::uint32_t>(value + delta));
            }
        };
        shift(at + header - 4);
        // The DEFCOLWIDTH position is shifted first, then each DBCELL position: with a 16-byte
        // header and 28 bytes of data, the fields at 16, 20 and 24.
        for (std::size_t field = header; field + 4 <= r.data.size(); field += 4) {
            shift(at + field);
        }
    }
}

}  // namespace engine::xls
