#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/coroutine.h"

namespace engine {

// Awaitables of a routine.
struct NextFrame {};
struct WaitSeconds {  // game time
    double seconds;
};
struct WaitRealSeconds {  // real (unscaled) time
    double seconds;
};
struct WaitUntil {  // checked once per frame, from the next frame on
    std::function<bool()> condition;
};

// Any awaitable with `bool ready() const` and `result()` (for example an HTTP request) can be
// awaited; the routine resumes in the first frame in which it is ready.
template <class A>
concept PollAwaitable = requires(A& a) {
    { a.ready() } -> std::convertible_to<bool>;
    a.result();
};

// A routine is a C++20 coroutine that a component starts and that the world resumes once per
// frame or after a wait. Write `engine::Routine Foo() { ...; co_await engine::NextFrame{}; }`.
class Routine {
  public:
    enum class Wait : uint8_t { None, NextFrame, GameTime, RealTime, Condition };

    struct promise_type {
        Wait wait = Wait::None;
        uint64_t suspendedFrame = 0;
        double until = 0.0;
        std::function<bool()> condition;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        coro::suspend_always await_transform(NextFrame);
        coro::suspend_always await_transform(WaitSeconds w);
        coro::suspend_always await_transform(WaitRealSeconds w);
        coro::suspend_always await_transform(WaitUntil w);

        template <PollAwaitable A>
        auto await_transform(A&& awaitable) {
            struct Awaiter {
                std::remove_reference_t<A>& a;
                bool await_ready() { return a.ready(); }
                void await_suspend(coro::coroutine_handle<>) {}
                decltype(auto) await_resume() { return a.result(); }
            };
            if (!awaitable.ready()) SetCondition([&awaitable] { return awaitable.ready(); });
            return Awaiter{awaitable};
        }

      private:
        void SetCondition(std::function<bool()> c);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// Names a started routine so that its component can stop it. Empty when none runs.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool empty() const { return id_ == 0; }
    // Whether the routine is still running (false once it ended or was stopped).
    bool running() const;
    void reset() { id_ = 0; }

  private:
    uint64_t id_ = 0;
};

}  // namespace engine
