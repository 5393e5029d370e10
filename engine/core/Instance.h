// SPDX-License-Identifier: Apache-2.0
// The state every automation object of one engine instance shares: whether
// the instance has quit, how it opens files, and its open workbooks.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/core/WorkbookFile.h"

namespace engine {

struct Instance {
    Instance(DocumentOpener open, PackageRecompressor recompress)
        : opener(std::move(open)), recompressor(std::move(recompress)) {}

    std::atomic<bool> quit{false};
    DocumentOpener opener;
    PackageRecompressor recompressor;  // empty: saves never recompress
    std::vector<std::shared_ptr<WorkbookFile>> workbooks;

    // Throws automation::Error once the instance has quit.
    void check() const;
};

}  // namespace engine
