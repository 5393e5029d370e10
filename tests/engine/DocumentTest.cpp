// SPDX-License-Identifier: Apache-2.0
// The engine's public road: a document opened from a file or from bytes,
// trimmed with a report, saved with options as one checked save.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>

#include "engine/Document.h"
#include "tests/support/DataFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorkbook.h"

using namespace tess::test;

namespace {

const std::string kData = tess::test::sourceFile("tests/data/");

struct Sample {
    std::string file;
    engine::Format format;
};

// One of each format, the binary workbook under a name that says otherwise:
// the format is told by content.
const Sample kSamples[] = {{"calamine-issue_553.xlsx", engine::Format::Workbook},
                           {"sheetjs-merge_cells.xlsb", engine::Format::BinaryWorkbook},
                           {"poi-14460.xls", engine::Format::LegacyWorkbook}};

engine::SaveOptions options(engine::SaveMode mode, bool deep = false) {
    engine::SaveOptions o;
    o.mode = mode;
    o.deep = deep;
    o.threads = 2;
    return o;
}

automation::ErrorKind kindOfOpening(std::string bytes) {
    try {
        engine::Document::open(std::move(bytes), "named.xlsx");
    } catch (const automation::Error& e) {
        EXPECT_EQ(e.file(), "named.xlsx");
        return e.kind();
    }
    ADD_FAILURE() << "opened";
    return automation::ErrorKind::NotAllowed;
}

}  // namespace

// Bytes in memory take the same road as the file: the same format, the
// same trim, the same saved bytes, for every option.
TEST(Document, FromBytesOrFromAFileItSavesTheSameBytesForEveryOption) {
    tess::test::TempDir dir;
    const std::string target = dir.file("out").toStdString();
    for (const Sample& sample : kSamples) {
        const std::string path = kData + sample.file;
        for (const auto mode :
             {engine::SaveMode::TrimOnly, engine::SaveMode::Default, engine::SaveMode::Best}) {
            for (const bool deep : {false, true}) {
                SCOPED_TRACE(testing::Message() << sample.file << ", mode "
                                                << static_cast<int>(mode) << ", deep " << deep);
                auto fromFile = engine::Document::open(path);
                auto fromBytes = engine::Document::open(readFile(path), "renamed.xlsx");
                EXPECT_EQ(fromFile.format(), sample.format);
                EXPECT_EQ(fromBytes.format(), sample.format);
                fromFile.trim();
                fromBytes.trim();
                const engine::SaveReport saved = fromFile.save(target, options(mode, deep), path);
                engine::SaveReport inMemory;
                const std::string bytes = fromBytes.saveToBytes(options(mode, deep), &inMemory);
                EXPECT_EQ(bytes, readFile(target));
                EXPECT_EQ(saved.bytesWritten, bytes.size());
                EXPECT_EQ(fromBytes.measure(options(mode, deep)).bytesWritten, bytes.size());
                const bool package = sample.format != engine::Format::LegacyWorkbook;
                EXPECT_EQ(inMemory.deep.has_value(), package && deep);
                EXPECT_EQ(inMemory.recompression.has_value(),
                          package && mode != engine::SaveMode::TrimOnly);
            }
        }
    }
}

// The trim says per sheet what it deleted and which sheets it had to leave
// as they were, and why; the extents are those before it.
TEST(Document, TheTrimReportsWhatEachSheetLostAndWhichItLeft) {
    tess::test::TempDir dir;
    const std::string path = dir.file("book.xlsx").toStdString();
    const std::string body =
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"E1\" s=\"1\"/></row>"
        "<row r=\"9\"><c r=\"A9\" s=\"1\"/></row></sheetData>";
    writeWorkbook(path, {{"Open", sheetXml(body)},
                         {"Locked", sheetXml(body + "<sheetProtection sheet=\"1\"/>")}});
    auto document = engine::Document::open(path);
    const auto extents = document.extents();
    ASSERT_EQ(extents.size(), 2u);
    EXPECT_EQ(engine::rangeName(extents[0].usedRange), "A1:E9");
    EXPECT_EQ(extents[0].lastContentRow, 1);

    const engine::TrimReport report = document.trim();
    ASSERT_EQ(report.sheets.size(), 2u);
    EXPECT_EQ(report.sheets[0].name, "Open");
    EXPECT_FALSE(report.sheets[0].left);
    EXPECT_EQ(report.sheets[0].rowsDeleted, 8);
    EXPECT_EQ(report.sheets[0].columnsDeleted, 4);
    EXPECT_TRUE(report.sheets[1].left);
    EXPECT_EQ(report.sheets[1].cause, engine::RefusalCause::Protected);
    EXPECT_EQ(report.sheets[1].reason,
              "the worksheet is protected against deleting rows; the worksheet is protected "
              "against deleting columns");
    EXPECT_EQ(report.sheets[1].rowsDeleted, 0);
    EXPECT_EQ(engine::rangeName(document.extents()[0].usedRange), "A1");
}

// What is not a workbook is refused by content with its kind, whatever the
// name; a package cut short is damaged.
TEST(Document, BytesThatAreNoWorkbookAreRefusedWithTheirKind) {
    EXPECT_EQ(kindOfOpening("plain text, not a workbook"), automation::ErrorKind::NotAWorkbook);
    EXPECT_EQ(kindOfOpening(""), automation::ErrorKind::NotAWorkbook);
    const std::string whole = readFile(kData + "calamine-issue_553.xlsx");
    EXPECT_EQ(kindOfOpening(whole.substr(0, whole.size() / 2)),
              automation::ErrorKind::DamagedPackage);
    const std::string legacy = readFile(kData + "poi-14460.xls");
    EXPECT_EQ(kindOfOpening(legacy.substr(0, 1000)), automation::ErrorKind::DamagedPackage);
}

// A save told to stop stops before its next step: the target stays as it
// was and no package is left in the temporary folder; the steps it took
// were counted.
TEST(Document, ACancelledSaveLeavesTheTargetAndNothingBehind) {
    tess::test::TempDir dir;
    const QString temporary = dir.mkdir("tmp");
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const std::string target = dir.file("out.xlsx").toStdString();
    writeFile(target, "before");
    auto document = engine::Document::open(kData + "calamine-issue_553.xlsx");
    document.trim();
    for (int stopAfter = 0; stopAfter < 3; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        engine::SaveOptions o = options(engine::SaveMode::Default, true);
        std::uint64_t lastDone = 0, total = 0;
        o.progress = [&](std::uint64_t done, std::uint64_t all) {
            lastDone = done;
            total = all;
        };
        o.cancelled = [&] { return lastDone >= static_cast<std::uint64_t>(stopAfter); };
        EXPECT_THROW(document.save(target, o, ""), automation::Error);
        EXPECT_EQ(lastDone, static_cast<std::uint64_t>(stopAfter));
        EXPECT_EQ(readFile(target), "before");
        EXPECT_TRUE(QDir(temporary).isEmpty());
        o.cancelled = {};
        lastDone = 0;
        document.save(target, o, "");
        EXPECT_EQ(lastDone, 3u);
        EXPECT_EQ(total, 3u);
        writeFile(target, "before");
    }
    if (oldTemporary.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTemporary);
    }
}
