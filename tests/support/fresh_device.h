#pragma once

#include <filesystem>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace test {

// A fresh device whose data lives in `dataFolder`: the app's state reset, log lines captured but
// kept off stderr.
inline void StartFreshDevice(const std::filesystem::path& dataFolder) {
    engine::Log::SetStderrEnabled(false);
    engine::Log::ClearCaptured();
    engine::App::Get().Reset();
    engine::App::Get().setDataFolder(dataFolder);
}

// A fresh device, as above, with its prefs store open.
inline void StartFreshDeviceWithPrefs(const std::filesystem::path& dataFolder) {
    StartFreshDevice(dataFolder);
    engine::Prefs::Open(dataFolder);
}

}  // namespace test
