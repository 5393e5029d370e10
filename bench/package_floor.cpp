// SPDX-License-Identifier: Apache-2.0
// tessaline-package-floor PACKAGE
// The floor the engine is measured against: the time to inflate every part of
// a zip package once and to deflate it once at zlib's default level. Prints
// {"inflate_s":..,"deflate_s":..,"floor_s":..,"bytes":..} on standard output.
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

struct Totals {
    double inflate = 0;
    double deflate = 0;
    unsigned long long bytes = 0;
};

double since(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// Inflates one part chunk by chunk and deflates each chunk as it comes, timing
// the two separately, so memory stays small even for a 92 MB sheet part.
bool measurePart(zip_t* archive, zip_uint64_t index, Totals& totals) {
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> part(zip_fopen_index(archive, index, 0),
                                                            &zip_fclose);
    if (!part) {
        return false;
    }
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    std::vector<unsigned char> in(1 << 20), out(1 << 20);
    for (;;) {
        auto t0 = Steady::now();
        const zip_int64_t n = zip_fread(part.get(), in.data(), in.size());
        totals.inflate += since(t0);
        if (n < 0) {
            deflateEnd(&z);
            return false;
        }
        totals.bytes += static_cast<unsigned long long>(n);
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        t0 = Steady::now();
        int rc = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, flush);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        totals.deflate += since(t0);
        if (n == 0) {
            break;
        }
    }
    deflateEnd(&z);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tessaline-package-floor PACKAGE\n";
        return 2;
    }
    int error = 0;
    zip_t* archive = zip_open(argv[1], ZIP_RDONLY, &error);
    if (!archive) {
        std::cerr << "Cannot open " << argv[1] << " as a zip package\n";
        return 1;
    }
    Totals totals;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        if (!measurePart(archive, static_cast<zip_uint64_t>(i), totals)) {
            std::cerr << "Cannot read part " << i << " of " << argv[1] << '\n';
            zip_discard(archive);
            return 1;
        }
    }
    zip_discard(archive);
    std::cout.precision(6);
    std::cout << std::fixed << "{\"inflate_s\":" << totals.inflate
              << ",\"deflate_s\":" << totals.deflate
              << ",\"floor_s\":" << (totals.inflate + totals.deflate)
              << ",\"bytes\":" << totals.bytes << "}\n";
    return 0;
}
