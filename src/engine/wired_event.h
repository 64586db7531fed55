#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/arg.h"
#include "engine/object.h"

namespace engine {

class GameObject;

// One design-time call of an event: an operation of a component on a target object, with an
// optional fixed argument. Type "GameObject" with operation "SetActive" shows or hides the target.
struct WiredCall {
    Ref<GameObject> target;
    std::string type;
    std::string operation;
    Arg arg;
};

// An event of a widget or component: the calls wired at design time, then the listeners added at
// run time. A call's own argument wins; otherwise the event's dynamic argument is passed (a
// slider's value). Each call and listener runs inside its own exception boundary.
class WiredEvent {
  public:
    std::vector<WiredCall> calls;

    int AddListener(std::function<void()> listener);
    int AddListener(std::function<void(const Arg&)> listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(const Arg& dynamicArg = {}) const;

    // The listeners belong to the instance that added them; a copy keeps only the wiring.
    WiredEvent() = default;
    WiredEvent(const WiredEvent& other) : calls(other.calls) {}
    WiredEvent& operator=(const WiredEvent& other) {
        calls = other.calls;
        return *this;
    }

  private:
    struct Listener {
        int id;
        std::function<void(const Arg&)> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
