// SPDX-License-Identifier: Apache-2.0
#include "cli/Recompression.h"

#include <QFile>

#include "files/SaveResults.h"

namespace tess::cli {

engine::RecompressProgress& recompressProgress() {
    static engine::RecompressProgress progress;
    return progress;
}

engine::opc::RecompressResult saveRecompressed(const QString& trimmed, const QString& output,
                                               const QString& input,
                                               automation::Recompression recompression,
                                               int threads) {
    const std::string package = QFile::encodeName(trimmed).toStdString();
    if (!engine::isZipPackage(package)) {
        copyReplacing(trimmed, output, input);
        return {};
    }
    return engine::saveRecompressed(package, QFile::encodeName(output).toStdString(),
                                    QFile::encodeName(input).toStdString(), recompression, threads,
                                    &recompressProgress());
}

}  // namespace tess::cli
