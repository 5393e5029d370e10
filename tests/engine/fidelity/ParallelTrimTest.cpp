// SPDX-License-Identifier: Apache-2.0
// Engine instances are independent: the command-line front end trims several
// workbooks at once on different threads. Doing so must give the very bytes
// that trimming them one after another gives.
#include <gtest/gtest.h>

#include <thread>

#include "enginetrim/TrimDriver.h"
#include "tests/engine/fidelity/FidelitySupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tess::test;

// The saved bytes, or the refusal, of one trim.
std::string trimmed(const fs::path& input, const fs::path& output) {
    try {
        enginetrim::trimWorkbook(input.string(), output.string());
        return readFile(output);
    } catch (const automation::Error& e) {
        return std::string("refused: ") + e.what();
    }
}

TEST(ParallelTrim, ThreadsGiveTheSameWorkbooksAsOneAfterAnother) {
    const std::vector<fs::path> inputs = filesIn(TESS_BLOATED_DIR);
    ASSERT_FALSE(inputs.empty());
    tess::test::TempDir tmp;
    const fs::path folder = tmp.path().toStdString();

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        expected.push_back(trimmed(inputs[i], folder / ("seq-" + std::to_string(i) + ".xlsx")));
    }

    // Each thread starts at a different workbook, so different workbooks are
    // open at the same moment as well as the same one.
    constexpr std::size_t kThreads = 4;
    std::vector<std::vector<std::string>> results(kThreads,
                                                  std::vector<std::string>(inputs.size()));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < inputs.size(); ++k) {
                const std::size_t i = (k + t * 3) % inputs.size();
                const auto out =
                    folder / ("par-" + std::to_string(t) + "-" + std::to_string(i) + ".xlsx");
                results[t][i] = trimmed(inputs[i], out);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t t = 0; t < kThreads; ++t) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_TRUE(results[t][i] == expected[i])
                << inputs[i].filename() << " differs on thread " << t;
        }
    }
}

}  // namespace
