#pragma once

// The game scene headless, for the benches that run a level.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level.h"
#include "game/screens/ui_manager.h"

namespace bench {

constexpr double kFrame = 1.0 / 60;

// A fresh device for one benchmark: a runtime and a data folder of its own, removed at the end.
class Device {
  public:
    Device() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "curbside-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        engine::Log::SetStderrEnabled(false);
        engine::App::Get().setDataFolder(folder_);
        engine::Prefs::Open(folder_);
        engine::Random::Default().Seed(1);
    }
    ~Device() {
        engine::Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

  private:
    engine::Runtime runtime_;
    std::filesystem::path folder_;
};

// The game scene on the level template `levelNum`, past the run controller's initialisation.
inline bool LoadGame(engine::World& world, int levelNum) {
    game::GlobalValues::SetLevelNum(levelNum);
    if (world.buildList().empty()) world.LoadBuildList();
    if (!world.LoadSceneNow("Game")) return false;
    for (int i = 0; i < 10; ++i)
        world.Tick(kFrame);
    return game::Level::Instance && game::UIManager::Instance && game::GameManager::Instance;
}

}  // namespace bench
