// SPDX-License-Identifier: Apache-2.0
// Replays the fuzzer's seed corpus and every crasher it has found through the
// engine: each input is either trimmed and saved or refused with a description
// naming the file, never a crash, a hang or another kind of exception.
#include <gtest/gtest.h>

#include "enginetrim/TrimDriver.h"
#include "tests/engine/fidelity/FidelitySupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tess::test;

std::vector<fs::path> replayInputs() {
    std::vector<fs::path> inputs = filesIn(fs::path(TESS_FUZZ_DIR) / "crashers");
    for (const auto& f : filesIn(fs::path(TESS_FUZZ_DIR) / "corpus")) {
        inputs.push_back(f);
    }
    return inputs;
}

class FuzzReplay : public testing::TestWithParam<fs::path> {};

TEST_P(FuzzReplay, TrimsOrRefusesCleanly) {
    tess::test::TempDir tmp;
    const std::string output = tmp.file("out.xlsx").toStdString();
    try {
        enginetrim::trimWorkbook(GetParam().string(), output);
        EXPECT_TRUE(fs::exists(output));
    } catch (const automation::Error& e) {
        EXPECT_TRUE(containsNoCase(e.what(), GetParam().filename().string())) << e.what();
        EXPECT_FALSE(fs::exists(output));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, testing::ValuesIn(replayInputs()),
                         [](const testing::TestParamInfo<fs::path>& p) {
                             return testName(p.param.filename().string(), p.index);
                         });

}  // namespace
