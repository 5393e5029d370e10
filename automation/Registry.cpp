// SPDX-License-Identifier: Apache-2.0
#include "automation/Registry.h"

#include <map>
#include <mutex>
#include <thread>

namespace automation {
namespace {

struct State {
    std::mutex mutex;
    std::map<std::string, ServerClass> servers;
    WaitHook waitHook;
};

State& state() {
    static State s;
    return s;
}

ServerClass lookup(const std::string& progId) {
    std::lock_guard lock(state().mutex);
    auto it = state().servers.find(progId);
    if (it == state().servers.end()) {
        throw Error("Cannot create object: no application is registered as \"" + progId + "\"");
    }
    return it->second;
}

}  // namespace

void registerServer(const std::string& progId, ServerClass server) {
    std::lock_guard lock(state().mutex);
    state().servers[progId] = std::move(server);
}

void unregisterAll() {
    std::lock_guard lock(state().mutex);
    state().servers.clear();
}

std::shared_ptr<Application> createObject(const std::string& progId) {
    ServerClass server = lookup(progId);
    std::shared_ptr<Application> app = server.create ? server.create() : nullptr;
    if (!app) {
        throw Error("Cannot create object: \"" + progId + "\" did not start");
    }
    return app;
}

std::shared_ptr<Application> getObject(const std::string& progId) {
    ServerClass server = lookup(progId);
    std::shared_ptr<Application> app = server.running ? server.running() : nullptr;
    if (!app) {
        throw Error("Cannot get object: no running instance of \"" + progId + "\"");
    }
    return app;
}

void setWaitHook(WaitHook hook) {
    std::lock_guard lock(state().mutex);
    state().waitHook = std::move(hook);
}

void waitUntil(Clock::time_point until) {
    WaitHook hook;
    {
        std::lock_guard lock(state().mutex);
        hook = state().waitHook;
    }
    while (Clock::now() < until) {
        if (hook) {
            hook(until);
        } else {
            std::this_thread::sleep_until(until);
        }
    }
}

}  // namespace automation
