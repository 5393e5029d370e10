// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/SheetScan.h"

#include <algorithm>
#include <vector>

#include "engine/bytes/ByteReader.h"
#include "engine/core/EngineError.h"
#include "engine/sheet/ExtentBuilder.h"
#include "engine/xls/CellRecords.h"
#include "engine/xls/RecordReader.h"
#include "engine/xls/RecordTypes.h"

namespace engine::xls {
namespace {

// The cell format every application writes for a column that only has a
// width: a COLINFO naming it carries no formatting of its own.
constexpr std::uint16_t kDefaultCellXf = 15;

// ROW option flags: a row that is hidden, has a height of its own or carries a format counts as
// used even when it holds no cell.
constexpr std::uint16_t kRowHidden = 0x0020, kRowCustomHeight = 0x0040, kRowFormatted = 0x0080;
// Bits of FEATHEADER's allowed actions: a set bit lets a protected sheet delete columns or rows.
constexpr std::uint32_t kAllowDeleteColumns = 1u << 8, kAllowDeleteRows = 1u << 9;
// Only a FEATHEADER of this feature type carries the allowed actions.
constexpr std::uint16_t kProtectionFeature = 2;

// Marks a row with no cell yet; any real column (at most 255) is smaller, so the first min
// replaces it.
constexpr std::uint16_t kNoColumn = 0xFFFF;
// Per-row flag bits: kTouched keeps a row from entering touched_ twice, kFormatted says a ROW
// record formats it.
constexpr std::uint8_t kTouched = 1, kFormatted = 2;

}  // namespace

// Works on the tables owned by SheetScanner::Rows: record is called for each of the sheet's own
// records, then finish once, which resets every touched row so the same tables serve the next
// sheet.
class Scanner {
  public:
    Scanner(SheetScanner::Rows& rows, const std::string& where)
        : where_(where),
          minColumn_(rows.minColumn),
          maxColumn_(rows.maxColumn),
          contentEnd_(rows.contentEnd),
          flags_(rows.flags),
          touched_(rows.touched) {}

    // Every single-cell record widens its row's span; only the content types move the row's
    // content end.
    void record(const Record& r) {
        if (isSingleCell(r.type)) {
            const Cell cell = cellAt(r);
            if (holdsContent(r.type)) {
                contentAt(cell.row, cell.column);
            }
            return;
        }
        switch (r.type) {
            case rt::MulRk:
                multiple(r, 6, true);
                break;
            case rt::MulBlank:
                multiple(r, 2, false);
                break;
            case rt::Array:
            case rt::ShrFmla:
                formulaRange(r);
                break;
            case rt::Row:
                row(r);
                break;
            case rt::ColInfo:
                columnInfo(r);
                break;
            case rt::WsBool:
                // The dialog flag sits in the first byte of WSBOOL; a record shorter than 2 bytes
                // counts as a plain worksheet.
                dialog_ = r.data.size() >= 2 && (r.data[0] & 0x10) != 0;
                break;
            case rt::Protect:
                protected_ = r.data.size() >= 2 && ByteReader(r.data).u16At(0) != 0;
                break;
            case rt::FeatHeader:
                // The 4-byte mask at offset 19 ends at byte 23, so a shorter header or one of
                // another feature type leaves allowed_ as it was.
                if (r.data.size() >= 23 && ByteReader(r.data).u16At(12) == kProtectionFeature) {
                    allowed_ = ByteReader(r.data).u32At(19);
                }
                break;
            default:
                break;
        }
    }

