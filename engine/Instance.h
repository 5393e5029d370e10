// SPDX-License-Identifier: Apache-2.0
// The state every automation object of one engine instance shares: whether
// the instance has quit, how it opens files, and its open workbooks.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/WorkbookFile.h"

namespace engine {

struct Instance {
    Instance(DocumentOpener open, WorkbookSaver save)
        : opener(std::move(open)), saver(std::move(save)) {}

    std::atomic<bool> quit{false};
    // Calls under way that a wait has to see out (saves, which may run on
    // another thread than the one that waits).
    std::atomic<int> pending{0};
    DocumentOpener opener;
    WorkbookSaver saver;  // empty: a save with arguments saves as written
    std::vector<std::shared_ptr<WorkbookFile>> workbooks;

    // Throws automation::Error once the instance has quit.
    void check() const;
};

// Counts one call as pending for as long as it lives.
class PendingCall {
  public:
    explicit PendingCall(Instance& instance) : instance_(instance) { ++instance_.pending; }
    ~PendingCall() { --instance_.pending; }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

  private:
    Instance& instance_;
};

}  // namespace engine
