// SPDX-License-Identifier: Apache-2.0
// The shared corpus of real workbooks beside the project, as its MANIFEST.tsv
// lists them. Columns are found by their names in the header line, so a
// column added to the manifest moves nothing.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tess::test {

struct CorpusEntry {
    std::string name;    // the file's name in the corpus folder
    std::string format;  // as the manifest gives it: xlsx, xls, xlsb, ...
    bool bloated = false;
    std::string path() const { return std::string(TESS_CORPUS_DIR) + "/" + name; }
};

inline bool haveCorpus() {
    return std::filesystem::exists(std::string(TESS_CORPUS_DIR) + "/MANIFEST.tsv");
}

inline std::vector<std::string> manifestFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string f; std::getline(row, f, '\t');) {
        fields.push_back(f);
    }
    return fields;
}

// Every workbook listed; none when the corpus is not there.
inline std::vector<CorpusEntry> corpusManifest() {
    std::ifstream in(std::string(TESS_CORPUS_DIR) + "/MANIFEST.tsv");
    std::string line;
    if (!std::getline(in, line)) {
        return {};
    }
    const std::vector<std::string> header = manifestFields(line);
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    const std::size_t file = column("file"), format = column("format"), bloat = column("bloat");
    std::vector<CorpusEntry> entries;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = manifestFields(line);
        if (file < f.size() && format < f.size()) {
            entries.push_back({f[file], f[format], bloat < f.size() && f[bloat] == "yes"});
        }
    }
    return entries;
}

}  // namespace tess::test
