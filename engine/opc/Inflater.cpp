// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/Inflater.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#ifdef TESS_HAVE_ISAL
#include "engine/opc/IsalInflate.h"
#endif

namespace engine::opc {
namespace {

// Starts as the first available kind, which is ISA-L in builds that have it. Being atomic, it may
// be read while another thread calls chooseInflater.
std::atomic<InflaterKind>& chosen() {
    static std::atomic<InflaterKind> kind{availableInflaters().front()};
    return kind;
}

}  // namespace

const std::vector<InflaterKind>& availableInflaters() {
#ifdef TESS_HAVE_ISAL
    // The order matters: the front entry is the default.
    static const std::vector<InflaterKind> kinds{InflaterKind::Isal, InflaterKind::Libzip};
#else
    static const std::vector<InflaterKind> kinds{InflaterKind::Libzip};
#endif
    return kinds;
}

InflaterKind inflaterKind() {
    return chosen().load();
}

void chooseInflater(InflaterKind kind) {
    const auto& kinds = availableInflaters();
    // Kinds this build lacks are refused before they are stored, so inflaterKind only returns
    // kinds the build holds.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
        throw std::invalid_argument(std::string("this build has no ") + inflaterName(kind) +
                                    " inflater");
    }
    chosen().store(kind);
}

const char* inflaterName(InflaterKind kind) {
    // Every kind other than Isal is named "zlib".
    return kind == InflaterKind::Isal ? "isal" : "zlib";
}

std::unique_ptr<PartInflater> makePartInflater(InflaterKind kind, PartInflater::Source compressed,
                                               std::uint32_t crc, std::string name) {
#ifdef TESS_HAVE_ISAL
    if (kind == InflaterKind::Isal) {
        return std::make_unique<IsalInflate>(std::move(compressed), crc, std::move(name));
    }
#else
    (void)kind, (void)compressed, (void)crc, (void)name;
#endif
    // Null for Libzip, and for every kind in builds without ISA-L.
    return nullptr;
}

}  // namespace engine::opc
