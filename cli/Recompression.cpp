// SPDX-License-Identifier: Apache-2.0
#include "cli/Recompression.h"

#include "files/SaveResults.h"
#include "kernel/NativeName.h"

namespace tess::cli {

engine::RecompressProgress& recompressProgress() {
    static engine::RecompressProgress progress;
    return progress;
}

engine::opc::RecompressResult saveRecompressed(const QString& trimmed, const QString& output,
                                               const QString& input,
                                               automation::Recompression recompression,
                                               int threads) {
    const std::string package = nativePath(trimmed);
    if (!engine::isZipPackage(package)) {
        copyReplacing(trimmed, output, input);
        return {};
    }
    return engine::saveRecompressed(package, nativePath(output), nativePath(input), recompression,
                                    threads, &recompressProgress());
}

}  // namespace tess::cli
