// SPDX-License-Identifier: Apache-2.0
#include "engine/Engine.h"

#include <algorithm>
#include <fstream>

#include "automation/Registry.h"
#include "engine/OpenDocument.h"
#include "engine/core/EngineError.h"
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

ConsolidationReport saveConsolidated(const std::string& package, const std::string& target,
                                     const std::string& input) {
    ConsolidationReport report;
    saveChecked(target, input,
                [&](OutputFile& out) { report = ooxml::consolidatePackage(package, out); });
    return report;
}

namespace {

// Counts what would be written.
class MeasuredOutput : public OutputFile {
  public:
    void write(const void*, std::size_t size) override {
        at_ += size;
        end_ = std::max(end_, at_);
    }
    void seek(std::uint64_t offset) override { at_ = offset; }
    std::uint64_t tell() const override { return at_; }
    std::uint64_t end() const { return end_; }

  private:
    std::uint64_t at_ = 0, end_ = 0;
};

}  // namespace

ConsolidationReport measureConsolidation(const std::string& package) {
    try {
        MeasuredOutput out;
        ConsolidationReport report = ooxml::consolidatePackage(package, out);
        report.bytesAfter = out.end();
        return report;
    } catch (const EngineError& e) {
        throw automation::Error(e.kind(), automation::Action::Opening, package, e.what(),
                                {e.where(), e.offset()});
    }
}

}  // namespace engine
