// SPDX-License-Identifier: Apache-2.0
// The parts of a workbook package the deep step reads (its workbook,
// styles, shared strings and worksheets, whether they hold XML or binary
// records) and the parts that may name cell formats or shared strings by
// number where the step does not look, which make it leave them as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine::opc {
class Package;
}

namespace engine {

struct WorkbookParts {
    std::string workbook;
    std::optional<std::string> styles, strings;
    std::vector<std::string> worksheets;
};

// Throws EngineError when the package names no workbook part.
WorkbookParts findWorkbookParts(const opc::Package& package);

// Why some part of the package may refer to cell formats or shared strings
// by number; empty when none may.
std::string partsNotUnderstood(const opc::Package& package, const WorkbookParts& parts);

}  // namespace engine
