// SPDX-License-Identifier: Apache-2.0
// Which stream of a compound file holds the workbook: "Workbook" (Excel 97
// and later) or "Book" (Excel 5/95). Opening and explaining a workbook look
// it up here, so they never disagree about which stream it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/cfb/CompoundFile.h"

namespace engine::xls {

struct WorkbookStream {
    std::size_t entry;  // its directory id
    std::string where;  // its name for messages
};

// A storage of either name is not the workbook: a file may hold a storage
// called "Workbook" beside its "Book" stream.
std::optional<WorkbookStream> findWorkbookStream(const cfb::CompoundFile& file);

}  // namespace engine::xls
