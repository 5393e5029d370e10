// SPDX-License-Identifier: Apache-2.0
// Where automation servers register under a programmatic identifier
// ("Excel.Application"), and how the program reaches them: a new instance
// (CreateObject) or a running one (GetObject).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "automation/Automation.h"

namespace automation {

struct ServerClass {
    // Starts a new, separate instance.
    std::function<std::shared_ptr<Application>()> create;
    // A running instance, or null when none runs.
    std::function<std::shared_ptr<Application>()> running;
};

// Registers (or replaces) the server for progId. Thread-safe.
void registerServer(const std::string& progId, ServerClass server);
// Removes every registration; for tests.
void unregisterAll();

// Throws Error when nothing answers to progId or the server cannot start.
std::shared_ptr<Application> createObject(const std::string& progId);
// Throws Error when no instance is running.
std::shared_ptr<Application> getObject(const std::string& progId);

// Application.Wait calls this repeatedly until its time has come, so that the
// caller's windows stay responsive. Without a hook the wait just sleeps.
// The hook receives the moment the wait ends and must return by then.
using WaitHook = std::function<void(Clock::time_point until)>;
void setWaitHook(WaitHook hook);
// Runs the hook until `until` (or sleeps); for servers implementing wait().
void waitUntil(Clock::time_point until);

inline constexpr const char* kExcelProgId = "Excel.Application";

}  // namespace automation
