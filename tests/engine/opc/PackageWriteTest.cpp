// SPDX-License-Identifier: Apache-2.0
// Writing a package with replaced parts: a replaced part waits in a
// temporary file whose last bytes sit in its buffer until the write. When
// they cannot reach the disk (a full temporary folder), the write fails
// instead of saving the part cut short.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "engine/core/EngineError.h"
#include "engine/opc/Package.h"
#include "tests/support/DataFile.h"
#include "tests/support/MemoryOutput.h"

namespace {

// The file size limit, lowered for one scope; the signal it would raise is
// ignored so that writes fail with an error instead.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit tight = before_;
        tight.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before_{};
    void (*handler_)(int);
};

TEST(PackageWrite, AReplacedPartThatCannotBeFlushedFailsTheWrite) {
    const engine::opc::Package package(tess::test::dataFile("sheetjs-merge_cells.xlsx"));
    engine::opc::TempFile part(std::tmpfile());
    ASSERT_TRUE(part);
    const std::string styles(3000, 'x');  // less than a buffer: nothing is written yet
    ASSERT_EQ(std::fwrite(styles.data(), 1, styles.size(), part.get()), styles.size());

    tess::test::MemoryOutput out;
    std::map<std::string, engine::opc::TempFile> replaced;
    replaced.emplace("xl/styles.xml", std::move(part));
    const FileSizeLimit limit(1000);  // the output is in memory: only the part's file is limited
    try {
        package.write(out, std::move(replaced));
        ADD_FAILURE() << "the package was written with the part cut short";
    } catch (const engine::EngineError& e) {
        EXPECT_EQ(e.kind(), engine::ErrorKind::WriteFailed);
        EXPECT_NE(std::string(e.what()).find("xl/styles.xml"), std::string::npos) << e.what();
    }
}

}  // namespace
