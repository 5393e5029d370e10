// SPDX-License-Identifier: Apache-2.0
// SaveAs asking for recompression, as both front ends do: a package keeps
// every part's bytes in fewer bytes, a legacy workbook is saved as it is,
// and the package kept in the temporary folder meanwhile never outlives the
// save.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/Engine.h"
#include "engine/RecompressedSave.h"
#include "engine/bytes/DiskFile.h"
#include "engine/opc/Recompress.h"
#include "engine/opc/ZipLayout.h"
#include "tests/support/DataFile.h"
#include "tests/support/FaultySave.h"
#include "tests/support/TestWorkbook.h"
#include "trim/OpenWorkbook.h"

namespace {

namespace fs = std::filesystem;
using automation::Recompression;
using tess::test::readFile;

// TMPDIR pointed at a folder of the test's own for as long as it lives.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(fs::path path) : path_(std::move(path)) {
        fs::create_directories(path_);
        if (const char* old = std::getenv("TMPDIR")) {
            old_ = old;
        }
        ::setenv("TMPDIR", path_.c_str(), 1);
    }
    ~TemporaryFolder() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    bool empty() const { return fs::is_empty(path_); }
    std::string listing() const {
        std::string names;
        for (const auto& entry : fs::directory_iterator(path_)) {
            names += entry.path().filename().string() + " ";
        }
        return names;
    }

  private:
    fs::path path_;
    std::optional<std::string> old_;
};

class RecompressedSave : public testing::Test {
  protected:
    RecompressedSave() { engine::registerAsExcelApplication(); }
    ~RecompressedSave() override { fs::remove_all(root_); }

    // The fixture trimmed and saved as `target`, recompressed as asked.
    void save(const std::string& fixture, const std::string& target, Recompression recompression) {
        auto app = tess::OpenWorkbook(tess::test::dataFile(fixture));
        auto book = tess::lastWorkbook(*app);
        tess::test::trimWorksheets(*book);
        book->saveAs(automation::SaveArgs{target, recompression, 2, nullptr});
        app->quit();
    }
    std::string file(const std::string& name) const { return (root_ / name).string(); }

    fs::path root_ =
        fs::temp_directory_path() / ("recompressed-save-" + std::to_string(::getpid()));
    TemporaryFolder temporary_{root_ / "tmp"};
};

auto withoutPictures(const std::string& package) {
    auto parts = tess::test::readZip(package);
    std::erase_if(parts, [](const auto& part) {
        return part.first.starts_with("xl/media/") || part.first.starts_with("docProps/thumbnail");
    });
    return parts;
}

TEST_F(RecompressedSave, KeepsEveryPartInFewerBytesAndSavesLegacyWorkbooksAsTheyAre) {
    for (const std::string fixture :
         {"calamine-issue_553.xlsx", "sheetjs-merge_cells.xlsb", "poi-14460.xls"}) {
        SCOPED_TRACE(fixture);
        const std::string plain = file("plain-" + fixture), standard = file("standard-" + fixture),
                          best = file("best-" + fixture);
        save(fixture, plain, Recompression::None);
        save(fixture, standard, Recompression::Standard);
        save(fixture, best, Recompression::Best);
        if (fixture.ends_with(".xls")) {
            EXPECT_EQ(readFile(standard), readFile(plain));
            EXPECT_EQ(readFile(best), readFile(plain));
        } else {
            // Pictures may get new bytes with the same pixels (checked on their own);
            // every other part keeps its bytes.
            EXPECT_EQ(withoutPictures(standard), withoutPictures(plain));
            EXPECT_EQ(withoutPictures(best), withoutPictures(plain));
            EXPECT_LT(fs::file_size(standard), fs::file_size(plain));
            // Each asks for its own level: the strongest finds a shorter encoding.
            EXPECT_LT(fs::file_size(best), fs::file_size(standard));
        }
        EXPECT_TRUE(temporary_.empty());
    }
}

