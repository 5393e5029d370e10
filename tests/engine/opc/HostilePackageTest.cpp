// SPDX-License-Identifier: Apache-2.0
// Packages built to hurt: damaged parts the trim does not touch, declarations
// outside the worksheets, names that hide characters, entries sharing data,
// nesting and sizes meant to exhaust time or memory. Each is refused at open
// with the file named, or handled in time linear in its size.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "automation/Error.h"
#include "engine/OpenDocument.h"
#include "engine/WorkbookFile.h"
#include "engine/core/EngineError.h"
#include "tests/support/FaultySave.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;
using engine::ErrorKind;

namespace {

std::string openError(const std::string& path) {
    try {
        openWorkbook(path);
    } catch (const automation::Error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        return text;
    }
    return {};
}

// Opening fails with this kind of error, in this part when one is given, and
// the user's sentence names the file.
void expectRefused(const std::string& path, engine::ErrorKind kind, const std::string& part = {}) {
    EXPECT_NE(openError(path), "") << path << " opened";
    try {
        engine::openDocument(path);
    } catch (const engine::EngineError& e) {
        EXPECT_EQ(e.kind(), kind) << automation::kindCode(e.kind()) << " instead of "
                                  << automation::kindCode(kind) << ": " << e.what();
        // Where a format leaves where() empty, its reason names the part.
        const std::string place = e.where().empty() ? std::string(e.what()) : e.where();
        EXPECT_NE(place.find(part), std::string::npos) << e.what() << " should lie in " << part;
    }
}

const std::string kSheet = sheetXml(
    "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
    "<row r=\"40\" ht=\"30\" customHeight=\"1\"/></sheetData>");

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

void putLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// Where the central directory record of `name` starts.
std::size_t centralRecord(const std::string& bytes, const std::string& name) {
    for (auto p = bytes.find("PK\x01\x02"); p != std::string::npos;
         p = bytes.find("PK\x01\x02", p + 1)) {
        const std::size_t length =
            static_cast<unsigned char>(bytes[p + 28]) |
            static_cast<std::size_t>(static_cast<unsigned char>(bytes[p + 29])) << 8;
        if (bytes.compare(p + 46, length, name) == 0 && length == name.size()) {
            return p;
        }
    }
    throw std::runtime_error("no central record for " + name);
}

TEST(HostilePackage, ADamagedPartTheTrimDoesNotTouchIsRefusedAtOpen) {
    tess::test::TempDir dir;
    const std::string path = dir.file("crc.xlsx").toStdString();
    // Stored, so the flipped byte leaves the data readable and only its
    // CRC tells.
    writeWorkbook(path, {{"Data", kSheet}}, {{"xl/media/image1.png", std::string(4000, 'p')}});
    std::string bytes = readFile(path);
    const std::size_t record = centralRecord(bytes, "xl/media/image1.png");
    const std::size_t local = le32(bytes, record + 42);
    const std::size_t data =
        local + 30 + (le32(bytes, local + 26) & 0xFFFF) + (le32(bytes, local + 28) & 0xFFFF);
    bytes[data + 2000] ^= 0x01;
    writeFile(path, bytes);
    expectRefused(path, ErrorKind::DamagedPart, "xl/media/image1.png");

    // A part shorter than its directory entry says.
    writeWorkbook(path, {{"Data", kSheet}}, {{"xl/media/image1.png", std::string(4000, 'p')}});
    bytes = readFile(path);
    const std::size_t at = centralRecord(bytes, "xl/media/image1.png");
    putLe32(bytes, at + 24, 4100);
    putLe32(bytes, le32(bytes, at + 42) + 22, 4100);
    writeFile(path, bytes);
    expectRefused(path, ErrorKind::DamagedPart, "xl/media/image1.png");
}

TEST(HostilePackage, DeclarationsAreRefusedInEveryXmlPart) {
    tess::test::TempDir dir;
    const std::string path = dir.file("dtd.xlsx").toStdString();
    const std::string dtd =
        "<?xml version=\"1.0\"?>\n<!-- a comment first -->"
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaa\">]><x>&a;</x>";
    const auto parts = workbookParts({{"Data", kSheet}});
    for (const std::string part :
         {"[Content_Types].xml", "xl/styles.xml", "xl/sharedStrings.xml", "docProps/app.xml"}) {
        std::string xml = dtd;
        if (part == "[Content_Types].xml") {
            // Still a content types part a reader would use.
            xml = parts.at(part);
            xml.insert(xml.find("<Types"), "<!DOCTYPE Types [<!ENTITY e \"e\">]>");
        }
        writeWorkbook(path, {{"Data", kSheet}}, {{part, xml}});
        expectRefused(path, ErrorKind::DamagedPart, part);
    }
    // In UTF-16 too, with and without a byte order mark.
    std::string wide = "\xFF\xFE";
    for (char ch : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE x><x/>")) {
        wide += ch;
        wide += '\0';
    }
    writeWorkbook(path, {{"Data", kSheet}}, {{"xl/styles.xml", wide}});
    expectRefused(path, ErrorKind::DamagedPart, "xl/styles.xml");
    writeWorkbook(path, {{"Data", kSheet}}, {{"xl/styles.xml", wide.substr(2)}});
    expectRefused(path, ErrorKind::DamagedPart, "xl/styles.xml");
    // Declarations quoted as text after the root element are no declaration.
    writeWorkbook(
        path, {{"Data", kSheet}},
        {{"xl/sharedStrings.xml", "<sst><si><t>&lt;!DOCTYPE</t></si><!-- <!DOCTYPE x> --></sst>"}});
    EXPECT_EQ(openError(path), "");
}

TEST(HostilePackage, PackagesMissingOrRepeatingStructureAreRefusedNamingTheInput) {
    tess::test::TempDir dir;
    const std::string path = dir.file("types.xlsx").toStdString();
    auto parts = workbookParts({{"Data", kSheet}});
    std::vector<std::pair<std::string, std::string>> noTypes;
    for (const auto& part : parts) {
        if (part.first != "[Content_Types].xml") {
            noTypes.push_back(part);
        }
    }
    writeZip(path, noTypes);
    expectRefused(path, ErrorKind::DamagedPackage, "[Content_Types].xml");

    // Two identical folder entries: refused at open, not by the save.
    std::vector<std::pair<std::string, std::string>> folders{
        {"[Content_Types].xml", parts["[Content_Types].xml"]}, {"xl/", ""}, {"xm/", ""}};
    for (const auto& part : parts) {
        if (part.first != "[Content_Types].xml") {
            folders.push_back(part);
        }
    }
    writeZip(path, folders);
    std::string bytes = readFile(path);
    for (auto p = bytes.find("xm/"); p != std::string::npos; p = bytes.find("xm/", p + 1)) {
        bytes[p + 1] = 'l';
    }
    writeFile(path, bytes);
    expectRefused(path, ErrorKind::DamagedPackage, "xl/");
}

TEST(HostilePackage, NamesWithControlCharactersAreRefusedAsStored) {
    tess::test::TempDir dir;
    const std::string path = dir.file("names.xlsx").toStdString();
    // A second "xl/worksheets/sheet1.xml" for readers that cut names at the
    // NUL; libzip shows a space there, so only the stored bytes tell.
    for (const char hidden : {'\0', '\x1b', '\n', '\x7f'}) {
        writeWorkbook(path, {{"Data", kSheet}}, {{"xl/worksheets/sheet1.xmlZevil", kSheet}});
        std::string bytes = readFile(path);
        for (auto p = bytes.find("xmlZevil"); p != std::string::npos;
             p = bytes.find("xmlZevil", p + 1)) {
            bytes[p + 3] = hidden;
        }
        writeFile(path, bytes);
        expectRefused(path, ErrorKind::DamagedPackage);
        const std::string error = openError(path);
        // The name reaches the message escaped, never as the raw byte.
        EXPECT_EQ(error.find(hidden), std::string::npos) << error;
    }
    // An element name of a megabyte gives a message of a line, start and end kept.
    writeWorkbook(path, {{"Data", "<x" + std::string(1 << 20, 'n') + "\x1b[2J/>"}});
    expectRefused(path, ErrorKind::DamagedPart, "xl/worksheets/sheet1.xml");
    const std::string error = openError(path);
    EXPECT_LT(error.size(), 1000u);
    EXPECT_NE(error.find("<xnnn"), std::string::npos) << error;
    EXPECT_NE(error.find("nnn\\x1B[2J"), std::string::npos) << error;
}

TEST(HostilePackage, EntriesSharingTheirDataAreRefused) {
    tess::test::TempDir dir;
    const std::string path = dir.file("overlap.xlsx").toStdString();
    std::vector<TestSheet> sheets;
    for (int i = 1; i <= 30; ++i) {
        sheets.push_back({"S" + std::to_string(i), kSheet});
    }
    writeWorkbook(path, sheets);
    // Every sheet's entry points at the first sheet's data, as thirty names
    // for one inflating stream would.
    std::string bytes = readFile(path);
    const std::uint32_t first = le32(bytes, centralRecord(bytes, "xl/worksheets/sheet1.xml") + 42);
    for (int i = 2; i <= 30; ++i) {
        putLe32(bytes,
                centralRecord(bytes, "xl/worksheets/sheet" + std::to_string(i) + ".xml") + 42,
                first);
    }
    writeFile(path, bytes);
    expectRefused(path, ErrorKind::DamagedPackage);
}

// Nested extension conditional formats: each level's body used to be copied
// into its parent's, so the save took time quadratic in the nesting (minutes
// at this depth; bench/run-nesting-bench.sh measures it). Every level keeps
// its clipped range.
TEST(HostilePackage, DeepNestingIsClippedAtEveryLevel) {
    tess::test::TempDir dir;
    const std::string path = dir.file("nested.xlsx").toStdString();
    constexpr int kDepth = 100000;
    std::string nested;
    nested.reserve(kDepth * 80);
    const std::string open = "<x14:conditionalFormatting><xm:sqref>A1:B50</xm:sqref>";
    for (int i = 0; i < kDepth; ++i) {
        nested += open;
    }
    for (int i = 0; i < kDepth; ++i) {
        nested += "</x14:conditionalFormatting>";
    }
    const std::string sheet = sheetXml(
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
        "<row r=\"40\" ht=\"30\" customHeight=\"1\"/></sheetData>"
        "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
        "<x14:conditionalFormattings>" +
        nested + "</x14:conditionalFormattings></ext></extLst>");
    writeWorkbook(path, {{"Data", sheet}});
    auto opened = openWorkbook(path);
    trimWorksheets(*opened.book);
    const std::string out = dir.file("out.xlsx").toStdString();
    opened.book->saveAs(out);
    std::string saved;
    for (const auto& [name, bytes] : readZip(out)) {
        if (name == "xl/worksheets/sheet1.xml") {
            saved = bytes;
        }
    }
    std::size_t kept = 0;
    // Rows 2 to 40 were deleted: the ranges end at row 11 now, at every level.
    for (auto p = saved.find("<xm:sqref>A1:B11</xm:sqref>"); p != std::string::npos;
         p = saved.find("<xm:sqref>A1:B11</xm:sqref>", p + 1)) {
        ++kept;
    }
    EXPECT_EQ(kept, static_cast<std::size_t>(kDepth));
}

// Six sheets each holding 45 MB outside their cell data: within the bound
// one at a time, past it together.
TEST(HostilePackage, MemoryOutsideTheCellsIsBoundedForTheWholeWorkbook) {
    tess::test::TempDir dir;
    const std::string path = dir.file("frames.xlsx").toStdString();
    const std::string script = R"PY(
import sys, zipfile
main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
count = int(sys.argv[2])
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")
    z.writestr("_rels/.rels", "<Relationships xmlns=\"%s\"><Relationship Id=\"r\" Type=\"%s/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" % (pkg, rel))
    sheets = "".join("<sheet name=\"S%d\" sheetId=\"%d\" r:id=\"r%d\"/>" % (i, i, i) for i in range(count))
    z.writestr("xl/workbook.xml", "<workbook xmlns=\"%s\" xmlns:r=\"%s\"><sheets>%s</sheets></workbook>" % (main, rel, sheets))
    rels = "".join("<Relationship Id=\"r%d\" Type=\"%s/worksheet\" Target=\"worksheets/s%d.xml\"/>" % (i, rel, i) for i in range(count))
    z.writestr("xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"%s\">%s</Relationships>" % (pkg, rels))
    for i in range(count):
        with z.open("xl/worksheets/s%d.xml" % i, "w") as f:
            f.write(("<worksheet xmlns=\"%s\"><sheetData/><headerFooter><oddHeader>" % main).encode())
            for _ in range(45):
                f.write(b"h" * (1 << 20))
            f.write(b"</oddHeader></headerFooter></worksheet>")
print("ok")
)PY";
    ASSERT_EQ(runPython(script, {path, "1"}), "ok\n");
    EXPECT_EQ(openError(path), "");
    ASSERT_EQ(runPython(script, {path, "6"}), "ok\n");
    expectRefused(path, ErrorKind::LimitExceeded);
}

