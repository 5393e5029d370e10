// SPDX-License-Identifier: Apache-2.0
// libFuzzer target for the package checks that run beside libzip, on inputs
// that need not get past libzip first: the stored central directory (raw
// names, entries sharing data), the watch for declarations in a part's first
// bytes, and the escaping of names for messages. Each must answer or refuse
// cleanly; the watch must give the same verdict however the bytes arrive,
// and escaped text must hold no control character and keep to its length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/EngineError.h"
#include "engine/core/PrintableText.h"
#include "engine/opc/XmlProlog.h"
#include "engine/opc/ZipLayout.h"
#include "fuzz/FuzzWorkFolder.h"

namespace {

// Whether the watch refuses the bytes when they arrive in pieces of `step`.
bool refusedInPieces(const std::string& bytes, std::size_t step) {
    engine::opc::XmlPrologWatch watch;
    try {
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            watch.feed(bytes.data() + at, std::min(step, bytes.size() - at), "part");
        }
    } catch (const engine::EngineError&) {
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string path = fuzzWorkFolder() + "/directory.zip";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    } else {
        std::abort();
    }
    try {
        engine::opc::readZipLayout(path);
    } catch (const engine::EngineError&) {
    }

    const bool whole = refusedInPieces(bytes, bytes.size() + 1);
    if (refusedInPieces(bytes, 1) != whole || refusedInPieces(bytes, 3) != whole) {
        std::abort();
    }

    const std::string shown = engine::printableText(bytes, 64);
    if (shown.size() > 64 + 4) {  // a cut moved back to a character start
        std::abort();
    }
    for (unsigned char ch : shown) {
        if (ch < 0x20 || ch == 0x7F) {
            std::abort();
        }
    }
    return 0;
}
