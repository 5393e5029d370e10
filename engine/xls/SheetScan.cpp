#include "engine/xls/SheetScan.h"

#include <algorithm>
#include <vector>

#include "engine/core/EngineError.h"
#include "engine/xls/Bytes.h"
#include "engine/xls/RecordReader.h"
#include "engine/xls/RecordTypes.h"

namespace engine::xls {
namespace {

// The cell format every application writes for a column that only has a
// width: a COLINFO naming it carries no formatting of its own.
constexpr std::uint16_t kDefaultCellXf = 15;

constexpr std::uint16_t kRowHidden = 0x0020, kRowCustomHeight = 0x0040, kRowFormatted = 0x0080;
constexpr std::uint32_t kAllowDeleteColumns = 1u << 8, kAllowDeleteRows = 1u << 9;
constexpr std::uint16_t kProtectionFeature = 2;

constexpr std::uint16_t kNoColumn = 0xFFFF;
constexpr std::uint8_t kTouched = 1, kFormatted = 2;

}  // namespace

class Scanner {
  public:
    Scanner(SheetScanner::Rows& rows, const std::string& where)
        : where_(where),
          minColumn_(rows.minColumn),
          maxColumn_(rows.maxColumn),
          flags_(rows.flags),
          touched_(rows.touched) {}

