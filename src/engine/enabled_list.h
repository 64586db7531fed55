#pragma once

#include <algorithm>
#include <vector>

namespace engine {

// The enabled components of one kind that a system walks, in the order they were enabled. A
// component adds itself in OnEnable and leaves in OnDisable, so the list never holds a dead one.
template <class T>
class EnabledList {
  public:
    void Add(T& item) {
        if (std::find(items_.begin(), items_.end(), &item) == items_.end()) items_.push_back(&item);
    }
    void Remove(T& item) {
        items_.erase(std::remove(items_.begin(), items_.end(), &item), items_.end());
    }
    const std::vector<T*>& items() const { return items_; }

  private:
    std::vector<T*> items_;
};

}  // namespace engine
