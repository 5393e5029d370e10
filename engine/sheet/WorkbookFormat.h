// SPDX-License-Identifier: Apache-2.0
// Which kind of workbook a document is, told once by its content when it is
// opened and carried with it: a save, the deep step and recompression ask
// the document, never the file again.
#pragma once

namespace engine {

enum class Format {
    Workbook,        // an XML workbook package (.xlsx, .xlsm, .xltx, .xltm)
    BinaryWorkbook,  // a binary workbook package (.xlsb)
    LegacyWorkbook,  // a compound file (.xls, .xlt, .xla)
};

// Whether the format is a zip package, which the deep step and
// recompression work on; a legacy workbook is saved as written.
inline bool isPackage(Format format) {
    return format != Format::LegacyWorkbook;
}

}  // namespace engine
