#pragma once

namespace engine {

// Asks for the cache line at `p` without waiting for it (a hint: `p` need not be valid).
// GCC deletes a __builtin_prefetch whose address comes from a load under a condition, and a loop
// that does nothing but prefetch; as an asm statement it stays where it is written.
inline void Prefetch(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#elif defined(__aarch64__)
    asm volatile("prfm pldl1keep, %0" : : "Q"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);  // the browser's WebAssembly has no prefetch: nothing is emitted
#endif
}

// The same for a line that is about to be written: it arrives ready for the store.
inline void PrefetchToWrite(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#elif defined(__aarch64__)
    asm volatile("prfm pstl1keep, %0" : : "Q"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

}  // namespace engine
