// SPDX-License-Identifier: Apache-2.0
// Saving a zip package with its parts deflated again. Recompressing needs
// the whole package before the first byte of the output can be written, so
// the package is first written to a temporary file and recompressed from
// there into the target through the checked save.
#pragma once

#include <functional>
#include <string>

#include "automation/Automation.h"
#include "engine/bytes/OutputFile.h"

namespace engine {

// Writes the zip package saved at `package` to `out` with its parts
// deflated again as `args` asks. The package codec provides it; throws
// EngineError.
using PackageRecompressor = std::function<void(const std::string& package, OutputFile& out,
                                               const automation::SaveArgs& args)>;

// Writes a package with `write` into a file of the system's temporary
// folder and hands `use` the path it can be opened at; the file is removed
// however either ends, and left behind by no killed run where the system
// lets its name go at once. For a step that needs the whole package before
// it writes a byte (recompression, the deep step). Throws what they throw,
// or EngineError(WriteFailed) when the file cannot be made.
void throughTemporaryPackage(const std::function<void(OutputFile& out)>& write,
                             const std::function<void(const std::string& package)>& use);

// Saves as args.fileName through saveChecked: `write` gives the package,
// which goes to a temporary file in the system's temporary folder (removed
// however the save ends), and `recompress` writes it again into the target.
// Throws automation::Error naming the target.
void saveRecompressed(const automation::SaveArgs& args, const std::string& input,
                      const std::function<void(OutputFile& out)>& write,
                      const PackageRecompressor& recompress);

}  // namespace engine
