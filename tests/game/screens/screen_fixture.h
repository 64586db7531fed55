#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/prefab.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "game/feedback/game_sfx_controller.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace test {

// A fresh device with the feedback state of the first scene, and the shipped screen templates
// instantiated under a canvas as the game scene holds them.
class ScreenFixture : public ::testing::Test {
  protected:
    static constexpr double Frame = 1.0 / 60;

    void SetUp() override { world_ = std::make_unique<engine::World>(); }
    void TearDown() override { world_.reset(); }

    // The feedback state after its first frame has applied the stored switches.
    game::GameSfxController* StartFeedback() {
        auto* sfx = engine::GameObject::Create("GameSfxController")
                        ->AddComponent<game::GameSfxController>();
        sfx->audioMixer = engine::AudioMixerRef("Audio/GameMixer.json");
        Step();
        return sfx;
    }

    engine::GameObject* Canvas() {
        if (!canvas_) {
            canvas_ = engine::GameObject::Create("Canvas");
            canvas_->AddComponent<engine::Canvas>();
        }
        return canvas_.get();
    }

    // The template at `resourcePath` under the canvas, as it ships (hidden panels stay hidden).
    engine::GameObject* Screen(std::string_view resourcePath) {
        auto prefab = engine::Resources::Load(resourcePath);
        if (!prefab) {
            ADD_FAILURE() << "no template " << resourcePath;
            return nullptr;
        }
        return prefab->Instantiate(&Canvas()->transform());
    }

    // The shipped game scene, loaded straight away (the splash scene's modules are not there).
    bool LoadGameScene() { return world_->LoadBuildList() && world_->LoadSceneNow("Game"); }

    // Button clicks heard from the game scene's sound manager since the previous call.
    int Clicks() {
        int clicks = 0;
        for (const auto& sound : world_->GetSystem<engine::AudioSystem>().headless()->TakePlayed())
            clicks += sound.source == "SoundManager/ButtonClick";
        return clicks;
    }

    // A finger on the widget at a path under the canvas, as the player taps it.
    void Tap(std::string_view pathUnderCanvas) {
        EXPECT_TRUE(
            world_->GetSystem<engine::UISystem>().Click("Canvas/" + std::string(pathUnderCanvas)))
            << pathUnderCanvas;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world_->Tick(Frame);
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / Frame + 0.5)); }

    static std::optional<int> Stored(std::string_view key) {
        if (!engine::Prefs::HasKey(key)) return std::nullopt;
        return engine::Prefs::GetInt(key);
    }

    // Every captured line at warning level or above, one per line.
    static std::string Complaints() {
        std::string out;
        for (const auto& line : engine::Log::Captured()) {
            if (line.level != engine::LogLevel::Info) out += line.text + "\n";
        }
        return out;
    }

    TempFolder data_;
    FreshRun run_{data_.path(), FreshRunOptions().OpenPrefs()};
    std::unique_ptr<engine::World> world_;
    engine::Ref<engine::GameObject> canvas_;
};

}  // namespace test
