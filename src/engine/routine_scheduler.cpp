#include "engine/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/component.h"
#include "engine/hooks.h"
#include "engine/log.h"

namespace engine {
namespace {

// Waits count as over a hair early so that sums of frame times (1/60 sixty times) do not miss
// the frame they were meant for.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (Slot& s : slots_) {
        if (s.handle) s.handle.destroy();
    }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    const uint64_t id = nextId_++;
    slots_.push_back({h, &owner, id, false});
    ++live_;
    ++owner.routineCount_;
    const size_t index = slots_.size() - 1;
    if (!Step(index)) {
        Kill(slots_[index]);
        return {};
    }
    return RoutineHandle(id);
}

// Slots only grow while a step runs (a routine may start another), so the index stays valid
// where a reference would not.
bool RoutineScheduler::Step(size_t index) {
    Routine::Handle h = slots_[index].handle;
    Component* owner = slots_[index].owner;
    running_.push_back(slots_[index].id);
    h.resume();
    running_.pop_back();
    auto& promise = h.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error("Exception in " + HookLabel(*owner, "routine") + ": " + e.what());
        } catch (...) {
            Log::Error("Exception in " + HookLabel(*owner, "routine"));
        }
        return false;
    }
    // A stop requested while it ran takes effect now that it is suspended.
    return !h.done() && !slots_[index].stop;
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    return std::find(running_.begin(), running_.end(), id) != running_.end();
}

void RoutineScheduler::Kill(Slot& slot) {
    if (!slot.handle) return;
    Routine::Handle h = slot.handle;
    slot.handle = {};
    --live_;
    ++dead_;
    if (slot.owner->routineCount_) --slot.owner->routineCount_;
    h.destroy();
}

void RoutineScheduler::Stop(uint64_t id) {
    for (Slot& s : slots_) {
        if (s.id != id || !s.handle) continue;
        if (IsRunning(id))
            s.stop = true;  // destroyed once it suspends
        else
            Kill(s);
        return;
    }
}

void RoutineScheduler::StopAll(Component& owner) {
    for (size_t i = 0; i < slots_.size() && owner.routineCount_; ++i) {
        Slot& s = slots_[i];
        if (s.owner != &owner || !s.handle) continue;
        if (IsRunning(s.id))
            s.stop = true;
        else
            Kill(s);
    }
}

bool RoutineScheduler::Running(uint64_t id) const {
    for (const Slot& s : slots_) {
        if (s.id == id) return s.handle && !s.stop;
    }
    return false;
}

void RoutineScheduler::Resume(uint64_t frame, double gameTime, double realTime) {
    // Index loop: a step may start routines (appended) or stop others (killed in place).
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!slots_[i].handle) continue;
        auto& p = slots_[i].handle.promise();
        if (p.suspendedFrame >= frame) continue;  // suspended this very frame
        bool ready = false;
        switch (p.wait) {
            case Routine::Wait::None:
            case Routine::Wait::NextFrame:
                ready = true;
                break;
            case Routine::Wait::GameTime:
                ready = gameTime + kTimeEpsilon >= p.until;
                break;
            case Routine::Wait::RealTime:
                ready = realTime + kTimeEpsilon >= p.until;
                break;
            case Routine::Wait::Condition: {
                Component* owner = slots_[i].owner;
                GuardedHook(*owner, "routine wait condition",
                            [&] { ready = !p.condition || p.condition(); });
                break;
            }
        }
        if (!ready) continue;
        if (!Step(i)) Kill(slots_[i]);
    }
    if (dead_ > 32 && dead_ * 2 > slots_.size()) Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(slots_, [](const Slot& s) { return !s.handle; });
    dead_ = 0;
}

}  // namespace engine
