#include "engine/slab_memory.h"

#include <algorithm>
#include <bit>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {
namespace {

constexpr std::size_t kRegionBytes = std::size_t{2} << 20;

// The next chunk of the current region, a new region when it is used up. Regions are mapped
// aligned to their size, so that each can be one huge page.
void* NewChunk() {
    static char* next = nullptr;
    static char* end = nullptr;
    if (next == end) {
#if defined(__linux__)
        // Twice the size, then the unaligned ends given back.
        void* raw = ::mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto at = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (at + kRegionBytes - 1) & ~(kRegionBytes - 1);
        if (aligned > at) ::munmap(raw, aligned - at);
        if (aligned + kRegionBytes < at + 2 * kRegionBytes)
            ::munmap(reinterpret_cast<void*>(aligned + kRegionBytes),
                     at + 2 * kRegionBytes - (aligned + kRegionBytes));
        next = reinterpret_cast<char*>(aligned);
        ::madvise(next, kRegionBytes, MADV_HUGEPAGE);  // a hint: without it, 4 KiB pages
#else
        next = static_cast<char*>(
            ::operator new (kRegionBytes, std::align_val_t{SlabMemory::kChunkBytes}));
#endif
        end = next + kRegionBytes;
    }
    char* chunk = next;
    next += SlabMemory::kChunkBytes;
    return chunk;
}

}  // namespace

bool SlabMemory::FromSlab(std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    (void)size;
    return false;
#else
    return size <= kMaxSize;
#endif
}

void* SlabMemory::Allocate(uint32_t kind, std::size_t size, std::size_t align) {
    if (!FromSlab(size)) return ::operator new(size);
    if (heads_.size() <= kind) heads_.resize(kind + 1);
    if (!heads_[kind]) heads_[kind] = std::make_unique<Node*>(nullptr);
    Node** head = heads_[kind].get();
    if (!*head) Refill(head, size, align);
    Node* n = *head;
    *head = n->next;
    return n;
}

std::size_t SlabMemory::SmallSize(std::size_t bytes) {
    return bytes > kMaxSize ? bytes : std::max(std::bit_ceil(bytes), std::size_t{16});
}

void* SlabMemory::AllocateSmall(std::size_t bytes) {
    static auto* slabs = new SlabMemory();  // outlives every static holding containers
    // A size past the slabs' (not a power of two) goes to the global operator new in Allocate,
    // before its kind is looked at.
    const std::size_t size = SmallSize(bytes);
    return slabs->Allocate(static_cast<uint32_t>(std::countr_zero(size)), size);
}

void SlabMemory::ReleaseSmall(void* p, std::size_t bytes) noexcept {
    Release(p, SmallSize(bytes));
}

void SlabMemory::Release(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (FromSlab(size))
        Push(p);
    else
        ::operator delete(p);
}

void SlabMemory::Push(void* p) noexcept {
    auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) &
                                           ~(std::uintptr_t{kChunkBytes} - 1));
    auto* n = static_cast<Node*>(p);
    n->next = *chunk->head;
    *chunk->head = n;
}

void SlabMemory::Refill(Node** head, std::size_t size, std::size_t align) {
    const std::size_t bytes = (size + align - 1) / align * align;
    char* raw = static_cast<char*>(NewChunk());
    reinterpret_cast<Chunk*>(raw)->head = head;
    // Pushed from the back, so that blocks are handed out in the order of their addresses: what
    // is made one after another is then walked forwards through memory.
    const std::size_t blocks = (kChunkBytes - kHeader) / bytes;
    for (std::size_t i = blocks; i-- > 0;)
        Push(raw + kHeader + i * bytes);
}

}  // namespace engine
