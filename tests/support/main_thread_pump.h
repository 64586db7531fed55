#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/main_thread.h"

namespace test {

// Drains the main-thread queue the way the world does, moving its clock on by `step` seconds per
// round and giving worker threads a millisecond of real time, until `done` holds. Returns false
// if it never did within `maxRounds`.
inline bool PumpUntil(const std::function<bool()>& done, double step = 0.02, int maxRounds = 5000) {
    for (int round = 0; round < maxRounds; ++round) {
        engine::MainThread::Drain(engine::MainThread::Now() + step);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Drains for `seconds` of the main-thread clock (at least one round).
inline void PumpFor(double seconds, double step = 0.02) {
    double end = engine::MainThread::Now() + seconds;
    PumpUntil([end] { return engine::MainThread::Now() >= end; }, step);
}

}  // namespace test
