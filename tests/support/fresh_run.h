#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"

namespace test {

// What a FreshRun sets up beside its runtime: FreshRunOptions().OpenPrefs().Seed(7).
struct FreshRunOptions {
    // The prefs store opened now rather than at first use.
    FreshRunOptions& OpenPrefs() {
        openPrefs = true;
        return *this;
    }
    // The random source seeded.
    FreshRunOptions& Seed(uint64_t value) {
        seed = value;
        return *this;
    }
    // The lines captured so far kept (a relaunch inside a test).
    FreshRunOptions& KeepLog(bool keep = true) {
        keepLog = keep;
        return *this;
    }

    bool openPrefs = false;
    std::optional<uint64_t> seed;
    bool keepLog = false;
};

// A fresh run for a test: a runtime of its own, current while this lives, so nothing an earlier
// test left (prefs, cached assets, queued work, service clients, the game's statics) is seen, and
// nothing this test leaves is seen later. Its data folder is `dataFolder`; log lines are captured
// but kept off stderr. Declare it before the worlds and clients made on it, so they go first; a
// relaunch inside a test is ending the world and this, then making both again.
class FreshRun {
  public:
    using Options = FreshRunOptions;

    explicit FreshRun(const std::filesystem::path& dataFolder,
                      const Options& options = FreshRunOptions()) {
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
