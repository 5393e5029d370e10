// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/WorkbookStream.h"

namespace engine::xls {
namespace {

// Only children of directory entry 0, the root, are searched. A storage with the name yields
// nothing, so the search can fall through to the other name.
std::optional<std::size_t> findStream(const cfb::CompoundFile& file, std::u16string_view name) {
    const auto id = file.child(0, name);
    if (id && file.entries()[*id].type == cfb::EntryType::Stream) {
        return id;
    }
    return std::nullopt;
}

}  // namespace

std::optional<WorkbookStream> findWorkbookStream(const cfb::CompoundFile& file) {
    // "Workbook" is tried first, so when both streams exist it wins over "Book".
    if (const auto id = findStream(file, u"Workbook")) {
        return WorkbookStream{*id, "Workbook stream"};
    }
    if (const auto id = findStream(file, u"Book")) {
        return WorkbookStream{*id, "Book stream"};
    }
    return std::nullopt;
}

}  // namespace engine::xls
