/*
 * Notes in a routine's promise what it waits for, just before it suspends; the scheduler's Resume
 * reads these fields each frame to decide whether to step it.
 */
#include "engine/routine.h"

#include "engine/world.h"

namespace engine {
namespace {

coro::suspend_always Suspend(Routine::promise_type& p, Routine::Wait wait, double until = 0.0) {
    World& world = World::Current();
    p.wait = wait;
    // Resume skips a routine suspended in the same frame, so even a wait of zero seconds lasts
    // until a later frame.
    p.suspendedFrame = world.frameCount();
    p.until = until;
    p.condition = nullptr;
    return {};
}

}  // namespace

coro::suspend_always Routine::promise_type::await_transform(NextFrame) {
    return Suspend(*this, Wait::NextFrame);
}

coro::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    // At game time 10, a wait of 2 seconds is over once time reaches 12.
    return Suspend(*this, Wait::GameTime, World::Current().time() + w.seconds);
}

coro::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    return Suspend(*this, Wait::RealTime, World::Current().realTime() + w.seconds);
}

coro::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    Suspend(*this, Wait::Condition);
    // Set after Suspend, which clears the condition.
    condition = std::move(w.condition);
    return {};
}

void Routine::promise_type::SetCondition(std::function<bool()> c) {
    Suspend(*this, Wait::Condition);
    condition = std::move(c);
}

bool RoutineHandle::running() const {
    World* world = World::CurrentOrNull();
    return id_ != 0 && world && world->routines().Running(id_);
}

}  // namespace engine
