// SPDX-License-Identifier: Apache-2.0
// Opening a workbook file of any supported format: the format is told by the
// file's content, never by its name.
#pragma once

#include <memory>
#include <string>

#include "engine/core/WorkbookDocument.h"

namespace engine {

// Opens the file read-only. Throws EngineError with the kind of failure and
// a reason that does not name the file.
std::unique_ptr<WorkbookDocument> openDocument(const std::string& path);

}  // namespace engine
