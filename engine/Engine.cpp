// SPDX-License-Identifier: Apache-2.0
#include "engine/Engine.h"

#include <fstream>

#include "automation/Registry.h"
#include "engine/OpenDocument.h"
#include "engine/core/Objects.h"
#include "engine/core/WorkbookFile.h"

namespace engine {

void registerAsExcelApplication() {
    automation::registerServer(
        automation::kExcelProgId,
        automation::ServerClass{[] { return createApplication(&openDocument); },
                                runningApplication});
}

bool isZipPackage(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    return file.read(magic, sizeof magic) && std::string(magic, 4) == std::string("PK\x03\x04", 4);
}

void saveRecompressed(const std::string& package, const std::string& target,
                      const std::string& input, int threads, RecompressProgress* progress) {
    saveChecked(target, input,
                [&](OutputFile& out) { opc::recompressPackage(package, out, threads, progress); });
}

}  // namespace engine