// The parts the trim writes anew pass to the recompression in a draft; none
// may come out stored where the plain save deflates it.
TEST_F(RecompressedSave, PartsWrittenAnewAreDeflatedAsInThePlainSave) {
    for (const std::string fixture : {"calamine-issue_553.xlsx", "sheetjs-merge_cells.xlsb"}) {
        SCOPED_TRACE(fixture);
        const std::string plain = file("plain-" + fixture), standard = file("standard-" + fixture);
        save(fixture, plain, Recompression::None);
        save(fixture, standard, Recompression::Standard);
        const auto methods = [](const std::string& path) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            const auto zip = engine::opc::readZipLayout(f);
            std::fclose(f);
            std::vector<std::pair<std::string, int>> found;
            for (const auto& e : zip.entries) {
                found.emplace_back(e.name, e.method);
            }
            return found;
        };
        const auto before = methods(plain), after = methods(standard);
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i].second == 8) {
                EXPECT_EQ(after[i], before[i]);
            }
        }
    }
}

TEST_F(RecompressedSave, AFailedSaveLeavesNeitherTheTargetNorTheTemporaryPackage) {
    using tess::test::FaultySave;
    const std::string target = file("out.xlsx");
    const struct {
        const char* what;
        FaultySave fault;
    } faults[] = {
        {"a full disk part way", FaultySave::writesFailAfter(500)},
        // The trimmed package is written through a DiskFile in the temporary
        // folder before anything reaches the output's folder.
        {"a full disk under the temporary package",
         FaultySave::writesFailIn(fs::canonical(root_ / "tmp").string())},
        {"a failed rename", FaultySave::stepFails(checkedsave::Step::Rename)},
    };
    for (const auto& [what, fault] : faults) {
        SCOPED_TRACE(what);
        const auto installed = fault.install();
        try {
            save("calamine-issue_553.xlsx", target, Recompression::Standard);
            ADD_FAILURE() << "the save was reported as done";
        } catch (const automation::Error& e) {
            EXPECT_EQ(e.kind(), automation::ErrorKind::WriteFailed);
            EXPECT_EQ(e.action(), automation::Action::Saving);
            EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(temporary_.empty());
    }
}

// The temporary package is written through the checked save's calls too:
// writes the system takes only in part, of every size, lose nothing there,
// and a whole save made of such writes has the bytes of one without.
TEST_F(RecompressedSave, WritesTakenInPartLoseNothingInTheTemporaryPackageOrTheOutput) {
    std::string text(509, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(i * 131 % 251);
    }
    const std::string disk = file("disk");
    for (std::size_t most = 1; most <= text.size(); ++most) {
        const auto installed = tess::test::FaultySave::shortWrites(most).install();
        engine::DiskFile out(::open(disk.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        out.write(text.data(), 200);
        out.write(text.data() + 200, text.size() - 200);
        out.finish();
        ASSERT_EQ(readFile(disk), text) << "writes of at most " << most << " bytes";
    }
    const std::string whole = file("whole.xlsx"), pieces = file("pieces.xlsx");
    save("calamine-issue_553.xlsx", whole, Recompression::Standard);
    for (const std::size_t most : {std::size_t{1}, std::size_t{4093}, std::size_t{65537}}) {
        SCOPED_TRACE(most);
        const auto installed = tess::test::FaultySave::shortWrites(most).install();
        save("calamine-issue_553.xlsx", pieces, Recompression::Standard);
        EXPECT_EQ(readFile(pieces), readFile(whole));
    }
}

}  // namespace

namespace {

// A run killed while it recompresses must not leave the package behind in
// the temporary folder: the package has no name there while it is read.
TEST_F(RecompressedSave, ThePackageBeingRecompressedHasNoNameToLeaveBehind) {
    const std::string input = tess::test::dataFile("calamine-issue_553.xlsx");
    const std::string target = file("out.xlsx");
    bool recompressed = false;
    engine::saveRecompressed(
        automation::SaveArgs{target, Recompression::Standard, 2, nullptr}, input,
        [&](engine::OutputFile& out) { out.write(readFile(input)); },
        [&](const std::string& package, engine::OutputFile& out, const automation::SaveArgs& args) {
            EXPECT_TRUE(temporary_.empty()) << temporary_.listing();
            EXPECT_EQ(readFile(package), readFile(input));
            engine::opc::recompressPackage(package, out, args.threads);
            recompressed = true;
        });
    EXPECT_TRUE(recompressed);
    EXPECT_EQ(tess::test::readZip(target), tess::test::readZip(input));
    EXPECT_TRUE(temporary_.empty());
}

}  // namespace
