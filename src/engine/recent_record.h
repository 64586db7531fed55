#pragma once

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
        if (entries_.size() == capacity_) {
            // One move of at most `capacity` entries, and only once the record is full.
            entries_.erase(entries_.begin());
            if (taken_ > 0) --taken_;
        }
        entries_.push_back(std::move(entry));
    }

    // The entries kept, oldest first.
    const std::vector<T>& all() const { return entries_; }

    // The entries added since the previous take that are still kept, oldest first.
    std::vector<T> TakeNew() {
        std::vector<T> fresh(entries_.begin() + static_cast<std::ptrdiff_t>(taken_),
                             entries_.end());
        taken_ = entries_.size();
        return fresh;
    }

    void Clear() {
        entries_.clear();
        taken_ = 0;
    }

  private:
    size_t capacity_;
    std::vector<T> entries_;
    size_t taken_ = 0;  // entries_[0, taken_) were taken already
};

}  // namespace engine
