// SPDX-License-Identifier: Apache-2.0
// Recompression alone at each libdeflate level, over trimmed packages: total
// bytes and the CPU time the recompression took, one thread, for choosing the
// default level. Every part and every PNG's image data is deflated at the
// level of its row; a row like 12z15 tries zopfli with 15 iterations as well
// (on inputs up to the size limit --best uses, or the bytes after a colon:
// 12z15:1048576), keeping the smaller.
//   tessaline-recompress-levels LEVELS PACKAGE...   (LEVELS like 6,8,10,12,12z5)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bytes/CountingOutput.h"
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
    std::vector<std::string> rows;
    std::stringstream list(argv[1]);
    for (std::string row; std::getline(list, row, ',');) {
        rows.push_back(row);
    }
    std::printf("level\tbytes\tcpu_s\tpeak_mib\n");
    for (const std::string& row : rows) {
        const int level = std::atoi(row.c_str());
        engine::ZopfliEffort zopfli{};
        if (const auto z = row.find('z'); z != std::string::npos) {
            zopfli.iterations = std::atoi(row.c_str() + z + 1);
            const auto colon = row.find(':');
            zopfli.maxInput = colon == std::string::npos
                                  ? engine::opc::kMaxZopfliPart
                                  : std::strtoull(row.c_str() + colon + 1, nullptr, 10);
        }
        std::uint64_t bytes = 0;
        const double start = cpuSeconds();
        for (int i = 2; i < argc; ++i) {
            engine::CountingOutput out;
            try {
                const engine::opc::RecompressLevels only{level, level, 0, level, 9, zopfli};
                bytes += engine::opc::recompressPackage(argv[i], out, 1, nullptr, only).bytesAfter;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            }
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s\t%llu\t%.3f\t%.1f\n", row.c_str(), static_cast<unsigned long long>(bytes),
                    cpuSeconds() - start, static_cast<double>(usage.ru_maxrss) / 1024);
    }
    return 0;
}
