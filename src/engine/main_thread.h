#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread from any thread (HTTP completions, simulated SDK callbacks).
// The world drains it once per frame, right after advancing time, with its real (unscaled) clock;
// a task posted with a delay runs in the first drain at or after its due time. Each task runs
// inside an exception boundary, in the order it became due (ties in posting order).
class MainThread {
  public:
    static void Post(std::function<void()> task) { PostAfter(0.0, std::move(task)); }
    // Runs `task` once `delaySeconds` of real time have passed from the last drain's clock.
    static void PostAfter(double delaySeconds, std::function<void()> task);
    static void Drain(double realNow);
    static double Now();  // the clock of the last drain
    static size_t Pending();
    static void Clear();
};

}  // namespace engine
