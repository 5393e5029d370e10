// SPDX-License-Identifier: Apache-2.0
// Shared by the engine's fidelity, broken-input and replay tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/FileBytes.h"

namespace tess::test {

namespace fs = std::filesystem;

using CorpusFile = tess::test::CorpusEntry;
inline std::vector<CorpusFile> corpusFiles() {
    return tess::test::corpusManifest();
}

// Runs a Python script with `args`, no shell between; the output is its
// standard output and error together.
CommandRun runScript(const fs::path& script, const std::vector<std::string>& args);

// Every regular file of folder, sorted by name; none when it does not exist.
std::vector<fs::path> filesIn(const fs::path& folder);

// A gtest parameter name built from a file name.
std::string testName(const std::string& fileName, std::size_t index);

bool containsNoCase(const std::string& text, const std::string& phrase);

}  // namespace tess::test
