// Files the engine must refuse at open, each with a description that names
// the file and says what is wrong, without crashing or hanging.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/engine/TestWorkbook.h"
#include "tests/support/TempDir.h"

using namespace enginetest;

namespace {

// The description Open gives, or "" when it opens.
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
void declareSize(const std::string& path, const std::string& name, std::uint32_t size) {
    std::string bytes = readFile(path);
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    };
    for (auto p = bytes.find(name); p != std::string::npos; p = bytes.find(name, p + 1)) {
        if (p >= 30 && bytes.compare(p - 30, 4, "PK\x03\x04") == 0) {
            put(p - 30 + 22);
        } else if (p >= 46 && bytes.compare(p - 46, 4, "PK\x01\x02") == 0) {
            put(p - 46 + 24);
        }
    }
    writeFile(path, bytes);
}

void expectMentions(const std::string& error, const std::string& what) {
    EXPECT_NE(error.find(what), std::string::npos)
        << "\"" << error << "\" should mention \"" << what << "\"";
}

}  // namespace

TEST(BadInput, FilesThatAreNoWorkbookPackage) {
    tess::test::TempDir dir;
    expectMentions(openError(dir.write("text.xlsx", "just some text").toStdString()),
                   "not a zip package");
    expectMentions(openError(dir.file("missing.xlsx").toStdString()), "cannot read the file");
    expectMentions(openError(dir.mkdir("folder.xlsx").toStdString()), "folder");

    const std::string good = withSheet(dir, sheetXml("<sheetData/>"));
    const std::string bytes = readFile(good);
    expectMentions(openError(dir.write("cut.xlsx",
                                       QByteArray::fromStdString(bytes.substr(0, bytes.size() / 2)))
                                 .toStdString()),
                   "damaged or truncated");

    const std::string noWorkbook = dir.file("nowb.xlsx").toStdString();
    writeZip(noWorkbook, {{"readme.txt", "hello"}});
    expectMentions(openError(noWorkbook), "no workbook part");

    const std::string brokenRel = dir.file("rel.xlsx").toStdString();
    auto parts = workbookParts({{"Data", sheetXml("<sheetData/>")}});
    std::string rels = parts["xl/_rels/workbook.xml.rels"];
    rels.replace(rels.find("sheet1.xml"), 10, "sheet9.xml");
    writeWorkbook(brokenRel, {{"Data", sheetXml("<sheetData/>")}},
                  {{"xl/_rels/workbook.xml.rels", rels}});
    expectMentions(openError(brokenRel), "broken relationship");
}

