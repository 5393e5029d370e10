// SPDX-License-Identifier: Apache-2.0
// An open workbook file of any format: the path it was opened from, its
// worksheets, and saving it through a temporary file renamed into place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "engine/bytes/OutputFile.h"
#include "engine/sheet/WorkbookDocument.h"

namespace engine {

// Tells the format of the file at `path` by its content and opens it
// read-only. Throws EngineError.
using DocumentOpener = std::function<std::unique_ptr<WorkbookDocument>(const std::string& path)>;

// Saves an open workbook as a save's arguments ask (recompression, threads):
// what the engine's instances do for SaveAs with named arguments. Throws
// automation::Error naming the target.
class WorkbookFile;
using WorkbookSaver = std::function<void(const WorkbookFile& book, const automation::SaveArgs&)>;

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

    // The path it was opened from (the name given, when opened from bytes).
    const std::string& path() const { return path_; }
    Format format() const { return document_->format(); }
    std::vector<std::unique_ptr<Worksheet>>& worksheets() { return document_->worksheets(); }

    // Writes the workbook to `target` through saveChecked, as written.
    void saveAs(const std::string& target) const;
    // Writes the whole workbook to `out`. Throws EngineError.
    void write(OutputFile& out, NewParts newParts) const;

  private:
    std::string path_;
    std::unique_ptr<WorkbookDocument> document_;
};

}  // namespace engine
