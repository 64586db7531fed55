#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

// The enabled components of one kind that a system walks, in the order they were enabled. A
// component adds itself in OnEnable and leaves in OnDisable, so the list never holds a dead one.
// Adding and leaving cost O(1): a leaving item leaves a hole that the next walk closes, so
// loading or unloading a scene of thousands of renderers stays linear.
template <class T>
class EnabledList {
  public:
    void Add(T& item) {
        if (!slots_.try_emplace(&item, static_cast<uint32_t>(items_.size())).second) return;
        items_.push_back(&item);
    }
    void Remove(T& item) {
        const auto it = slots_.find(&item);
        if (it == slots_.end()) return;
        items_[it->second] = nullptr;
        slots_.erase(it);
        holes_ = true;
    }
    const std::vector<T*>& items() const {
        if (holes_) Compact();
        return items_;
    }

  private:
    void Compact() const {
        items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
        for (uint32_t i = 0; i < items_.size(); ++i)
            slots_[items_[i]] = i;
        holes_ = false;
    }

    mutable std::vector<T*> items_;
    mutable std::unordered_map<T*, uint32_t> slots_;
    mutable bool holes_ = false;
};

}  // namespace engine
