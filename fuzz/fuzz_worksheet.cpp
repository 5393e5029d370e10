// SPDX-License-Identifier: Apache-2.0
// libFuzzer target for the worksheet reader and writer: each input is taken as
// the XML of a worksheet, wrapped in an otherwise valid package (stored, so the
// mutations reach the XML rather than breaking the compression), then opened,
// trimmed and saved like any workbook.
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "enginetrim/TrimDriver.h"
#include "fuzz/FuzzWorkFolder.h"

namespace {

// Declares the workbook and sheet1 parts by name so the package opens with exactly the one
// worksheet the input fills; other .xml and .rels parts fall back to the Default types.
constexpr const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)";
constexpr const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// One sheet "S" whose r:id rId1 matches the relationship in kWorkbookRels.
constexpr const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target resolves against xl/, naming xl/worksheets/sheet1.xml, the part writePackage fills
// with the fuzz input.
constexpr const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";

// The buffer source is given 0 for freep, so libzip does not own or free data; the bytes must stay
// alive until zip_close writes the archive.
void addPart(zip_t* zip, const char* name, const void* data, std::size_t size) {
    zip_source_t* source = zip_source_buffer(zip, data, size, 0);
    const zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        std::abort();
    }
    // Stored, not deflated, so each mutated byte reaches the worksheet XML unchanged.
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

void writePackage(const std::string& path, const std::uint8_t* sheet, std::size_t size) {
    int error = 0;
    // ZIP_TRUNCATE empties the package left by the previous input, since every input reuses
    // input.xlsx.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        std::abort();
    }
    // These strings live until zip_close below, which keeps the buffers handed to addPart valid
    // while the archive is written.
    const std::string parts[][2] = {{"[Content_Types].xml", kContentTypes},
                                    {"_rels/.rels", kRootRels},
                                    {"xl/workbook.xml", kWorkbook},
                                    {"xl/_rels/workbook.xml.rels", kWorkbookRels}};
    for (const auto& part : parts) {
        addPart(zip, part[0].c_str(), part[1].data(), part[1].size());
    }
    // The fuzz bytes become the sheet part as they are; a zero-length input gives an empty part.
    addPart(zip, "xl/worksheets/sheet1.xml", sheet, size);
    if (zip_close(zip) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzzWorkFolder() + "/input.xlsx";
    const std::string output = fuzzWorkFolder() + "/output.xlsx";
    writePackage(input, data, size);
    // A refusal is a clean answer; any other exception escapes to libFuzzer as a finding.
    try {
        enginetrim::trimWorkbook(input, output);
    } catch (const automation::Error&) {
    }
    // Deleted so one input's output never lingers; the next writePackage truncates input.xlsx
    // itself.
    std::remove(output.c_str());
    return 0;
}
