// SPDX-License-Identifier: Apache-2.0
// One open workbook in some file format: what each format implements. The
// core keeps the used-range and deletion bookkeeping and the save through a
// temporary file; a format reads its file and writes it again.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/NewParts.h"
#include "engine/sheet/WorkbookFormat.h"
#include "engine/sheet/Worksheet.h"

namespace engine {

class OutputFile;

class WorkbookDocument {
  public:
    virtual ~WorkbookDocument() = default;
    // The worksheets in workbook order (chart, dialog and macro sheets are
    // not listed).
    std::vector<std::unique_ptr<Worksheet>>& worksheets() { return worksheets_; }
    // The format the workbook was read in, and is written in.
    virtual Format format() const = 0;
    // Writes the whole workbook, with every worksheet's deletions applied.
    // Throws EngineError.
    virtual void write(OutputFile& out, NewParts newParts) const = 0;

  protected:
    // Filled by the format as it reads the workbook.
    std::vector<std::unique_ptr<Worksheet>> worksheets_;
};

}  // namespace engine
