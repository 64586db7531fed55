/*
 * Holds timed tasks under a mutex until a drain finds them due, then runs them on the draining
 * thread. PostAfter stamps a task with a due time and a running number; Drain moves the due ones
 * into a second list, sorts it and calls them with the lock released. The static functions at the
 * end forward to the current runtime's queue.
 */
#include "engine/main_thread.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

void MainThreadQueue::PostAfter(double delaySeconds, std::function<void()> task) {
    std::lock_guard lock(mutex_);
    // With now_ at 10.0, a delay of 2.5 falls due at 12.5; a negative delay counts as 0.
    tasks_.push_back({now_ + std::max(0.0, delaySeconds), nextOrder_++, std::move(task)});
}

void MainThreadQueue::Drain(double realNow) {
    {
        std::lock_guard lock(mutex_);
        now_ = realNow;
        if (tasks_.empty()) return;
        // Waiting tasks keep the front and the due ones form the tail: at clock 3, due times 1, 5,
        // 3 become 5, then 1, 3.
        auto split = std::stable_partition(tasks_.begin(), tasks_.end(),
                                           [&](const Task& t) { return t.due > realNow; });
        if (split == tasks_.end()) return;
        std::move(split, tasks_.end(), std::back_inserter(due_));
        tasks_.erase(split, tasks_.end());
    }
    std::stable_sort(due_.begin(), due_.end(), [](const Task& a, const Task& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Tasks run unlocked, so they may post; what they post lands in tasks_ and waits for a later
    // drain, even with no delay.
    for (auto& task : due_) {
        try {
            task.fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in main-thread task: ") + e.what());
        } catch (...) {
            Log::Error("Exception in main-thread task");
        }
    }
    due_.clear();
}

double MainThreadQueue::Now() {
    std::lock_guard lock(mutex_);
    return now_;
}

size_t MainThreadQueue::Pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void MainThreadQueue::Clear() {
    std::vector<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
        now_ = 0.0;
    }
    // Destroyed outside the lock: a task's captures may post again as they go.
}

void MainThread::PostAfter(double delaySeconds, std::function<void()> task) {
    Runtime::Current().mainThread().PostAfter(delaySeconds, std::move(task));
}

void MainThread::Drain(double realNow) {
    Runtime::Current().mainThread().Drain(realNow);
}

double MainThread::Now() {
    return Runtime::Current().mainThread().Now();
}

size_t MainThread::Pending() {
    return Runtime::Current().mainThread().Pending();
}

void MainThread::Clear() {
    Runtime::Current().mainThread().Clear();
}

}  // namespace engine
