// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/XlsWorkbook.h"

#include <optional>

#include "engine/core/EngineError.h"
#include "engine/xls/SheetScan.h"
#include "engine/xls/StreamLayout.h"
#include "engine/xls/StreamWriter.h"
#include "engine/xls/WorkbookStream.h"

namespace engine::xls {
namespace {

class XlsWorksheet : public Worksheet {
  public:
    // `sheet` is the index into the layout's sheet list, which is used to place this sheet's edit
    // on save.
    XlsWorksheet(std::string name, SheetExtent extent, std::size_t sheet)
        : Worksheet(std::move(name), std::move(extent)), sheet_(sheet) {}
    std::size_t sheet() const { return sheet_; }  // its entry in the stream layout

  private:
    std::size_t sheet_;
};

class XlsWorkbook : public WorkbookDocument {
  public:
    XlsWorkbook(cfb::CompoundFile file, std::size_t stream, std::string where, StreamLayout layout)
        : file_(std::move(file)),
          stream_(stream),
          where_(std::move(where)),
          layout_(std::move(layout)) {}

    Format format() const override { return Format::LegacyWorkbook; }

    // One optional edit is built per layout sheet, and only changed worksheets fill theirs. With
    // no change, `replaced` stays empty and the compound file is written without a rewritten
    // stream.
    void write(OutputFile& out, NewParts /*never recompressed*/) const override {
        std::vector<std::optional<SheetEdit>> edits(layout_.sheets.size());
        bool changed = false;
        for (const auto& sheet : worksheets_) {
            if (!sheet->changed()) {
                continue;
            }
            // scan puts only XlsWorksheet objects into worksheets_, and this cast relies on that.
            const auto& xls = static_cast<const XlsWorksheet&>(*sheet);
            edits[xls.sheet()].emplace(SheetEdit{
                Deletions{sheet->deletedRows(), sheet->deletedColumns()}, sheet->usedRange()});
            changed = true;
        }
        std::map<std::size_t, std::string> replaced;
        if (changed) {
            // The key is the directory id of the workbook stream.
            replaced.emplace(stream_, rewriteStream(bytes_, layout_, edits));
        }
        file_.write(out, replaced);
    }

    // The stream stays in memory until the save: saving needs it alongside
    // the file's bytes anyway, so keeping it costs no peak memory and spares
    // reading it twice.
    void scan() {
        // bytes_ must be read before readLayout, because every layout position is an offset into
        // these bytes.
        bytes_ = file_.readStream(stream_);
        const std::string& stream = bytes_;
        layout_ = readLayout(stream, where_);
        SheetScanner scanner;
        for (std::size_t i = 0; i < layout_.sheets.size(); ++i) {
            const SheetEntry& entry = layout_.sheets[i];
            // Charts, macro sheets and modules are skipped here. They stay in the layout and are
            // copied unchanged on save.
            if (!entry.isWorksheetCandidate()) {
                continue;
            }
            // A single scanner is reused for all sheets of the workbook.
            SheetScan scan = scanner.scan(stream, entry, where_);
            // Dialogs share the worksheet substream type. The scan tells them apart, and they are
            // left out of the worksheet list while still being copied.
            if (!scan.dialog) {
                // `i` is the layout index, which differs from the worksheet's position when
                // earlier sheets were skipped.
                worksheets_.push_back(
                    std::make_unique<XlsWorksheet>(entry.name, std::move(scan.extent), i));
            }
        }
    }

  private:
    cfb::CompoundFile file_;
    std::size_t stream_;
    std::string bytes_;  // the workbook stream as read
    std::string where_;
    StreamLayout layout_;
};

}  // namespace

std::unique_ptr<WorkbookDocument> openWorkbook(cfb::CompoundFile file) {
    // An EncryptionInfo entry under the root marks an encrypted file, which is refused before any
    // stream is read.
    if (file.child(0, u"EncryptionInfo")) {
        throw EngineError(ErrorKind::PasswordProtected, kEncrypted);
    }
    const auto stream = findWorkbookStream(file);
    if (!stream) {
        throw EngineError(ErrorKind::NotAWorkbook,
                          "a compound file without a workbook stream, so not an Excel workbook");
    }
    // The layout starts empty; scan fills it. The book must be constructed before scan runs.
    auto book = std::make_unique<XlsWorkbook>(std::move(file), stream->entry, stream->where,
                                              StreamLayout{});
    book->scan();
    return book;
}

}  // namespace engine::xls
