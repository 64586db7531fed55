#pragma once

#include <functional>
#include <utility>

#include "engine/runtime.h"

namespace engine {

// A class's static whose value belongs to the run: each runtime starts it from the values it was
// declared with, and reads and writes reach the current runtime's. A new runtime is then a fresh
// start without anyone resetting the static:
//
//     inline static engine::RunStatic<bool> levelInstantiated{false};
//     inline static engine::RunStatic<Signal<>> OnReady{"Manager.OnReady"};  // OnReady->Add(...)
template <class T>
class RunStatic {
  public:
    RunStatic() : make_([] { return new T(); }) {}
    template <class First, class... Rest>
    explicit RunStatic(First first, Rest... rest)
        : make_([first, rest...] { return new T(first, rest...); }) {}
    // A copy is the same static.
    RunStatic(const RunStatic& other) : key_(other.key_), make_(other.make_) {}
    RunStatic& operator=(const RunStatic&) = delete;

    T& get() const { return Runtime::Current().Get<T>(key_, make_); }
    operator T&() const { return get(); }
    T* operator->() const { return &get(); }
    RunStatic& operator=(T value) {
        get() = std::move(value);
        return *this;
    }

  private:
    const void* key_ = this;
    std::function<T*()> make_;
};

}  // namespace engine
