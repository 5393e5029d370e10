// SPDX-License-Identifier: Apache-2.0
// The picture step alone: each PNG or JPEG file named is made smaller as the
// recompression does (every check included), several times; prints bytes
// before and after and the median time per kind.
//   tessaline-picture-bench [-r RUNS] [-l PNG_LEVEL] [-v] FILE...
// -v adds a line per file: its bytes before and after and its median time.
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

// Reads the whole file as binary; a path that cannot be opened leaves the string empty.
std::string readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One entry per picture kind: sizes from the first run, and in seconds one summed time per run for
// all files of that kind.
struct Totals {
    int files = 0, smaller = 0;
    std::size_t before = 0, after = 0;
    std::vector<double> seconds;  // per run, all files of the kind
};

}  // namespace

int main(int argc, char** argv) {
    // first ends up as the index of the first argument that is not an option.
    int runs = 5, first = 1, pngLevel = 12;
    bool perFile = false;
    for (; first < argc; ++first) {
        const std::string option = argv[first];
        // An option that needs a value takes the next argument only when one exists; a trailing -r
        // or -l therefore stops option parsing and is read as a file name.
        if ((option == "-r" || option == "-l") && first + 1 < argc) {
            (option == "-r" ? runs : pngLevel) = std::atoi(argv[++first]);
        } else if (option == "-v") {
            perFile = true;
        } else {
            // The first argument that is not a recognised option ends parsing, and it and
            // everything after it are file names.
            break;
        }
    }
    std::map<std::string, Totals> kinds;
    struct File {
        std::string kind, name, bytes;
        std::size_t after = 0;
        std::vector<double> seconds;
    };
    std::vector<File> files;
    for (int i = first; i < argc; ++i) {
        std::string bytes = readAll(argv[i]);
        const auto kind = engine::media::pictureKind(bytes);
        // Files that are neither PNG nor JPEG are dropped without a message.
        if (kind != engine::media::PictureKind::Other) {
            files.push_back({kind == engine::media::PictureKind::Png ? "PNG" : "JPEG",
                             argv[i],
                             std::move(bytes),
                             0,
                             {}});
        }
    }
    for (int run = 0; run < runs; ++run) {
        std::map<std::string, double> seconds;
        for (File& file : files) {
            const auto start = std::chrono::steady_clock::now();
            const auto smaller = engine::media::shrinkPicture(file.bytes, pngLevel);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            seconds[file.kind] += took;
            file.seconds.push_back(took);
            // Sizes are added only in the first run, so each file counts once in the totals
            // however many runs there are.
            if (run == 0) {
                Totals& t = kinds[file.kind];
                ++t.files;
                t.smaller += smaller ? 1 : 0;
                t.before += file.bytes.size();
                // A file that could not be made smaller keeps its own size as its size after.
                file.after = smaller ? smaller->size() : file.bytes.size();
                t.after += file.after;
            }
        }
        for (const auto& [kind, s] : seconds) {
            kinds[kind].seconds.push_back(s);
        }
    }
    for (File& file : files) {
        if (perFile) {
            // The median is the element at size/2 after sorting: with 5 runs that is index 2; with
            // an even count it is the upper of the two middle values.
            std::sort(file.seconds.begin(), file.seconds.end());
            std::printf("%-5s %10zu -> %10zu  %.4f s  %s\n", file.kind.c_str(), file.bytes.size(),
                        file.after, file.seconds[file.seconds.size() / 2], file.name.c_str());
        }
    }
    for (auto& [kind, t] : kinds) {
        std::sort(t.seconds.begin(), t.seconds.end());
        // Throughput divides the kind's bytes before by its median run time: 20,000,000 bytes in a
        // median 0.5 s gives 40.00 MB/s.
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
