// SPDX-License-Identifier: Apache-2.0
// The one checked save: each step that can fail is made to fail, and the
// output must be either what was there before or the whole new file, with
// nothing left beside it.
#include "checkedsave/CheckedSave.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/FaultySave.h"
#include "tests/support/Listing.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using checkedsave::SaveError;
using checkedsave::Step;
using tess::test::FaultySave;
using tess::test::listing;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return in ? out.str() : "<missing>";
}

void put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Writes `text` in pieces, as a format writer does, going back once.
checkedsave::Fill writing(const std::string& text) {
    return [text](checkedsave::TemporaryFile& file) {
        file.write(text.data(), text.size() / 2);
        file.write(text.data() + text.size() / 2, text.size() - text.size() / 2);
        file.seek(0);
        file.write(text.data(), 1);
    };
}

struct Fault {
    const char* name;
    FaultySave fault;
};

TEST(CheckedSave, EveryFailingStepIsReportedAndKeepsTheEarlierOutput) {
    const std::string text(3 << 20, 'n');
    const std::vector<Fault> faults = {
        {"a full disk at once", FaultySave::writesFailAfter(0)},
        {"a full disk part way", FaultySave::writesFailAfter(1 << 20)},
        {"a write of nothing", FaultySave::writesFailAfter(100, 0)},
        {"a file-size limit", FaultySave::writesFailAfter(4096, EFBIG)},
        {"a failed flush", FaultySave::stepFails(Step::Flush)},
        {"a failed close", FaultySave::stepFails(Step::Close, ENOSPC)},
        {"a failed rename", FaultySave::stepFails(Step::Rename, EXDEV)},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        for (const bool replacing : {false, true}) {
            tess::test::TempDir dir;
            const fs::path out = dir.mkdir("out").toStdString();
            const fs::path target = out / "book-reduced.xlsx";
            if (replacing) {
                put(target, "earlier output");
            }
            try {
                const auto installed = fault.install();
                checkedsave::saveThrough(target, {}, writing(text));
                ADD_FAILURE() << "the save succeeded";
            } catch (const SaveError& e) {
                EXPECT_EQ(e.step(), fault.step());
                // A write of nothing is taken for the full disk it is.
                EXPECT_EQ(e.error(), fault.error() == 0 ? ENOSPC : fault.error());
            }
            if (replacing) {
                EXPECT_EQ(listing(out), std::vector<std::string>{"book-reduced.xlsx"});
                EXPECT_EQ(contents(target), "earlier output");
            } else {
                EXPECT_EQ(listing(out), std::vector<std::string>{});
            }
        }
    }
}

// Writes the system takes only in part, of every size from one byte to the
// whole buffer: the save carries on from where each one stopped, also after
// going back, and the saved bytes are the ones given.
TEST(CheckedSave, WritesTakenInPartOfEverySizeStillSaveEveryByte) {
    std::string text(509, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(i * 131 % 251);
    }
    tess::test::TempDir dir;
    const fs::path target = fs::path(dir.mkdir("out").toStdString()) / "book.xlsx";
    for (std::size_t most = 1; most <= text.size(); ++most) {
        const auto installed = FaultySave::shortWrites(most).install();
        checkedsave::saveThrough(target, {}, writing(text));
        ASSERT_EQ(contents(target), text) << "writes of at most " << most << " bytes";
    }
}

TEST(CheckedSave, AFailedFolderFlushIsReportedAfterTheOutputIsWhole) {
    tess::test::TempDir dir;
    const fs::path target = fs::path(dir.mkdir("out").toStdString()) / "book.xlsx";
    put(target, "earlier output");
    const auto installed = FaultySave::stepFails(Step::SyncFolder).install();
    try {
        checkedsave::saveThrough(target, {}, writing("new output"));
        ADD_FAILURE() << "the save succeeded";
    } catch (const SaveError& e) {
        EXPECT_EQ(e.step(), Step::SyncFolder);
        EXPECT_EQ(e.error(), EIO);
    }
    EXPECT_EQ(contents(target), "new output");
    EXPECT_EQ(listing(target.parent_path()), std::vector<std::string>{"book.xlsx"});
}

TEST(CheckedSave, WhatTheFillThrowsPassesOnAndLeavesNothing) {
    tess::test::TempDir dir;
    const fs::path target = fs::path(dir.mkdir("out").toStdString()) / "book.xlsx";
    EXPECT_THROW(checkedsave::saveThrough(
                     target, {}, [](checkedsave::TemporaryFile&) { throw std::range_error("x"); }),
                 std::range_error);
    EXPECT_EQ(listing(target.parent_path()), std::vector<std::string>{});
}

TEST(CheckedSave, ALinkAtTheOutputIsReplacedNeverFollowed) {
    tess::test::TempDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path precious = folder / "elsewhere/precious.txt";
    put(precious, "precious");
    const fs::path target = folder / "out/book.xlsx";
    fs::create_directories(target.parent_path());
    fs::create_symlink(precious, target);
    checkedsave::saveThrough(target, {}, writing("new"));
    EXPECT_EQ(contents(precious), "precious");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(contents(target), "new");

    // A dangling link makes nothing where it points.
    fs::remove(target);
    fs::create_symlink(folder / "elsewhere/new.xlsx", target);
    checkedsave::saveThrough(target, {}, writing("new"));
    EXPECT_FALSE(fs::exists(folder / "elsewhere/new.xlsx"));
    EXPECT_EQ(contents(target), "new");
}

TEST(CheckedSave, TheOutputIsNeverMoreReadableThanTheInput) {
    tess::test::TempDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path input = folder / "in/book.xlsx";
    put(input, "input");
    fs::create_directories(folder / "out");
    const mode_t umaskMode = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(input.c_str(), mode), 0);
        const fs::path fresh = folder / "out/new.xlsx";
        fs::remove(fresh);
        checkedsave::saveThrough(fresh, input, writing("new"));
        EXPECT_EQ(modeOf(fresh), mode & umaskMode);
        // A replaced file keeps its own narrower mode; a wider one is narrowed.
        const fs::path replaced = folder / "out/replaced.xlsx";
        put(replaced, "earlier");
        ASSERT_EQ(::chmod(replaced.c_str(), 0604), 0);
        checkedsave::saveThrough(replaced, input, writing("new"));
        EXPECT_EQ(modeOf(replaced), mode & 0604);
    }
}

// Past a file-size limit the process must not die of SIGXFSZ: the save fails
// as on a full disk and leaves nothing. Run in a child so the limit and the
// signal's disposition stay there.
TEST(CheckedSave, AFileSizeLimitIsAFailureNotADeath) {
    tess::test::TempDir dir;
    const fs::path out = dir.mkdir("out").toStdString();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            checkedsave::saveThrough(out / "big.xlsx", {}, writing(std::string(1 << 20, 'b')));
        } catch (const SaveError& e) {
            ::_exit(e.step() == Step::Write && e.error() == EFBIG ? 0 : 2);
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(listing(out), std::vector<std::string>{});
}

}  // namespace
