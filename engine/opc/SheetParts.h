// SPDX-License-Identifier: Apache-2.0
// Where the sheets a workbook part lists are: each entry names a
// relationship of the workbook part, which names the sheet's part. Shared by
// the XML and binary workbooks, which list sheets alike.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/opc/Package.h"
#include "engine/opc/Relationships.h"

namespace engine::opc {

class SheetParts {
  public:
    SheetParts(const Package& package, const std::string& workbookPart);

    // The part of the worksheet a sheet entry names. Nothing for an entry
    // whose relationship is empty or names nothing (spreadsheet applications
    // open such workbooks without it, so it stays as written) and for chart,
    // dialog and macro sheets. Throws EngineError(DamagedPart) when the
    // relationship names a part the package does not hold, or a part an
    // earlier sheet has: each worksheet is rewritten on its own, and two
    // sheets on one part would overwrite each other's trimming.
    std::optional<std::string> worksheetPart(const std::string& sheetName,
                                             const std::string& relationshipId);

  private:
    const Package& package_;
    std::map<std::string, Relationship> byId_;
    std::map<std::string, std::string> sheetOfPart_;
};

}  // namespace engine::opc
