#pragma once

#include <cstdint>
#include <vector>

#include "engine/routine.h"

namespace engine {

class Component;

// Runs the world's routines. A routine belongs to one component and dies with it; stopping one
// destroys its frame at once (or, for the routine that is running right now, as soon as it
// suspends).
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the first step inside the call; returns an empty handle when it ended in that step.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(uint64_t id);
    void StopAll(Component& owner);
    bool Running(uint64_t id) const;
    // Resumes every routine whose wait is over.
    void Resume(uint64_t frame, double gameTime, double realTime);
    size_t count() const { return live_; }

  private:
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint64_t id = 0;
        bool stop = false;
    };
    // Runs one step; returns false when the routine is over (ended, failed or stopped).
    bool Step(size_t index);
    void Kill(Slot& slot);
    void Compact();
    bool IsRunning(uint64_t id) const;  // in the middle of a step (possibly an outer one)

    std::vector<Slot> slots_;
    uint64_t nextId_ = 1;
    std::vector<uint64_t> running_;  // ids whose step is on the call stack, innermost last
    size_t live_ = 0;
    size_t dead_ = 0;
};

}  // namespace engine
