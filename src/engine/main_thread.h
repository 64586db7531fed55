#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread from any thread (HTTP completions, simulated SDK callbacks).
// The world drains it once per frame, right after advancing time, with its real (unscaled) clock;
// a task posted with a delay runs in the first drain at or after its due time. Each task runs
// inside an exception boundary, in the order it became due (ties in posting order). Each runtime
// has one; MainThread reaches the current runtime's.
class MainThreadQueue {
  public:
    // Runs `task` once `delaySeconds` of real time have passed from the last drain's clock.
    void PostAfter(double delaySeconds, std::function<void()> task);
    void Drain(double realNow);
    double Now();  // the clock of the last drain
    size_t Pending();
    void Clear();

  private:
    struct Task {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    std::mutex mutex_;
    std::vector<Task> tasks_;
    std::vector<Task> due_;  // reused: a steady frame with nothing due allocates nothing
    uint64_t nextOrder_ = 0;
    double now_ = 0.0;
};

// The current runtime's queue.
class MainThread {
  public:
    static void Post(std::function<void()> task) { PostAfter(0.0, std::move(task)); }
    static void PostAfter(double delaySeconds, std::function<void()> task);
    static void Drain(double realNow);
    static double Now();
    static size_t Pending();
    static void Clear();
};

}  // namespace engine
