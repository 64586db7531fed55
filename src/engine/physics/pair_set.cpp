#include "engine/physics/pair_set.h"

#include <algorithm>
#include <bit>

namespace engine {

void PairSet::Reset(size_t expected) {
    // At most half full, so probe runs stay short.
    const size_t capacity = std::bit_ceil(std::max<size_t>(expected * 2, 16));
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    size_ = 0;
}

size_t PairSet::Slot(uint64_t key) const {
    size_t i = size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    while (slots_[i] != 0 && slots_[i] != key)
        i = (i + 1) & mask_;
    return i;
}

void PairSet::Insert(uint64_t key) {
    if ((size_ + 1) * 2 > slots_.size()) {
        // More keys than announced: grow, keeping what is there.
        std::vector<uint64_t> old;
        old.swap(slots_);
        Reset(old.size());
        for (uint64_t k : old) {
            if (k != 0) Insert(k);
        }
    }
    uint64_t& slot = slots_[Slot(key)];
    if (slot == 0) {
        slot = key;
        ++size_;
    }
}

bool PairSet::Contains(uint64_t key) const {
    return !slots_.empty() && slots_[Slot(key)] == key;
}

}  // namespace engine