    void record(const Record& r) {
        switch (r.type) {
            case rt::Number:
            case rt::Rk:
            case rt::LabelSst:
            case rt::Label:
            case rt::RString:
            case rt::BoolErr:
            case rt::Formula:
                content(cellAt(r));
                break;
            case rt::Blank:
                cellAt(r);
                break;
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
                dialog_ = r.data.size() >= 2 && (r.data[0] & 0x10) != 0;
                break;
            case rt::Protect:
                protected_ = r.data.size() >= 2 && get16(r.data, 0) != 0;
                break;
            case rt::FeatHeader:
                if (r.data.size() >= 23 && get16(r.data, 12) == kProtectionFeature) {
                    allowed_ = get32(r.data, 19);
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
        extent.lastContentRow = lastRow_;
        extent.lastContentRowColumn = lastRowColumn_;
        extent.lastContentColumn = lastColumn_;
        extent.lastContentColumnRow = lastColumnRow_;
        extent.rowDeletionProtected = protected_ && (allowed_ & kAllowDeleteRows) == 0;
        extent.columnDeletionProtected = protected_ && (allowed_ & kAllowDeleteColumns) == 0;
        extent.formattedColumns = std::move(columns_);
        std::sort(touched_.begin(), touched_.end());
        for (const std::uint32_t u : touched_) {
            const auto r = static_cast<std::int32_t>(u);
            const bool cells = minColumn_[u] != kNoColumn;
            const std::int32_t min = cells ? minColumn_[u] + 1 : 0;
            const std::int32_t max = cells ? maxColumn_[u] + 1 : 0;
            const bool formatted = (flags_[u] & kFormatted) != 0;
            minColumn_[u] = kNoColumn;
            maxColumn_[u] = 0;
            flags_[u] = 0;
            if (!cells && !formatted) {
                continue;
            }
            auto& runs = extent.runs;
            if (!runs.empty() && runs.back().last == r && runs.back().minColumn == min &&
                runs.back().maxColumn == max && runs.back().formatted == formatted) {
                runs.back().last = r + 1;
            } else {
                runs.push_back(RowRun{r + 1, r + 1, min, max, formatted});
            }
        }
        touched_.clear();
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
        const Cell cell{get16(r.data, 0), get16(r.data, 2)};
        checkColumn(r, cell.column);
        used(cell.row, cell.column, cell.column);
        return cell;
    }

    void content(Cell cell) { contentUpTo(cell.row, cell.column); }

    // Content reaching the 0-based row and column: only a range's last row
    // and last column can move the bounds.
    void contentUpTo(std::uint32_t lastRow, std::uint32_t lastColumn) {
        const std::int64_t row = lastRow + 1, column = lastColumn + 1;
        if (row > lastRow_) {
            lastRow_ = row;
            lastRowColumn_ = column;
        } else if (row == lastRow_) {
            lastRowColumn_ = std::max(lastRowColumn_, column);
        }
        if (column > lastColumn_) {
            lastColumn_ = column;
            lastColumnRow_ = row;
        } else if (column == lastColumn_) {
            lastColumnRow_ = std::max(lastColumnRow_, row);
        }
    }

    // MULRK (6 bytes a cell) and MULBLANK (2 bytes a cell): row, first
    // column, the cells, last column.
    void multiple(const Record& r, std::size_t cellSize, bool isContent) {
        const std::size_t size = r.data.size();
        if (size < 6 + cellSize || (size - 6) % cellSize != 0) {
            damaged(r, "a record of several cells does not hold whole cells");
        }
        const std::uint32_t row = get16(r.data, 0), first = get16(r.data, 2);
        const std::uint32_t last = get16(r.data, size - 2);
        if (last < first || last - first + 1 != (size - 6) / cellSize) {
            damaged(r, "a record of several cells names more or fewer cells than it holds");
        }
        checkColumn(r, last);
        used(row, first, last);
        if (isContent) {
            contentUpTo(row, last);
        }
    }

    // Every cell of an array or shared formula's range is content.
    void formulaRange(const Record& r) {
        requireSize(r, 6, "formula range", where_);
        const std::uint32_t row2 = std::max(get16(r.data, 0), get16(r.data, 2));
        const std::uint32_t column2 =
            std::max(static_cast<unsigned char>(r.data[4]), static_cast<unsigned char>(r.data[5]));
        contentUpTo(row2, column2);
    }

    void row(const Record& r) {
        requireSize(r, 16, "ROW", where_);
        const std::uint16_t flags = get16(r.data, 12);
        if ((flags & (kRowHidden | kRowCustomHeight | kRowFormatted)) != 0) {
            touch(get16(r.data, 0));
            flags_[get16(r.data, 0)] |= kFormatted;
        }
    }

    void columnInfo(const Record& r) {
        requireSize(r, 10, "COLINFO", where_);
        const std::uint32_t first = get16(r.data, 0);
        std::uint32_t last = get16(r.data, 2);
        // Excel itself writes 256 as the last column of a run reaching IV.
        if (first >= kSheetColumns || last > kSheetColumns || last < first) {
            damaged(r, "a column format names columns beyond IV");
        }
        last = std::min<std::uint32_t>(last, kSheetColumns - 1);
        if (get16(r.data, 6) != kDefaultCellXf) {
            columns_.push_back(ColumnSpan{first + 1, last + 1});
        }
    }

    const std::string& where_;
    std::vector<std::uint16_t>& minColumn_;
    std::vector<std::uint16_t>& maxColumn_;
    std::vector<std::uint8_t>& flags_;
    std::vector<std::uint32_t>& touched_;
    std::vector<ColumnSpan> columns_;
    std::int64_t lastRow_ = 0, lastRowColumn_ = 0, lastColumn_ = 0, lastColumnRow_ = 0;
    bool dialog_ = false, protected_ = false;
    std::uint32_t allowed_ = 0;
};

SheetScanner::SheetScanner() {
    rows_.minColumn.assign(kSheetRows, kNoColumn);
    rows_.maxColumn.assign(kSheetRows, 0);
    rows_.flags.assign(kSheetRows, 0);
}

SheetScan scanSheet(std::string_view stream, const SheetEntry& sheet, const std::string& where) {
    return SheetScanner().scan(stream, sheet, where);
}

SheetScan SheetScanner::scan(std::string_view stream, const SheetEntry& sheet,
                             const std::string& where) {
    Scanner scanner(rows_, where);
    RecordReader reader(stream.substr(0, sheet.end), sheet.begin, where);
    Record record;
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
