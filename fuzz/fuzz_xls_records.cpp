// SPDX-License-Identifier: Apache-2.0
// libFuzzer target for the .xls record reader, sheet scan and writer: each
// input is a bare workbook stream, trimmed as the program trims and written
// again; the written stream must read again and trim to itself. A refusal
// (EngineError) is a clean answer; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/EngineError.h"
#include "fuzz/XlsStreamTrim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string stream(reinterpret_cast<const char*>(data), size);
    std::string saved;
    try {
        saved = xlsfuzz::trimStream(stream);
    } catch (const engine::EngineError&) {
        return 0;
    }
    try {
        if (xlsfuzz::trimStream(saved) != saved) {
            std::abort();  // a second trim finds nothing more to do
        }
    } catch (const engine::EngineError&) {
        std::abort();  // what was read once must read again once written
    }
    return 0;
}
