// SPDX-License-Identifier: Apache-2.0
// Recompression alone at each libdeflate level, over trimmed packages: total
// bytes and the CPU time the recompression took, one thread, for choosing the
// default level. Every part and every PNG's image data is deflated at the
// level of its row.
//   tessaline-recompress-levels LEVELS PACKAGE...   (LEVELS like 6,8,10,12)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/CountingOutput.h"
#include "engine/opc/Recompress.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LEVELS PACKAGE...\n", argv[0]);
        return 2;
    }
    std::vector<int> levels;
    std::stringstream list(argv[1]);
    for (std::string level; std::getline(list, level, ',');) {
        levels.push_back(std::atoi(level.c_str()));
    }
    std::printf("level\tbytes\tcpu_s\n");
    for (const int level : levels) {
        std::uint64_t bytes = 0;
        const double start = cpuSeconds();
        for (int i = 2; i < argc; ++i) {
            engine::CountingOutput out;
            try {
                const engine::opc::RecompressLevels only{level, level, 0, level};
                bytes += engine::opc::recompressPackage(argv[i], out, 1, nullptr, only).bytesAfter;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            }
        }
        std::printf("%d\t%llu\t%.3f\n", level, static_cast<unsigned long long>(bytes),
                    cpuSeconds() - start);
    }
    return 0;
}
