// SPDX-License-Identifier: Apache-2.0
// Every way a file can be unfit to reduce, in one table: opening it fails with
// the right kind of error (and the part it lies in, where that is known), the
// user's sentence names the file around the engine's reason, and nothing is
// written, the input least of all. Packages made by make_broken.py and files
// made here on the spot sit side by side.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "automation/Error.h"
#include "engine/OpenDocument.h"
#include "engine/core/EngineError.h"
#include "engine/opc/Inflater.h"
#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;
using engine::ErrorKind;

namespace {

namespace fs = std::filesystem;

std::string withSheet(const tess::test::TempDir& dir, const std::string& sheet) {
    const std::string path = dir.file("book.xlsx").toStdString();
    writeWorkbook(path, {{"Data", sheet}});
    return path;
}

// Replaces every occurrence of `from` by `to` (same length) in the file's
// bytes: in the local header and the central directory alike.
void patch(const std::string& path, const std::string& from, const std::string& to) {
    std::string bytes = readFile(path);
    for (auto p = bytes.find(from); p != std::string::npos; p = bytes.find(from, p + 1)) {
        bytes.replace(p, from.size(), to);
    }
    writeFile(path, bytes);
}

// Sets the uncompressed size a zip entry declares, in its local header and
// in the central directory.
// Sets a field of the part's local header and central record (at the given
// offsets in each) to `value`, `width` bytes little-endian.
void declareField(const std::string& path, const std::string& name, std::size_t local,
                  std::size_t central, int width, std::uint32_t value) {
    std::string bytes = readFile(path);
    auto put = [&](std::size_t at) {
        for (int i = 0; i < width; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    for (auto p = bytes.find(name); p != std::string::npos; p = bytes.find(name, p + 1)) {
        if (p >= 30 && bytes.compare(p - 30, 4, "PK\x03\x04") == 0) {
            put(p - 30 + local);
        } else if (p >= 46 && bytes.compare(p - 46, 4, "PK\x01\x02") == 0) {
            put(p - 46 + central);
        }
    }
    writeFile(path, bytes);
}

void declareSize(const std::string& path, const std::string& name, std::uint32_t size) {
    declareField(path, name, 22, 24, 4, size);
}

std::string compoundFile() {
    std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    return compound + std::string(1000, '\0');
}

using Maker = std::function<std::string(const tess::test::TempDir&)>;

// A file made by make_broken.py.
Maker made(const char* name) {
    return [name](const tess::test::TempDir&) { return std::string(TESS_BROKEN_DIR "/") + name; };
}

// A bundled real workbook, copied so the check that nothing is written
// beside it looks at a folder of its own.
Maker bundled(const char* name) {
    return [name](const tess::test::TempDir& dir) {
        return tess::test::copyDataFile(name, dir.file(QString::fromUtf8(name)).toStdString());
    };
}

Maker bytes(const char* name, std::string contents) {
    return [name, contents](const tess::test::TempDir& dir) {
        return dir.write(QString::fromUtf8(name), QByteArray::fromStdString(contents))
            .toStdString();
    };
}

// A worksheet large enough to be read ahead on a second thread, `first`
// before its rows.
Maker largeSheet(const std::string& first) {
    return [first](const tess::test::TempDir& dir) {
        std::string rows = first;
        for (int r = 1; rows.size() < (std::size_t{6} << 20); ++r) {
            const std::string n = std::to_string(r);
            rows += "<row r=\"" + n + "\" s=\"1\" customFormat=\"1\"><c r=\"A" + n +
                    "\" s=\"1\"/></row>";
        }
        return withSheet(dir, sheetXml("<sheetData>" + rows + "</sheetData>"));
    };
}

Maker sheet(const std::string& xml) {
    return [xml](const tess::test::TempDir& dir) { return withSheet(dir, xml); };
}

struct Broken {
    std::string name;
    Maker make;
    ErrorKind kind;
    // The part the failure lies in, as where() gives it or, when a format
    // leaves where() empty, as its reason names it; empty: not checked.
    std::string where;
};

void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name;
}

std::vector<Broken> brokenInputs() {
    const std::string empty = sheetXml("<sheetData/>");
    return {
        // Not a workbook at all, or not readable as a file.
        {"not_a_zip", made("not-a-zip.xlsx"), ErrorKind::NotAWorkbook, ""},
        {"text", bytes("text.xlsx", "just some text"), ErrorKind::NotAWorkbook, ""},
        {"empty_file", bundled("openpyxl-null_file.xlsx"), ErrorKind::NotAWorkbook, ""},
        {"missing",
         [](const tess::test::TempDir& dir) { return dir.file("missing.xlsx").toStdString(); },
         ErrorKind::CannotRead, ""},
        {"folder",
         [](const tess::test::TempDir& dir) { return dir.mkdir("folder.xlsx").toStdString(); },
         ErrorKind::CannotRead, ""},
        // A pipe is refused at once instead of blocking the open.
        {"pipe",
         [](const tess::test::TempDir& dir) {
             const std::string pipe = dir.file("pipe.xlsx").toStdString();
             EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
             return pipe;
         },
         ErrorKind::CannotRead, ""},
        {"no_workbook_part", made("no-workbook-part.xlsx"), ErrorKind::NotAWorkbook, ""},
        {"only_a_readme",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("nowb.xlsx").toStdString();
             writeZip(path, {{"readme.txt", "hello"}});
             return path;
         },
         ErrorKind::NotAWorkbook, ""},
        // The container is damaged.
        {"truncated", made("truncated.xlsx"), ErrorKind::DamagedPackage, ""},
        {"cut_in_half",
         [](const tess::test::TempDir& dir) {
             const std::string good = withSheet(dir, sheetXml("<sheetData/>")),
                               whole = readFile(good);
             return dir
                 .write("cut.xlsx", QByteArray::fromStdString(whole.substr(0, whole.size() / 2)))
                 .toStdString();
         },
         ErrorKind::DamagedPackage, ""},
        {"damaged_compound_file", bytes("old.xls", compoundFile()), ErrorKind::DamagedPackage, ""},
        {"duplicate_part_names", made("duplicate-part-names.xlsx"), ErrorKind::DamagedPackage, ""},
        {"part_stored_twice_by_case",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("twice.xlsx").toStdString();
             writeWorkbook(path, {{"Data", sheetXml("<sheetData/>")}}, {{"xl/styles.xmz", "x"}});
             patch(path, "xl/styles.xmz", "xl/styles.xml");
             return path;
         },
         ErrorKind::DamagedPackage, ""},
        // Names that differ only in case are one part to a spreadsheet application.
        {"part_names_differing_in_case",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("cased.xlsx").toStdString();
             writeWorkbook(path, {{"Data", sheetXml("<sheetData/>")}}, {{"xl/styles.xmz", "x"}});
             patch(path, "xl/styles.xmz", "xl/STYLES.XML");
             return path;
         },
         ErrorKind::DamagedPackage, ""},
        {"absolute_part_name", made("absolute-part-name.xlsx"), ErrorKind::DamagedPackage, ""},
        {"dotdot_part_name", made("dotdot-part-name.xlsx"), ErrorKind::DamagedPackage, ""},
        {"part_name_leading_outside",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("escape.xlsx").toStdString();
             writeWorkbook(path, {{"Data", sheetXml("<sheetData/>")}}, {{"xl/aa/evil.xml", "x"}});
             patch(path, "xl/aa/evil.xml", "xl/../evil.xml");
             return path;
         },
         ErrorKind::DamagedPackage, ""},
        // A part is missing, related wrongly or damaged.
        {"workbook_part_missing", made("workbook-part-missing.xlsx"), ErrorKind::NotAWorkbook, ""},
        {"broken_relationship", made("broken-relationship.xlsx"), ErrorKind::DamagedPart, ""},
        {"relationship_to_a_missing_sheet",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("rel.xlsx").toStdString();
             auto parts = workbookParts({{"Data", sheetXml("<sheetData/>")}});
             std::string rels = parts["xl/_rels/workbook.xml.rels"];
             rels.replace(rels.find("sheet1.xml"), 10, "sheet9.xml");
             writeWorkbook(path, {{"Data", sheetXml("<sheetData/>")}},
                           {{"xl/_rels/workbook.xml.rels", rels}});
             return path;
         },
         ErrorKind::DamagedPart, ""},
        // Two sheets on one part would overwrite each other's trimming.
        {"two_sheets_share_a_part",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("shared.xlsx").toStdString();
             const std::vector<TestSheet> two{{"One", sheetXml("<sheetData/>")},
                                              {"Two", sheetXml("<sheetData/>")}};
             std::string rels = workbookParts(two)["xl/_rels/workbook.xml.rels"];
             rels.replace(rels.find("sheet2.xml"), 10, "sheet1.xml");
             writeWorkbook(path, two, {{"xl/_rels/workbook.xml.rels", rels}});
             return path;
         },
         ErrorKind::DamagedPart, "sheets \"One\" and \"Two\" share the part"},
        {"sheet_not_xml", made("sheet-not-xml.xlsx"), ErrorKind::DamagedPart,
         "xl/worksheets/sheet1.xml"},
        {"sheet_data_unterminated",
         sheet(sheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")),
         ErrorKind::DamagedPart, "xl/worksheets/sheet1.xml"},
        {"column_beyond_xfd", made("column-beyond-xfd.xlsx"), ErrorKind::DamagedPart,
         "xl/worksheets/sheet1.xml"},
        {"cell_xfe1",
         sheet(sheetXml("<sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"
                        "</sheetData>")),
         ErrorKind::DamagedPart, "xl/worksheets/sheet1.xml"},
        {"row_beyond_limit", made("row-beyond-limit.xlsx"), ErrorKind::DamagedPart,
         "xl/worksheets/sheet1.xml"},
        {"empty_row_beyond_limit", sheet(sheetXml("<sheetData><row r=\"1048577\"/></sheetData>")),
         ErrorKind::DamagedPart, "xl/worksheets/sheet1.xml"},
        {"rows_out_of_order", made("rows-out-of-order.xlsx"), ErrorKind::DamagedPart,
         "xl/worksheets/sheet1.xml"},
        {"empty_rows_out_of_order",
         sheet(sheetXml("<sheetData><row r=\"5\"/><row r=\"3\"/></sheetData>")),
         ErrorKind::DamagedPart, "xl/worksheets/sheet1.xml"},
        // A binary workbook part is read by its records: one cut short is refused.
        {"binary_workbook_part_cut_short",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("b.xlsb").toStdString();
             auto parts = workbookParts({{"Data", sheetXml("<sheetData/>")}});
             std::string rels = parts["_rels/.rels"];
             rels.replace(rels.find("workbook.xml"), 12, "workbook.bin");
             writeWorkbook(
                 path, {{"Data", sheetXml("<sheetData/>")}},
                 {{"_rels/.rels", rels}, {"xl/workbook.bin", std::string("\x83\x01\x05", 3)}});
             return path;
         },
         ErrorKind::DamagedPart, "xl/workbook.bin"},
        // Encrypted: told by content, not by name.
        {"encrypted_ooxml", bundled("poi-protected_passtika.xlsx"), ErrorKind::PasswordProtected,
         ""},
        {"encrypted_xlsb", bundled("calamine-pass_protected.xlsb"), ErrorKind::PasswordProtected,
         ""},
        {"encrypted_xls", bundled("poi-password.xls"), ErrorKind::PasswordProtected, ""},
        {"encryption_info_without_extension",
         [](const tess::test::TempDir& dir) {
             std::string compound = compoundFile();
             for (char ch : std::string("EncryptionInfo")) {
                 compound += ch;
                 compound += '\0';
             }
             return dir.write("locked", QByteArray::fromStdString(compound)).toStdString();
         },
         ErrorKind::PasswordProtected, ""},
        // The earliest versions have no compound file: just a BOF record.
        {"biff4_stream", bytes("older.XLS", std::string("\x09\x04\x06\x00\x00\x00\x10\x00", 8)),
         ErrorKind::UnsupportedFormat, ""},
        // Bounds on what a part may hold or declare.
        {"zip_bomb", made("zip-bomb.xlsx"), ErrorKind::LimitExceeded, "xl/worksheets/sheet1.xml"},
        {"lying_size", made("lying-size.xlsx"), ErrorKind::LimitExceeded,
         "xl/worksheets/sheet1.xml"},
        {"inflates_past_declared_size",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("bomb.xlsx").toStdString();
             writeWorkbook(
                 path,
                 {{"Data", sheetXml("<sheetData>" + std::string(100000, ' ') + "</sheetData>")}});
             declareSize(path, "xl/worksheets/sheet1.xml", 1000);
             return path;
         },
         ErrorKind::LimitExceeded, "xl/worksheets/sheet1.xml"},
        // Sound data in a method this build does not inflate (LZMA): not damage.
        {"lzma_part",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("lzma.xlsx").toStdString();
             writeWorkbook(path, {{"Data", sheetXml("<sheetData/>")}});
             declareField(path, "xl/worksheets/sheet1.xml", 8, 10, 2, 14);
             return path;
         },
         ErrorKind::UnsupportedFormat, "xl/worksheets/sheet1.xml"},
        // Document type declarations could declare and expand entities.
        {"dtd_entity", made("dtd-entity.xlsx"), ErrorKind::DamagedPart, "xl/worksheets/sheet1.xml"},
        {"dtd_in_worksheet",
         sheet("<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]>" +
               sheetXml("<sheetData/>").substr(56)),
         ErrorKind::DamagedPart, "xl/worksheets/sheet1.xml"},
        // A bare declaration declares no entity but could still name an external one.
        {"bare_dtd_in_worksheet",
         [](const tess::test::TempDir& dir) {
             std::string xml = sheetXml("<sheetData/>");
             xml.insert(xml.find("<worksheet"),
                        "<!DOCTYPE worksheet SYSTEM \"http://example.invalid/x.dtd\">");
             return withSheet(dir, xml);
         },
         ErrorKind::DamagedPart, "xl/worksheets/sheet1.xml"},
        // Read ahead on a second thread: the scan refuses it at its start
        // while the inflate goes on, and the open stops the inflate.
        {"large_sheet_malformed_at_start", largeSheet("<row r=\"9\"/>"), ErrorKind::DamagedPart,
         "xl/worksheets/sheet1.xml"},
        {"bare_dtd_in_workbook",
         [](const tess::test::TempDir& dir) {
             const std::string path = dir.file("dtd.xlsx").toStdString();
             const std::vector<TestSheet> sheets = {{"Data", sheetXml("<sheetData/>")}};
             std::string part = workbookParts(sheets)["xl/workbook.xml"];
             part.insert(part.find("<workbook"), "<!DOCTYPE workbook SYSTEM \"x.dtd\">");
             writeWorkbook(path, sheets, {{"xl/workbook.xml", part}});
             return path;
         },
         ErrorKind::DamagedPart, "xl/workbook.xml"},
    };
}

