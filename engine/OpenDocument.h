// SPDX-License-Identifier: Apache-2.0
// Opening a workbook of any supported format, from a file or from bytes in
// memory: the format is told once, by the content, never by the name, and
// the opened document carries it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/sheet/WorkbookDocument.h"

namespace engine {

// What a file's first bytes say it is.
enum class Container { ZipPackage, CompoundFile, EarlyBinary, Unknown };

// Told from the first eight bytes (fewer when the file is shorter).
Container containerOf(std::string_view leadingBytes);

// Opens the file read-only. Throws EngineError with the kind of failure and
// a reason that does not name the file.
std::unique_ptr<WorkbookDocument> openDocument(const std::string& path);

// Opens the workbook held in `bytes`, reading it from memory (no file
// system needed). Throws as openDocument does.
std::unique_ptr<WorkbookDocument> openDocumentFromBytes(std::string bytes);

}  // namespace engine
