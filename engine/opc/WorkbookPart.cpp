// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/WorkbookPart.h"

#include "engine/core/EngineError.h"
#include "engine/opc/Relationships.h"

namespace engine::opc {

std::string workbookPartOf(const Package& package) {
    for (const auto& r : readRelationships(package, "")) {
        if (r.isType("officeDocument") && !r.external) {
            if (!package.find(r.target)) {
                throw EngineError(ErrorKind::NotAWorkbook,
                                  "not a workbook (a broken relationship: the workbook part \"" +
                                      r.target + "\" is missing)");
            }
            return *package.find(r.target);
        }
    }
    throw EngineError(ErrorKind::NotAWorkbook, "not a workbook (no workbook part in the package)");
}

}  // namespace engine::opc