std::vector<std::string> folderListing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

using engine::opc::InflaterKind;

// Each case through each inflater of the build, so that the checks on what
// a part inflates to hold for the fallback as well.
class BrokenInput : public testing::TestWithParam<std::tuple<Broken, InflaterKind>> {
  protected:
    void SetUp() override { engine::opc::chooseInflater(std::get<1>(GetParam())); }
    void TearDown() override {
        engine::opc::chooseInflater(engine::opc::availableInflaters().front());
    }
};

TEST_P(BrokenInput, IsRefusedAtOpenWithItsKindAndNothingIsWritten) {
    const Broken& broken = std::get<0>(GetParam());
    tess::test::TempDir dir;
    const std::string path = broken.make(dir);
    const fs::path folder = fs::path(path).parent_path();
    const bool regular = fs::is_regular_file(path);
    const std::string before = regular ? readFile(path) : std::string();
    const auto listing = folderListing(folder);

    std::string reason;
    try {
        engine::openDocument(path);
        ADD_FAILURE() << "the engine opened " << path;
    } catch (const engine::EngineError& e) {
        reason = e.what();
        EXPECT_EQ(e.kind(), broken.kind) << automation::kindCode(e.kind()) << " instead of "
                                         << automation::kindCode(broken.kind) << ": " << e.what();
        const std::string place = e.where().empty() ? std::string(e.what()) : e.where();
        EXPECT_NE(place.find(broken.where), std::string::npos) << e.what();
        // A sheet that cannot be read is named as the user knows it, beside its part.
        if (broken.where.rfind("xl/worksheets/", 0) == 0) {
            EXPECT_NE(reason.find("worksheet \""), std::string::npos) << reason;
        }
        EXPECT_EQ(std::string(e.what()).find(path), std::string::npos)
            << "the engine's reason names the file; the sentence around it does that";
    }
    // The user's sentence: composed once, around the engine's reason.
    try {
        openWorkbook(path);
        ADD_FAILURE() << "the automation interface opened " << path;
    } catch (const automation::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open " + path + ": " + reason);
    }
    if (regular) {
        EXPECT_EQ(readFile(path), before) << "the input changed";
    }
    EXPECT_EQ(folderListing(folder), listing) << "something was written beside the input";
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenInput,
                         testing::Combine(testing::ValuesIn(brokenInputs()),
                                          testing::ValuesIn(engine::opc::availableInflaters())),
                         [](const testing::TestParamInfo<std::tuple<Broken, InflaterKind>>& p) {
                             return std::get<0>(p.param).name + "_" +
                                    engine::opc::inflaterName(std::get<1>(p.param));
                         });

}  // namespace
