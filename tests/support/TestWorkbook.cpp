// SPDX-License-Identifier: Apache-2.0
#include "tests/support/TestWorkbook.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/Objects.h"
#include "engine/OpenDocument.h"
#include "tests/support/Command.h"
#include "trim/TrimWorksheets.h"

namespace tess::test {

// Wraps `body` in a worksheet root that declares the main and relationships namespaces, so the
// body may use r: attributes.
std::string sheetXml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           body + "</worksheet>";
}

// Sheet i gets the number n = i + 1 for its part name, its sheetId and its relationship id. For
// example, the second sheet becomes xl/worksheets/sheet2.xml with rId2. Names are pasted into the
// XML as given, so they must already be valid attribute text.
std::map<std::string, std::string> workbookParts(const std::vector<TestSheet>& sheets) {
    std::map<std::string, std::string> parts;
    std::string overrides, sheetList, rels;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        overrides += "<Override PartName=\"/xl/worksheets/sheet" + n +
                     ".xml\" "
                     "ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        sheetList +=
            "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        parts["xl/worksheets/sheet" + n + ".xml"] = sheets[i].xml;
    }
    // Default types cover .rels and .xml. Each part that is not plain XML gets an override: the
    // workbook, the styles and every sheet.
    parts["[Content_Types].xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>" +
        overrides + "</Types>";
    parts["_rels/.rels"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    parts["xl/workbook.xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
        sheetList + "</sheets></workbook>";
    // The styles relationship has the id rIdS, so it can never clash with the numbered rIdN ids of
    // the sheets.
    parts["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        rels +
        "<Relationship Id=\"rIdS\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    // The two cellXfs give style 0 with number format 0 and style 1 with number format 2. A test
    // cell can therefore carry s="1" to get a style that applies a number format.
    parts["xl/styles.xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
        "xfId=\"0\"/>"
        "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyNumberFormat=\"1\"/></cellXfs>"
        "</styleSheet>";
    return parts;
}

// Any existing file is removed first. Parts are added in the order given, and that order is the
// order of the package. Throws std::runtime_error when the archive cannot be created or written.
void writeZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& parts) {
    std::remove(path.c_str());
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        throw std::runtime_error("cannot create " + path);
    }
    for (const auto& [name, bytes] : parts) {
        // libzip releases the buffer with free().
        auto* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
        if (bytes.empty()) {
            std::free(copy);
            copy = nullptr;
        }
        std::copy(bytes.begin(), bytes.end(), copy);
        zip_source_t* src = zip_source_buffer(z, copy, bytes.size(), copy ? 1 : 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        // Applications store media and binary parts without compressing them.
        if (name.ends_with(".png") || name.ends_with(".bin")) {
            zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
    }
    // libzip writes the archive only at zip_close, so write errors surface here.
    if (zip_close(z) != 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Extra parts are added, or replace a generated part of the same name. For example, an extra
// xl/styles.xml replaces the default styles.
void writeWorkbook(const std::string& path, const std::vector<TestSheet>& sheets,
                   const std::map<std::string, std::string>& extra) {
    auto parts = workbookParts(sheets);
    for (const auto& [name, bytes] : extra) {
        parts[name] = bytes;
    }
    // Package order as applications write it: content types first.
    std::vector<std::pair<std::string, std::string>> ordered;
    // [Content_Types].xml goes first. Every other part follows in the map's sorted name order.
    ordered.emplace_back("[Content_Types].xml", parts["[Content_Types].xml"]);
    for (const auto& entry : parts) {
        if (entry.first != "[Content_Types].xml") {
            ordered.push_back(entry);
        }
    }
    writeZip(path, ordered);
}

// Returns each entry's name and inflated bytes in archive order. Throws when an entry cannot be
// opened or reads back short.
std::vector<std::pair<std::string, std::string>> readZip(const std::string& path) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<std::pair<std::string, std::string>> parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!f || zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
            throw std::runtime_error(std::string("cannot inflate ") + st.name);
        }
        zip_fclose(f);
        parts.emplace_back(st.name, bytes);
    }
    zip_discard(z);
    return parts;
}

// Returns a part's bytes as stored, still compressed, as "method:crc:bytes". Comparing two of
// these tells whether a part was carried over byte for byte, with its compression too, and not
// merely with equal contents. Throws when the archive cannot be opened or holds no such part.
std::string rawPart(const std::string& path, const std::string& name) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    const zip_int64_t i = z ? zip_name_locate(z, name.c_str(), 0) : -1;
    if (i < 0) {
        throw std::runtime_error("no part " + name + " in " + path);
    }
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string bytes(st.comp_size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
    zip_fread(f, bytes.data(), st.comp_size);
    zip_fclose(f);
    zip_discard(z);
    return std::to_string(st.comp_method) + ":" + std::to_string(st.crc) + ":" + bytes;
}

// Trims with a default TrimProgress that is thrown away afterwards.
void trimWorksheets(automation::Workbook& workbook) {
    tess::TrimProgress quiet;
    tess::TrimWorksheets(workbook, quiet);
}

// The application is made with engine::openDocument as its opener. The book that its workbooks
// open from `path` is returned together with it in Opened.
Opened openWorkbook(const std::string& path) {
    Opened o;
    o.app = engine::createApplication(&engine::openDocument);
    o.book = o.app->workbooks()->open(path);
    return o;
}

// Opens `input`, trims its worksheets and saves the result as `name` inside `dir`. Returns the
// path it saved to.
std::string trimAndSave(const TempDir& dir, const std::string& input, const std::string& name) {
    auto opened = openWorkbook(input);
    trimWorksheets(*opened.book);
    const std::string output = dir.file(QString::fromStdString(name)).toStdString();
    opened.book->saveAs(output);
    return output;
}

// The script and each argument are wrapped in single quotes for the shell, so none of them may
// contain a single quote. Returns only the command's output.
std::string runPython(const std::string& script, const std::vector<std::string>& args) {
    std::string command = "/usr/bin/python3 -c '" + script + "'";
    for (const auto& a : args) {
        command += " '" + a + "'";
    }
    return tess::test::runCommand(command).output;
}

}  // namespace tess::test
