// The state every automation object of one engine instance shares: whether
// the instance has quit, and its open workbooks.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "WorkbookFile.h"

namespace engine {

struct Instance {
    std::atomic<bool> quit{false};
    std::vector<std::shared_ptr<WorkbookFile>> workbooks;

    // Throws automation::Error once the instance has quit.
    void check() const;
};

}  // namespace engine
