// SPDX-License-Identifier: Apache-2.0
// The picture step alone: each PNG or JPEG file named is made smaller as the
// recompression does (every check included), several times; prints bytes
// before and after and the median time per kind.
//   tessaline-picture-bench [-r RUNS] FILE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/media/Picture.h"

namespace {

std::string readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Totals {
    int files = 0, smaller = 0;
    std::size_t before = 0, after = 0;
    std::vector<double> seconds;  // per run, all files of the kind
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, first = 1;
    if (argc > 2 && std::string(argv[1]) == "-r") {
        runs = std::atoi(argv[2]);
        first = 3;
    }
    std::map<std::string, Totals> kinds;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = first; i < argc; ++i) {
        std::string bytes = readAll(argv[i]);
        const auto kind = engine::media::pictureKind(bytes);
        if (kind != engine::media::PictureKind::Other) {
            files.emplace_back(kind == engine::media::PictureKind::Png ? "PNG" : "JPEG",
                               std::move(bytes));
        }
    }
    for (int run = 0; run < runs; ++run) {
        std::map<std::string, double> seconds;
        for (const auto& [kind, bytes] : files) {
            const auto start = std::chrono::steady_clock::now();
            const auto smaller = engine::media::shrinkPicture(bytes);
            seconds[kind] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (run == 0) {
                Totals& t = kinds[kind];
                ++t.files;
                t.smaller += smaller ? 1 : 0;
                t.before += bytes.size();
                t.after += smaller ? smaller->size() : bytes.size();
            }
        }
        for (const auto& [kind, s] : seconds) {
            kinds[kind].seconds.push_back(s);
        }
    }
    for (auto& [kind, t] : kinds) {
        std::sort(t.seconds.begin(), t.seconds.end());
        const double median = t.seconds[t.seconds.size() / 2];
        std::printf(
            "%-5s %4d files, %4d smaller: %10zu -> %10zu bytes (%.1f%% saved), "
            "median %.3f s (%.2f MB/s)\n",
            kind.c_str(), t.files, t.smaller, t.before, t.after,
            100.0 * static_cast<double>(t.before - t.after) / static_cast<double>(t.before), median,
            static_cast<double>(t.before) / median / 1e6);
    }
    return 0;
}
