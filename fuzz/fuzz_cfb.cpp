// SPDX-License-Identifier: Apache-2.0
// libFuzzer target for the compound-file container: each input is read, every stream read,
// and written back twice (unchanged, and with a stream replaced across the mini stream
// cutoff). A refusal (EngineError) is a clean answer. What the writer writes must read back
// with the same streams; anything else (a crash, a leak, a mismatch) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "engine/cfb/CompoundFile.h"
#include "engine/core/EngineError.h"

namespace {

class MemoryOutput : public engine::OutputFile {
  public:
    void write(const void* data, std::size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
    }
    void seek(std::uint64_t) override { std::abort(); }  // the writer writes straight through
    std::uint64_t tell() const override { return bytes.size(); }
    std::string bytes;
};

using engine::cfb::CompoundFile;

void roundTrip(const CompoundFile& file, const std::map<std::size_t, std::string>& replaced,
               const std::map<std::size_t, std::string>& streams) {
    MemoryOutput out;
    file.write(out, replaced);
    // Anything thrown here is a finding: the engine's own output must read back.
    const CompoundFile again = CompoundFile::fromBytes(std::move(out.bytes));
    if (again.entries().size() < file.entries().size()) {
        std::abort();
    }
    for (const auto& [id, bytes] : streams) {
        const auto found = replaced.find(id);
        if (again.readStream(id) != (found != replaced.end() ? found->second : bytes)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::size_t, std::string> streams;
    std::optional<CompoundFile> file;
    try {
        file.emplace(
            CompoundFile::fromBytes(std::string(reinterpret_cast<const char*>(data), size)));
        for (std::size_t id = 0; id < file->entries().size(); ++id) {
            if (file->entries()[id].type == engine::cfb::EntryType::Stream) {
                try {
                    streams[id] = file->readStream(id);
                } catch (const engine::EngineError& e) {
                    if (e.kind() != engine::ErrorKind::NotAllowed) {
                        throw;  // only unreachable entries may be refused, and not as damage
                    }
                }
            }
        }
    } catch (const engine::EngineError& e) {
        if (e.kind() != engine::ErrorKind::DamagedPackage) {
            std::abort();
        }
        return 0;
    }
    roundTrip(*file, {}, streams);
    if (!streams.empty()) {
        // The first stream crosses the cutoff: a small one grows, a large one shrinks.
        const auto& [id, bytes] = *streams.begin();
        roundTrip(*file, {{id, std::string(bytes.size() < 4096 ? 5000 : 100, 'r')}}, streams);
    }
    return 0;
}
