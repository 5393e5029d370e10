// SPDX-License-Identifier: Apache-2.0
// Whole files as bytes, for tests that compare or patch what was saved.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace tess::test {

// "" when the file cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace tess::test
