// SPDX-License-Identifier: Apache-2.0
// The engine's public interface: one workbook opened once (from a file or
// from bytes in memory, its format told by its content and carried with
// it), its worksheets' extents, a trim that deletes each surplus run of rows
// and columns in one step and says what it did, and a save with options that
// runs the write, the deep step and recompression as one checked save.
// Every front end takes this road; no Qt, no file system needed for bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/SaveOptions.h"
#include "engine/sheet/CellRef.h"
#include "engine/sheet/SheetTrim.h"
#include "engine/sheet/WorkbookFormat.h"

namespace engine {

class WorkbookFile;

// Where one worksheet's content and used range end, before any deletion.
struct SheetInfo {
    std::string name;
    RangeRef usedRange{};
    std::int64_t lastContentRow = 0, lastContentRowColumn = 0;  // 0 when the sheet is empty
    std::int64_t lastContentColumn = 0, lastContentColumnRow = 0;
};

// Every worksheet in workbook order: trimmed, untouched (nothing to delete),
// or left as it was, wholly or in part, and why (SheetResult).
struct TrimReport {
    std::vector<SheetResult> sheets;
};

class Document {
  public:
    // Opens the file read-only. Throws automation::Error naming the file
    // and what is wrong with it, with the kind and the place of the fault.
    static Document open(const std::string& path);
    // Opens the workbook held in `bytes`, reading it from memory; `name`
    // stands for the file in messages. Throws as open(path) does.
    static Document open(std::string bytes, std::string name);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    Format format() const;
    // The path it was opened from, or the name given with its bytes.
    const std::string& name() const;
    // Every worksheet as it is now.
    std::vector<SheetInfo> extents() const;

    // Deletes the rows below and the columns right of each worksheet's
    // last cell with content, as far as its used range reaches.
    TrimReport trim();

    // Saves the workbook as `target` through the checked save, permissions
    // no wider than those of `permissionsLike` (when given). Any package
    // the deep step or recompression needs whole first lies in the system's
    // temporary folder and is removed however the save ends. Throws
    // automation::Error naming target; target is then as it was.
    SaveReport save(const std::string& target, const SaveOptions& options,
                    const std::string& permissionsLike) const;
    // The same save, its bytes returned instead of written to a file.
    // Throws automation::Error naming the document.
    std::string saveToBytes(const SaveOptions& options, SaveReport* report = nullptr) const;

    // What saving with `options` would write, counted without keeping it.
    SaveReport measure(const SaveOptions& options) const;

    // The open workbook itself, for the engine's automation objects.
    const std::shared_ptr<WorkbookFile>& file() const { return file_; }

  private:
    explicit Document(std::shared_ptr<WorkbookFile> file);

    std::shared_ptr<WorkbookFile> file_;
};

}  // namespace engine
