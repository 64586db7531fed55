#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"

namespace test {

// What a FreshRun sets up beside its runtime.
struct FreshRunOptions {
    bool openPrefs = false;        // the prefs store opened now rather than at first use
    std::optional<uint64_t> seed;  // the random source seeded
    bool keepLog = false;          // a relaunch inside a test keeps the lines captured so far
};

// A fresh run for a test: a runtime of its own, current while this lives, so nothing an earlier
// test left (prefs, cached assets, queued work, service clients, the game's statics) is seen, and
// nothing this test leaves is seen later. Its data folder is `dataFolder`; log lines are captured
// but kept off stderr. Declare it before the worlds and clients made on it, so they go first; a
// relaunch inside a test is ending the world and this, then making both again.
class FreshRun {
  public:
    using Options = FreshRunOptions;

    explicit FreshRun(const std::filesystem::path& dataFolder, Options options = {}) {
        engine::Log::SetStderrEnabled(false);
        if (!options.keepLog) engine::Log::ClearCaptured();
        if (!dataFolder.empty()) runtime_.app().setDataFolder(dataFolder);
        if (options.openPrefs) engine::Prefs::Open(dataFolder);
        if (options.seed) runtime_.SeedRandom(*options.seed);
    }

    engine::Runtime& runtime() { return runtime_; }

  private:
    engine::Runtime runtime_;
};

}  // namespace test
