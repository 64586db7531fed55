#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// What a headless run records of the things a player would hear, feel or see opened, read whole
// or as what came since the previous take. Only the latest `capacity` entries are kept, so a run
// that never takes them (the autoplay bot) stays within a fixed amount of memory.
template <typename T>
class RecentRecord {
  public:
    static constexpr size_t DefaultCapacity = 1000;

    explicit RecentRecord(size_t capacity = DefaultCapacity) : capacity_(capacity) {}

    void Add(T entry) {
        if (capacity_ == 0) return;
        if (entries_.size() - first_ == capacity_) {
            // The oldest leaves the kept range; what left is moved out in one go, once as many
            // have left as are kept, so that a full record adds in constant time.
            ++first_;
            taken_ = std::max(taken_, first_);
        }
        entries_.push_back(std::move(entry));
        if (first_ == capacity_) Compact();
    }

    // The entries kept, oldest first.
    const std::vector<T>& all() const {
        Compact();
        return entries_;
    }

    // The entries added since the previous take that are still kept, oldest first.
    std::vector<T> TakeNew() {
        std::vector<T> fresh(entries_.begin() + static_cast<std::ptrdiff_t>(taken_),
                             entries_.end());
        taken_ = entries_.size();
        return fresh;
    }

    void Clear() {
        entries_.clear();
        first_ = taken_ = 0;
    }

  private:
    void Compact() const {
        if (first_ == 0) return;
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(first_));
        taken_ -= first_;
        first_ = 0;
    }

    size_t capacity_;
    // entries_[first_, end) are kept (at most `capacity_`); those before first_ have left.
    mutable std::vector<T> entries_;
    mutable size_t first_ = 0;
    mutable size_t taken_ = 0;  // entries_[first_, taken_) were taken already
};

}  // namespace engine