// The engine's own save, with its writes failing part way: the target keeps
// its earlier bytes, nothing else is left, and the reason is the system's.
TEST(HostilePackage, AFailingWriteNeverReplacesAnEarlierSave) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    writeWorkbook(input, {{"Data", kSheet}});
    engine::WorkbookFile file(input, &engine::openDocument);
    const std::string target = dir.file("out.xlsx").toStdString();
    writeFile(target, "earlier save");

    for (const std::uint64_t budget : {0, 30, 200}) {
        try {
            const auto fault = tess::test::FaultySave::writesFailAfter(budget).install();
            file.saveAs(target);
            ADD_FAILURE() << "a save failing after " << budget << " bytes succeeded";
        } catch (const automation::Error& e) {
            EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(readFile(target), "earlier save");
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u) << "only the input and the earlier save";
}

}  // namespace

namespace {

// tessaline-cli saves straight to the output through the engine: a private
// input gives a private output, and a link at the output is replaced.
TEST(HostilePackage, SavedCopiesAreNoMoreReadableThanTheInputAndReplaceLinks) {
    tess::test::TempDir dir;
    const std::string input = dir.file("in.xlsx").toStdString();
    writeWorkbook(input, {{"Data", kSheet}});
    namespace fs = std::filesystem;
    fs::permissions(input, fs::perms::owner_read | fs::perms::owner_write);
    const std::string other = dir.write("precious.txt", "precious").toStdString();
    const std::string target = dir.file("out.xlsx").toStdString();
    fs::create_symlink(other, target);

    auto opened = openWorkbook(input);
    trimWorksheets(*opened.book);
    opened.book->saveAs(target);
    EXPECT_EQ(readFile(other), "precious");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
