// SPDX-License-Identifier: Apache-2.0
// libFuzzer target for the engine's package and worksheet readers: each input
// is written to a file, opened through the automation interface, trimmed the
// way the program trims and saved. A refusal (automation::Error) is a clean
// answer; anything else (a crash, a leak, another exception) is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "enginetrim/TrimDriver.h"
#include "fuzz/FuzzWorkFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzzWorkFolder() + "/input.xlsx";
    const std::string output = fuzzWorkFolder() + "/output.xlsx";
    if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    try {
        enginetrim::trimWorkbook(input, output);
    } catch (const automation::Error&) {
    }
    std::remove(output.c_str());
    return 0;
}
