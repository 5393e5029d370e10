// SPDX-License-Identifier: Apache-2.0
// A byte vector that does not zero what it grows by. A read buffer is
// filled before it is read, and zeroing one of a few hundred kilobytes
// faults in every page of it, most of which a small part never uses.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine {

template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>& /*other*/) noexcept {}  // NOLINT: rebinding

    // Growing by a count constructs without a value: left as it is.
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using UninitializedBytes = std::vector<char, DefaultInitAllocator<char>>;

}  // namespace engine
