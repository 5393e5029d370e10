// SPDX-License-Identifier: Apache-2.0
// Where the project's own files are for a test: the bundled workbooks of
// tests/data and the scripts beside the tests.
#pragma once

#include <filesystem>
#include <string>

namespace tess::test {

// A file of the project, by its path from the checkout's top.
inline std::string sourceFile(const std::string& relative) {
    return std::string(TESS_SOURCE_DIR) + "/" + relative;
}

// A bundled workbook: tests/data/NAME.
inline std::string dataFile(const std::string& name) {
    return sourceFile("tests/data/" + name);
}

// A bundled workbook copied to `target` (its folders made, a file there
// replaced), so that a test can write beside it or change it; gives target.
inline std::string copyDataFile(const std::string& name, const std::string& target) {
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::copy_file(dataFile(name), target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

}  // namespace tess::test
