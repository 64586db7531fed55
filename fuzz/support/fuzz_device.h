#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/log.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace fuzz {

// The device every input of a fuzz run starts on: an empty data folder in a scratch folder of
// the temporary directory (never the player's), a runtime of its own (so no settings, queued work
// or cached templates of the input before) and the log captured but silent (CURBSIDE_FUZZ_LOG=1
// shows it, for a look at what one input does).
class FuzzDevice {
  public:
    FuzzDevice() : data_(scratch_.path() / "data") {}

    // A fresh device for the next input, with a run of its own.
    void Reset() {
        run_.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
        std::filesystem::create_directories(data_, ec);
        run_.emplace(data_);
        if (std::getenv("CURBSIDE_FUZZ_LOG")) engine::Log::SetStderrEnabled(true);
    }

    const std::filesystem::path& data() const { return data_; }
    // A scratch folder beside the data folder, for files that are not the app's own.
    const std::filesystem::path& scratch() const { return scratch_.path(); }

  private:
    test::TempFolder scratch_;
    std::filesystem::path data_;
    std::optional<test::FreshRun> run_;
};

// A broken invariant: a crash with a reason, which libFuzzer records with the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void Require(bool condition, const char* what) {
    if (!condition) Fail(what);
}

}  // namespace fuzz
