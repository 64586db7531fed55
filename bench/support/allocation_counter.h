#pragma once

// Counts heap allocations, so a benchmark can show that a steady frame makes none. Include it in
// exactly one source file of a benchmark executable: it replaces the global operator new.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long> allocations{0};

}  // namespace bench

// Out of line: inlined into a caller, GCC pairs malloc and free with new-expressions and warns.
[[gnu::noinline]] void* operator new(std::size_t n) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