    SheetScan finish() {
        SheetScan scan;
        SheetExtent& extent = scan.extent;
        extent.maxRows = kSheetRows;
        extent.maxColumns = kSheetColumns;
        // Deletion is refused only when the sheet is protected and the allow bit is clear; with no
        // FEATHEADER allowed_ stays 0, so protection alone refuses both rows and columns.
        extent.rowDeletionProtected = protected_ && (allowed_ & kAllowDeleteRows) == 0;
        extent.columnDeletionProtected = protected_ && (allowed_ & kAllowDeleteColumns) == 0;
        extent.formattedColumns = std::move(columns_);
        // Cells may come in any order in a sheet's records; gathered per row,
        // they reach the extent in row and column order as it needs them.
        ExtentBuilder builder(extent);
        // Sorting gives the builder its rows in ascending order, turned 1-based: the 0-based row 0
        // goes in as row 1.
        std::sort(touched_.begin(), touched_.end());
        for (const std::uint32_t u : touched_) {
            builder.rowStart(std::int64_t{u} + 1, (flags_[u] & kFormatted) != 0);
            if (minColumn_[u] != kNoColumn) {
                rowCells(builder, minColumn_[u], maxColumn_[u], contentEnd_[u]);
            }
            // Each touched row is reset to the state the constructor gave it, so the next scan
            // starts clean without visiting all 65,536 rows.
            minColumn_[u] = kNoColumn;
            maxColumn_[u] = 0;
            contentEnd_[u] = 0;
            flags_[u] = 0;
        }
        touched_.clear();
        // Formula ranges reach the builder after every row, once the rows have been passed in
        // order.
        for (const RangeRef& range : formulaRanges_) {
            builder.formulaRange(range);
        }
        builder.finish();
        scan.dialog = dialog_;
        return scan;
    }

  private:
    struct Cell {
        std::uint32_t row, column;  // 0-based
    };

    [[noreturn]] void damaged(const Record& r, const std::string& reason) const {
        throw EngineError(ErrorKind::DamagedPart, reason, where_, r.offset);
    }

    void checkColumn(const Record& r, std::uint32_t column) const {
        if (column >= kSheetColumns) {
            damaged(r, "a cell lies beyond column IV, the last column of an .xls sheet");
        }
    }

    void touch(std::uint32_t row) {
        if ((flags_[row] & kTouched) == 0) {
            flags_[row] |= kTouched;
            touched_.push_back(row);
        }
    }

    void used(std::uint32_t row, std::uint32_t first, std::uint32_t last) {
        touch(row);
        minColumn_[row] =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(minColumn_[row], first));
        maxColumn_[row] =
            static_cast<std::uint16_t>(std::max<std::uint32_t>(maxColumn_[row], last));
    }

    Cell cellAt(const Record& r) {
        requireSize(r, 6, "cell", where_);
        const ByteReader data(r.data);
        // The row is a 16-bit field and so always indexes the 65,536-row tables; only the column
        // needs the check.
        const Cell cell{data.u16At(0), data.u16At(2)};
        checkColumn(r, cell.column);
        used(cell.row, cell.column, cell.column);
        return cell;
    }

    // A row's first and last cell and its last content cell (0-based; the
    // content one past it, 0 for none), in column order.
    static void rowCells(ExtentBuilder& builder, std::uint32_t min, std::uint32_t max,
                         std::uint32_t contentEnd) {
        // Example: min 2, max 9, contentEnd 6 gives cells 3, 6 (content) and 10 in 1-based
        // columns; with contentEnd 0, content wraps to 0xFFFFFFFF and matches neither min nor max;
        // a single cell at column 4 with contentEnd 5 gives one content cell, 5.
        const std::uint32_t content = contentEnd - 1;  // wraps to above max when none
        builder.cell(std::int64_t{min} + 1, contentEnd != 0 && content == min);
        if (contentEnd != 0 && content > min && content < max) {
            builder.cell(std::int64_t{content} + 1, true);
        }
        if (max > min) {
            builder.cell(std::int64_t{max} + 1, contentEnd != 0 && content == max);
        }
    }

    void contentAt(std::uint32_t row, std::uint32_t column) {
        // The column is at most 255, so one past it fits in 16 bits.
        contentEnd_[row] =
            static_cast<std::uint16_t>(std::max<std::uint32_t>(contentEnd_[row], column + 1));
    }

    // MULRK (6 bytes a cell) and MULBLANK (2 bytes a cell): row, first
    // column, the cells, last column.
    void multiple(const Record& r, std::size_t cellSize, bool isContent) {
        const std::size_t size = r.data.size();
        // Six bytes are the row, first column and last column; a MULRK of two cells is 6 + 2 × 6 =
        // 18 bytes with its last column at byte 16.
        if (size < 6 + cellSize || (size - 6) % cellSize != 0) {
            damaged(r, "a record of several cells does not hold whole cells");
        }
        const ByteReader data(r.data);
        const std::uint32_t row = data.u16At(0), first = data.u16At(2);
        const std::uint32_t last = data.u16At(size - 2);
        // A last column below the first, or a span that differs from the cell count, is refused
        // before it can widen the row.
        if (last < first || last - first + 1 != (size - 6) / cellSize) {
            damaged(r, "a record of several cells names more or fewer cells than it holds");
        }
        checkColumn(r, last);
        used(row, first, last);
        if (isContent) {
            // Every cell of a MULRK is content, so its content ends at its last column.
            contentAt(row, last);
        }
    }

