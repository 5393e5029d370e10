// SPDX-License-Identifier: Apache-2.0
// The names in a folder, sorted, for tests that check a save left nothing
// behind (no temporary file, no output) or only what it should.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tess::test {

inline std::vector<std::string> listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tess::test
