#include "engine/main_thread.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/log.h"

namespace engine {
namespace {

struct Task {
    double due;
    uint64_t order;
    std::function<void()> fn;
};

struct Queue {
    std::mutex mutex;
    std::vector<Task> tasks;
    uint64_t nextOrder = 0;
    double now = 0.0;
};

Queue& Q() {
    static Queue q;
    return q;
}

}  // namespace

void MainThread::PostAfter(double delaySeconds, std::function<void()> task) {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.tasks.push_back({q.now + std::max(0.0, delaySeconds), q.nextOrder++, std::move(task)});
}

void MainThread::Drain(double realNow) {
    Queue& q = Q();
    // Reused buffer: a steady frame with nothing due allocates nothing.
    static std::vector<Task> due;
    {
        std::lock_guard lock(q.mutex);
        q.now = realNow;
        if (q.tasks.empty()) return;
        auto split = std::stable_partition(q.tasks.begin(), q.tasks.end(),
                                           [&](const Task& t) { return t.due > realNow; });
        if (split == q.tasks.end()) return;
        std::move(split, q.tasks.end(), std::back_inserter(due));
        q.tasks.erase(split, q.tasks.end());
    }
    std::stable_sort(due.begin(), due.end(), [](const Task& a, const Task& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& task : due) {
        try {
            task.fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in main-thread task: ") + e.what());
        } catch (...) {
            Log::Error("Exception in main-thread task");
        }
    }
    due.clear();
}

double MainThread::Now() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.now;
}

size_t MainThread::Pending() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.tasks.size();
}

void MainThread::Clear() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.tasks.clear();
    q.now = 0.0;
}

}  // namespace engine
