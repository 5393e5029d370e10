// SPDX-License-Identifier: Apache-2.0
// An open workbook file of any format: the path it was opened from, its
// worksheets, and saving it through a temporary file renamed into place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "engine/core/OutputFile.h"
#include "engine/core/RecompressedSave.h"
#include "engine/core/WorkbookDocument.h"

namespace engine {

// Tells the format of the file at `path` by its content and opens it
// read-only. Throws EngineError.
using DocumentOpener = std::function<std::unique_ptr<WorkbookDocument>(const std::string& path)>;

// Stands between the format and the file on disk; tests use it to make
// writes fail after a number of bytes.
using OutputWrapper = std::function<std::unique_ptr<OutputFile>(OutputFile& disk)>;

// Writes `target` through the one checked save, `write` giving its bytes: a
// temporary file beside target, flushed and renamed into place, with
// permissions no wider than `input`'s. On any failure target is left as it
// was and automation::Error names target and the reason.
void saveChecked(const std::string& target, const std::string& input,
                 const std::function<void(OutputFile& out)>& write);

class WorkbookFile {
  public:
    // Throws automation::Error naming the file and what is wrong with it.
    WorkbookFile(std::string path, const DocumentOpener& open);

    const std::string& path() const { return path_; }
    std::vector<std::unique_ptr<Worksheet>>& worksheets() { return document_->worksheets(); }

    // Writes the workbook to `target` through saveChecked.
    void saveAs(const std::string& target, const OutputWrapper& wrap = {}) const;
    // Writes the workbook to args.fileName, a zip package recompressed by
    // `recompress` as args asks (saveRecompressed); any other format, or a
    // save that asks for no recompression, as saveAs(target) does.
    void saveAs(const automation::SaveArgs& args, const PackageRecompressor& recompress,
                const OutputWrapper& wrap = {}) const;

  private:
    void write(OutputFile& disk, const OutputWrapper& wrap, NewParts newParts) const;

    std::string path_;
    std::unique_ptr<WorkbookDocument> document_;
};

}  // namespace engine
