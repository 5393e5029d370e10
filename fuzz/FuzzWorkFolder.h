// SPDX-License-Identifier: Apache-2.0
// A private folder for the files one fuzz process writes, made once per process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline const std::string& fuzzWorkFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tess-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    return folder;
}
