// SPDX-License-Identifier: Apache-2.0
#include "checkedsave/SystemCalls.h"

#include <unistd.h>

#include <cstdio>

namespace checkedsave {
namespace {

// A function-local static, so the system's own calls are set up on first use and every reader and
// replacer shares this one table.
SystemCalls& current() {
    static SystemCalls calls = realSystemCalls();
    return calls;
}

}  // namespace

SystemCalls realSystemCalls() {
    // In the order of the struct's fields; the folder flush is fsync on the folder's descriptor.
    return {::pwrite, ::read, ::fsync, ::close, ::rename, ::fsync};
}

const SystemCalls& systemCalls() {
    return current();
}

// Keeps the calls in use and restores them in the destructor, so nested replacements unwind in
// reverse order.
ReplacedSystemCalls::ReplacedSystemCalls(SystemCalls calls) : previous_(current()) {
    current() = std::move(calls);
}

ReplacedSystemCalls::~ReplacedSystemCalls() {
    current() = std::move(previous_);
}

}  // namespace checkedsave