    // Every cell of an array or shared formula's range is content.
    void formulaRange(const Record& r) {
        requireSize(r, 6, "formula range", where_);
        const ByteReader data(r.data);
        // Rows are 16-bit fields at offsets 0 and 2 and columns are bytes at 4 and 5; the larger
        // of each pair is taken, so a reversed pair still gives the far corner.
        const std::int64_t row2 = std::max(data.u16At(0), data.u16At(2));
        const std::int64_t column2 = std::max(data.u8At(4), data.u8At(5));
        formulaRanges_.push_back(RangeRef{0, 0, row2 + 1, column2 + 1});
    }

    void row(const Record& r) {
        requireSize(r, 16, "ROW", where_);
        const ByteReader data(r.data);
        const std::uint16_t flags = data.u16At(12);
        // A ROW record with none of the three flags leaves the row untouched: a row listed with
        // its default height and no cells is not a use.
        if ((flags & (kRowHidden | kRowCustomHeight | kRowFormatted)) != 0) {
            touch(data.u16At(0));
            flags_[data.u16At(0)] |= kFormatted;
        }
    }

    void columnInfo(const Record& r) {
        requireSize(r, 10, "COLINFO", where_);
        const ByteReader data(r.data);
        const std::uint32_t first = data.u16At(0);
        std::uint32_t last = data.u16At(2);
        // Excel itself writes 256 as the last column of a run reaching IV.
        if (first >= kSheetColumns || last > kSheetColumns || last < first) {
            damaged(r, "a column format names columns beyond IV");
        }
        last = std::min<std::uint32_t>(last, kSheetColumns - 1);
        // The cell format index is at offset 6; a column with the default format only sets a width
        // and is not listed as formatted.
        if (data.u16At(6) != kDefaultCellXf) {
            columns_.push_back(ColumnSpan{first + 1, last + 1});
        }
    }

    const std::string& where_;
    std::vector<std::uint16_t>& minColumn_;
    std::vector<std::uint16_t>& maxColumn_;
    std::vector<std::uint16_t>& contentEnd_;
    std::vector<std::uint8_t>& flags_;
    std::vector<std::uint32_t>& touched_;
    std::vector<ColumnSpan> columns_;
    std::vector<RangeRef> formulaRanges_;
    bool dialog_ = false, protected_ = false;
    std::uint32_t allowed_ = 0;
};

// The per-row tables are sized for every row once; each scan then visits and resets only the rows
// it touched.
SheetScanner::SheetScanner() {
    rows_.minColumn.assign(kSheetRows, kNoColumn);
    rows_.maxColumn.assign(kSheetRows, 0);
    rows_.contentEnd.assign(kSheetRows, 0);
    rows_.flags.assign(kSheetRows, 0);
}

// A new SheetScanner is made, with its 65,536-row tables, on each call.
SheetScan scanSheet(std::string_view stream, const SheetEntry& sheet, const std::string& where) {
    return SheetScanner().scan(stream, sheet, where);
}

SheetScan SheetScanner::scan(std::string_view stream, const SheetEntry& sheet,
                             const std::string& where) {
    Scanner scanner(rows_, where);
    // The view ends at sheet.end, so records of the sheets after this one are never read.
    RecordReader reader(stream.substr(0, sheet.end), sheet.begin, where);
    Record record;
    // The sheet's own BOF brings depth to 1; records inside a nested BOF and EOF are at depth 2
    // and skipped, and BOF and EOF themselves never reach the scanner.
    int depth = 0;
    while (reader.next(record)) {
        if (record.type == rt::Bof) {
            ++depth;
        } else if (record.type == rt::Eof) {
            --depth;
        } else if (depth == 1) {  // embedded charts keep values of their own
            scanner.record(record);
        }
    }
    return scanner.finish();
}

}  // namespace engine::xls
