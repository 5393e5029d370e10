// SPDX-License-Identifier: Apache-2.0
#include "engine/Document.h"

#include "engine/OpenDocument.h"
#include "engine/WorkbookFile.h"
#include "engine/WorkbookSave.h"
#include "engine/bytes/CountingOutput.h"
#include "engine/core/EngineError.h"

namespace engine {
namespace {

// An output kept in memory, for a caller without a file system.
class MemoryOutput : public OutputFile {
  public:
    // Writes over bytes already held from the current position and appends the rest, so a seek
    // back can patch earlier bytes. With 10 bytes held and the position at 4, writing 8 replaces
    // bytes 4 to 9, appends 2 and leaves the position at 12.
    void write(const void* data, std::size_t size) override {
        const auto* bytes = static_cast<const char*>(data);
        const std::size_t overlap = std::min(size, bytes_.size() - at_);
        bytes_.replace(at_, overlap, bytes, overlap);
        bytes_.append(bytes + overlap, size - overlap);
        at_ += size;
    }
    // Seeking past the end pads with zero bytes, so the position never lies beyond the held bytes
    // and the overlap in write cannot go negative.
    void seek(std::uint64_t offset) override {
        if (offset > bytes_.size()) {
            bytes_.resize(offset, '\0');
        }
        at_ = offset;
    }
    std::uint64_t tell() const override { return at_; }
    std::string take() { return std::move(bytes_); }
    using OutputFile::write;

  private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// A save that writes no file still fails in the words of a save, naming
// the document.
template <class F>
void asSaveOf(const std::string& name, F&& save) {
    // Engine failures become an automation::Error for Saving under the document's name, with their
    // kind and place kept. Running out of memory becomes a LimitExceeded error, and other
    // exceptions pass through.
    try {
        save();
    } catch (const EngineError& e) {
        throw automation::Error(e.kind(), automation::Action::Saving, name, e.what(),
                                {e.where(), e.offset()});
    } catch (const std::bad_alloc&) {
        throw automation::Error(ErrorKind::LimitExceeded, automation::Action::Saving, name,
                                "not enough memory");
    }
}

SheetInfo infoOf(Worksheet& sheet) {
    const SheetExtent& e = sheet.extent();
    return {sheet.name(),           sheet.usedRange(),   e.lastContentRow,
            e.lastContentRowColumn, e.lastContentColumn, e.lastContentColumnRow};
}

}  // namespace

Document::Document(std::shared_ptr<WorkbookFile> file) : file_(std::move(file)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::open(const std::string& path) {
    return Document(std::make_shared<WorkbookFile>(path, &openDocument));
}

Document Document::open(std::string bytes, std::string name) {
    // The lambda ignores the path it is handed and moves the captured bytes out. It holds bytes by
    // reference, so it may only run while this call is under way.
    return Document(std::make_shared<WorkbookFile>(std::move(name), [&](const std::string&) {
        return openDocumentFromBytes(std::move(bytes));
    }));
}

Format Document::format() const {
    return file_->format();
}

const std::string& Document::name() const {
    return file_->path();
}

std::vector<SheetInfo> Document::extents() const {
    std::vector<SheetInfo> sheets;
    for (const auto& sheet : file_->worksheets()) {
        sheets.push_back(infoOf(*sheet));
    }
    return sheets;
}

TrimReport Document::trim() {
    TrimReport report;
    for (const auto& sheet : file_->worksheets()) {
        report.sheets.push_back(trimSheet(*sheet));
    }
    return report;
}

SaveReport Document::save(const std::string& target, const SaveOptions& options,
                          const std::string& permissionsLike) const {
    return saveWorkbook(*file_, target, options, permissionsLike);
}

std::string Document::saveToBytes(const SaveOptions& options, SaveReport* report) const {
    MemoryOutput out;
    // report is written only after writeSave returns, so on failure it is left as the caller had
    // it.
    asSaveOf(name(), [&] {
        SaveReport done = writeSave(*file_, out, options);
        if (report) {
            *report = std::move(done);
        }
    });
    return out.take();
}

SaveReport Document::measure(const SaveOptions& options) const {
    // The whole save is written to a CountingOutput, so the report's figures come without holding
    // the bytes the way saveToBytes does.
    CountingOutput out;
    SaveReport report;
    asSaveOf(name(), [&] { report = writeSave(*file_, out, options); });
    return report;
}

}  // namespace engine
