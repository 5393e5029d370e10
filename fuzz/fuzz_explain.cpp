// SPDX-License-Identifier: Apache-2.0
// libFuzzer target for --explain, which reads files nobody has checked yet:
// the byte-exact central directory reader, the package, the compound file and
// every worksheet, on whatever they hold. It must describe damage, never
// throw for it, and every figure it gives must fit the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/Explain.h"
#include "fuzz/FuzzWorkFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzWorkFolder() + "/explained.xlsx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::abort();
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    engine::WorkbookFigures figures;
    try {
        figures = engine::explainWorkbook(path);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (figures.fileSize != size) {
        std::abort();
    }
    for (const auto& part : figures.parts) {
        // A stored part's data lies in the file; the sizes a directory claims
        // for it can be anything, but never its compressed size.
        if (part.compressed > size) {
            std::abort();
        }
    }
    return 0;
}
