// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/SheetParts.h"

#include "engine/core/EngineError.h"

namespace engine::opc {

// Each workbook relationship is indexed by its id once, at construction; later lookups read only
// this map, and the package is kept by reference, so it must outlive this object.
SheetParts::SheetParts(const Package& package, const std::string& workbookPart)
    : package_(package) {
    for (auto& r : readRelationships(package, workbookPart)) {
        // With a repeated relationship id, the map keeps the first one read and drops the later
        // ones.
        byId_.emplace(r.id, std::move(r));
    }
}

std::optional<std::string> SheetParts::worksheetPart(const std::string& sheetName,
                                                     const std::string& relationshipId) {
    const auto it = byId_.find(relationshipId);
    // An empty id, an unknown id and a relationship of any other type all give nothing rather than
    // an error.
    if (relationshipId.empty() || it == byId_.end() || !it->second.isType("worksheet")) {
        return std::nullopt;
    }
    const auto part = package_.find(it->second.target);
    // A target the package lacks and a relationship marked external are refused alike, and both
    // report the written target.
    if (!part || it->second.external) {
        throw EngineError(ErrorKind::DamagedPart, "a broken relationship: the part of sheet \"" +
                                                      sheetName + "\" (\"" + it->second.target +
                                                      "\") is missing");
    }
    // The map keeps its claims across calls, so the first sheet to name a part keeps it. Asking
    // again for the same sheet counts as a second claim and throws.
    const auto [taken, isNew] = sheetOfPart_.emplace(*part, sheetName);
    if (!isNew) {
        throw EngineError(ErrorKind::DamagedPart, "sheets \"" + taken->second + "\" and \"" +
                                                      sheetName + "\" share the part \"" + *part +
                                                      "\"");
    }
    return part;
}

}  // namespace engine::opc
