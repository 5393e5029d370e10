// SPDX-License-Identifier: Apache-2.0
// Shared by the engine's fidelity, broken-input and replay tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/CorpusManifest.h"
#include "tests/support/FileBytes.h"

namespace fidelity {

namespace fs = std::filesystem;

using tess::test::readFile;

using CorpusFile = tess::test::CorpusEntry;
inline std::vector<CorpusFile> corpusFiles() {
    return tess::test::corpusManifest();
}

struct Outcome {
    int exitCode = -1;
    std::string output;  // standard output and error together
};
Outcome runPython(const fs::path& script, const std::vector<std::string>& args);

// Every regular file of folder, sorted by name; none when it does not exist.
std::vector<fs::path> filesIn(const fs::path& folder);

// A gtest parameter name built from a file name.
std::string testName(const std::string& fileName, std::size_t index);

bool containsNoCase(const std::string& text, const std::string& phrase);

}  // namespace fidelity
