#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A set of non-zero 64-bit keys in one open-addressed table, cleared and refilled every step
// without giving its memory back.
class PairSet {
  public:
    // Empties the set and sizes it for about `expected` keys.
    void Reset(size_t expected);
    void Insert(uint64_t key);
    bool Contains(uint64_t key) const;
    size_t size() const { return size_; }

  private:
    size_t Slot(uint64_t key) const;

    std::vector<uint64_t> slots_;  // 0 marks a free slot
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace engine
