// SPDX-License-Identifier: Apache-2.0
// The save of one open workbook, whatever its front end: the workbook
// written, its cell formats and strings consolidated (the deep step) and its
// parts deflated again, as the options ask, into one output. A step that
// needs the whole package first reads it from the system's temporary folder.
#pragma once

#include <string>

#include "engine/SaveOptions.h"
#include "engine/WorkbookFile.h"
#include "engine/bytes/OutputFile.h"

namespace engine {

// Writes the saved workbook to `out`. Throws EngineError (NotAllowed when
// the options' cancel says so), or what the output throws.
SaveReport writeSave(const WorkbookFile& book, OutputFile& out, const SaveOptions& options);

// writeSave through the checked save of `target`. Throws automation::Error
// naming target.
SaveReport saveWorkbook(const WorkbookFile& book, const std::string& target,
                        const SaveOptions& options, const std::string& permissionsLike);

// The deep step of a saved package of `format` (XML or binary records)
// into `out`; the report's bytesAfter is what it wrote. Throws EngineError.
ConsolidationReport consolidatePackage(Format format, const std::string& package, OutputFile& out);

// The options a SaveAs with named arguments stands for.
SaveOptions saveOptionsOf(const automation::SaveArgs& args);

}  // namespace engine
