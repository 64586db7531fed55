#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/app.h"
#include "engine/main_thread.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "game/gameplay/global_values.h"
#include "game/services/analytics_manager.h"
#include "support/fresh_device.h"

namespace test {

// A fresh device ready for a level: prefs open, no cached assets, the game's statics cleared and
// the default random stream seeded, so runs repeat.
inline void StartFreshGame(const std::filesystem::path& dataFolder, std::uint64_t seed) {
    StartFreshDeviceWithPrefs(dataFolder);
    engine::Resources::ClearCache();
    engine::Random::Default().Seed(seed);
    game::AnalyticsManager::ResetStatics();
    game::GlobalValues::levelInstantiated = false;
}

// Undoes StartFreshGame once the test's world is gone.
inline void EndFreshGame() {
    engine::Prefs::Close();
    engine::Resources::ClearCache();
    engine::MainThread::Clear();
    game::AnalyticsManager::ResetStatics();
    game::GlobalValues::levelInstantiated = false;
    engine::App::Get().Reset();
}

}  // namespace test