TEST(BadInput, EncryptedLegacyAndBinaryWorkbooksAreNamedAsSuch) {
    tess::test::TempDir dir;
    std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    compound += std::string(1000, '\0');
    const std::string legacy =
        dir.write("old.xls", QByteArray::fromStdString(compound)).toStdString();
    expectMentions(openError(legacy), "compound file");  // a damaged one
    // A pipe is refused at once instead of blocking the open.
    const std::string pipe = dir.file("pipe.xlsx").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    expectMentions(openError(pipe), "not a regular file");
    // The earliest versions have no compound file: just a BOF record.
    const std::string biff4 =
        dir.write("older.XLS", QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00", 8)).toStdString();
    expectMentions(openError(biff4), "legacy binary workbook");
    for (char ch : std::string("EncryptionInfo")) {
        compound += ch;
        compound += '\0';
    }
    // Told by content, not by name.
    const std::string encrypted =
        dir.write("locked", QByteArray::fromStdString(compound)).toStdString();
    expectMentions(openError(encrypted), "password-protected");

    // A binary workbook part is read by its records: one cut short is refused.
    const std::string binary = dir.file("b.xlsb").toStdString();
    auto parts = workbookParts({{"Data", sheetXml("<sheetData/>")}});
    std::string rels = parts["_rels/.rels"];
    rels.replace(rels.find("workbook.xml"), 12, "workbook.bin");
    writeWorkbook(binary, {{"Data", sheetXml("<sheetData/>")}},
                  {{"_rels/.rels", rels}, {"xl/workbook.bin", std::string("\x83\x01\x05", 3)}});
    expectMentions(openError(binary), "xl/workbook.bin");
}

TEST(BadInput, UnsafeOrInconsistentPackagesAreRefused) {
    tess::test::TempDir dir;
    const std::string escaping = dir.file("escape.xlsx").toStdString();
    writeWorkbook(escaping, {{"Data", sheetXml("<sheetData/>")}}, {{"xl/aa/evil.xml", "x"}});
    patch(escaping, "xl/aa/evil.xml", "xl/../evil.xml");
    expectMentions(openError(escaping), "outside");

    const std::string twice = dir.file("twice.xlsx").toStdString();
    writeWorkbook(twice, {{"Data", sheetXml("<sheetData/>")}}, {{"xl/styles.xmz", "x"}});
    patch(twice, "xl/styles.xmz", "xl/styles.xml");
    expectMentions(openError(twice), "twice");
    // Names that differ only in case are one part to a spreadsheet application.
    const std::string cased = dir.file("cased.xlsx").toStdString();
    writeWorkbook(cased, {{"Data", sheetXml("<sheetData/>")}}, {{"xl/styles.xmz", "x"}});
    patch(cased, "xl/styles.xmz", "xl/STYLES.XML");
    expectMentions(openError(cased), "twice");

    // Two sheets on one part would overwrite each other's trimming.
    const std::string shared = dir.file("shared.xlsx").toStdString();
    const std::vector<TestSheet> two{{"One", sheetXml("<sheetData/>")},
                                     {"Two", sheetXml("<sheetData/>")}};
    std::string rels = workbookParts(two)["xl/_rels/workbook.xml.rels"];
    rels.replace(rels.find("sheet2.xml"), 10, "sheet1.xml");
    writeWorkbook(shared, two, {{"xl/_rels/workbook.xml.rels", rels}});
    expectMentions(openError(shared), "share the part");

    // A part that inflates past the size it declares is refused, not trusted.
    const std::string inflated = dir.file("bomb.xlsx").toStdString();
    writeWorkbook(inflated,
                  {{"Data", sheetXml("<sheetData>" + std::string(100000, ' ') + "</sheetData>")}});
    declareSize(inflated, "xl/worksheets/sheet1.xml", 1000);
    expectMentions(openError(inflated), "sheet1.xml");
}

TEST(BadInput, WorksheetsWithDeclarationsOrImpossibleCoordinatesAreRefused) {
    tess::test::TempDir dir;
    expectMentions(openError(withSheet(
                       dir, "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]>" +
                                sheetXml("<sheetData/>").substr(56))),
                   "document type declaration");
    // A bare declaration declares no entity but could still name an external one.
    const std::string bare = "<!DOCTYPE worksheet SYSTEM \"http://example.invalid/x.dtd\">";
    std::string sheet = sheetXml("<sheetData/>");
    expectMentions(openError(withSheet(dir, sheet.insert(sheet.find("<worksheet"), bare))),
                   "document type declaration");
    const std::string book = dir.file("dtd.xlsx").toStdString();
    std::string part = workbookParts({{"Data", sheetXml("<sheetData/>")}})["xl/workbook.xml"];
    part.insert(part.find("<workbook"), "<!DOCTYPE workbook SYSTEM \"x.dtd\">");
    writeWorkbook(book, {{"Data", sheetXml("<sheetData/>")}}, {{"xl/workbook.xml", part}});
    expectMentions(openError(book), "document type declaration");
    expectMentions(
        openError(withSheet(dir, sheetXml("<sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"
                                          "</sheetData>"))),
        "XFE1");
    expectMentions(
        openError(withSheet(dir, sheetXml("<sheetData><row r=\"1048577\"/></sheetData>"))),
        "beyond");
    expectMentions(
        openError(withSheet(dir, sheetXml("<sheetData><row r=\"5\"/><row r=\"3\"/></sheetData>"))),
        "rows out of order");
    expectMentions(openError(withSheet(
                       dir, sheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))),
                   "Data");
}
