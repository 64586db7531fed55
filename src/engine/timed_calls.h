#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;

// One-shot calls of a component's operation by name after a delay in game time. A call whose
// component is gone is dropped.
class TimedCalls {
  public:
    void Add(Component& owner, std::string_view operation, double due);
    void Cancel(const Component& owner, std::string_view operation);
    void CancelAll(const Component& owner);
    bool Pending(const Component& owner, std::string_view operation) const;
    void Fire(double gameTime);
    size_t count() const { return calls_.size(); }

  private:
    struct Call {
        Ref<Component> owner;
        std::string operation;
        double due;
        uint64_t order;
    };
    std::vector<Call> calls_;
    std::vector<Call> firing_;
    uint64_t nextOrder_ = 0;
};

}  // namespace engine
