// SPDX-License-Identifier: Apache-2.0
// Where things are in a workbook stream: the globals substream, and for each
// sheet its BoundSheet entry and its own substream. Read once at open; all
// positions are byte offsets into the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::xls {

enum class BiffVersion { Biff5, Biff8 };

// What an encrypted workbook is told, as for an encrypted OOXML package: it
// cannot be rewritten without its password.
inline constexpr const char* kEncrypted =
    "the workbook is password-protected (encrypted); open it in a spreadsheet application, "
    "remove the password and try again";

struct SheetEntry {
    std::string name;                 // UTF-8
    std::uint8_t visibility = 0;      // 0 visible, 1 hidden, 2 very hidden
    std::uint8_t type = 0;            // 0 worksheet or dialog, 1 macro, 2 chart, 6 module
    std::size_t positionField = 0;    // where the BoundSheet record keeps the substream's position
    std::size_t begin = 0, end = 0;   // the substream, from its BOF to just after its EOF
    std::uint16_t substreamType = 0;  // the type its BOF names (0x0010 worksheet or dialog)

    bool isWorksheetCandidate() const { return type == 0 && substreamType == 0x0010; }
};

struct StreamLayout {
    BiffVersion version = BiffVersion::Biff8;
    std::size_t globalsEnd = 0;
    std::vector<SheetEntry> sheets;  // in workbook order
};

// Reads the globals and finds every sheet's substream. Throws EngineError:
// PasswordProtected for an encrypted workbook, UnsupportedFormat for versions
// before Excel 5, DamagedPart for records, positions or nesting that do not
// add up.
StreamLayout readLayout(std::string_view stream, const std::string& where);

// The end (just after the EOF) of the substream whose BOF is at `begin`,
// embedded substreams (charts on a worksheet) included.
std::size_t substreamEnd(std::string_view stream, std::size_t begin, const std::string& where);

}  // namespace engine::xls
