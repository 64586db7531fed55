#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/spline/spline_animator.h"
#include "engine/world.h"
#include "game/gameplay/follow_look_at.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/sound_manager.h"
#include "game/screens/ui_manager.h"
#include "game/services/analytics_manager.h"
#include "support/fresh_run.h"
#include "support/log_lines.h"
#include "support/silent_sound.h"
#include "support/temp_folder.h"

namespace levelruntest {

using game::GameManager;
using game::GameState;
using game::GlobalValues;
using game::Level;
using game::LevelManager;
using game::SoundManager;

constexpr double kFrame = 1.0 / 60;

using test::CountEvents;
using test::CountLines;

// Road knots as JSON: a straight road along world +Z.
inline std::string StraightRoad(float length) {
    return "[[0, 0, 0], [0, 0, " + std::to_string(length) + "]]";
}

// A zigzag of `segments` straight pieces (zero tangents), alternating between the directions
// (1, 0, 0.5) and (-1, 0, 0.5). With 100 pieces the road a hundredth of its length ahead always
// points 127 degrees away, so every frame sees a turn beyond 90 degrees.
inline std::string ZigzagRoad(int segments) {
    std::string knots = "[";
    for (int i = 0; i <= segments; ++i) {
        const float x = i % 2 == 0 ? 0.f : 1.f;
        if (i) knots += ", ";
        knots += "{\"position\": [" + std::to_string(x) + ", 0, " +
                 std::to_string(0.5f * static_cast<float>(i)) +
                 "], \"tangentIn\": [0, 0, 0], \"tangentOut\": [0, 0, 0]}";
    }
    return knots + "]";
}

// A lane crossing world X at height z = `z`, from x = -length/2 to +length/2, placed `offsetX`
// to the side.
inline std::string Lane(const std::string& name, float z, float length, float offsetX = 0.f) {
    const std::string half = std::to_string(length / 2);
    return "{\"name\": \"" + name + "\", \"position\": [" + std::to_string(offsetX) +
           ", 0, 0], \"components\": [{\"type\": \"SplineContainer\", \"spline\": {\"knots\": "
           "[[-" +
           half + ", 0, " + std::to_string(z) + "], [" + half + ", 0, " + std::to_string(z) +
           "]]}}]}";
}

struct LevelSpec {
    std::string name = "Level0";
    std::string roadKnots = StraightRoad(400.f);
    std::vector<std::string> lanes;  // JSON nodes under the traffic root
    int passengers = 2;
    int levelIndex = 0;
    // Extra child nodes (markers, obstacles), JSON.
    std::vector<std::string> extras;
};

// A level template: the road, the car mount that the road animator moves, passengers (inactive)
// and a traffic root with the given lanes.
inline std::string LevelJson(const LevelSpec& spec) {
    std::string passengers;
    for (int i = 0; i < spec.passengers; ++i) {
        if (i) passengers += ", ";
        passengers += "{\"name\": \"P" + std::to_string(i) + "\", \"active\": false}";
    }
    std::string lanes;
    for (size_t i = 0; i < spec.lanes.size(); ++i)
        lanes += (i ? ", " : "") + spec.lanes[i];
    std::string extras;
    for (const std::string& e : spec.extras)
        extras += ", " + e;
    return R"({"name": ")" + spec.name + R"(",
  "components": [{"type": "Level", "roadAnimator": "Mount", "levelIndex": )" +
           std::to_string(spec.levelIndex) + R"(, "car": "Mount",
                  "pickAndDropCustomersParent": "Passengers", "aiCarsParent": "Traffic"}],
  "children": [
    {"name": "Road", "components": [{"type": "SplineContainer", "spline": {"knots": )" +
           spec.roadKnots + R"(}}]},
    {"name": "Mount", "components": [{"type": "SplineAnimator", "container": "Road",
      "method": "Time", "loopMode": "Once", "alignment": "Tangent", "upAxis": "World"}]},
    {"name": "Passengers", "children": [)" +
           passengers + R"(]},
    {"name": "Traffic", "children": [)" +
           lanes + "]}" + extras + "]}";
}

// A player car: trigger volume, smoke trail with two puffs, money effect.
inline std::string CarJson(const std::string& name) {
    return R"({"name": ")" + name + R"(",
  "components": [{"type": "Player", "smokeTrailParticle": "Smoke", "winMoneyParticle": "Money"},
                 {"type": "Collider", "isTrigger": true, "size": [2, 1, 4]}],
  "children": [
    {"name": "Smoke", "children": [
      {"name": "Puff0", "components": [{"type": "ParticleEffect", "playOnAwake": false}]},
      {"name": "Puff1", "components": [{"type": "ParticleEffect", "playOnAwake": false}]}]},
    {"name": "Money", "components": [{"type": "ParticleEffect", "playOnAwake": false,
                                      "loop": false}]}]})";
}

// A traffic car: a spline animator on the root, the tagged volume on its child.
inline const char* kTrafficJson = R"({"name": "Van",
  "components": [{"type": "SplineAnimator", "alignment": "Tangent", "upAxis": "World"}],
  "children": [{"name": "Body", "tag": "HurdleCar",
                "components": [{"type": "Collider", "size": [2, 1, 4]}]}]})";

// One game scene on a fresh device: temporary data and assets folders with small templates, the
// scene's managers made in code, the analytics module initialised (its events reach the log) and
// the sounds recorded by the headless backend.
class LevelRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::App::Get().setAssetsFolder(assets_.path());
        game::AnalyticsManager::FirebaseInitialized = true;
        world_ = std::make_unique<engine::World>();
        WriteTemplate("Cars/Car0", CarJson("Car0"));
        WriteTemplate("Traffic/Van", kTrafficJson);
    }
    void TearDown() override { world_.reset(); }

    void WriteTemplate(const std::string& path, const std::string& json) {
        const auto file = assets_.path() / "Resources" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << json;
    }
    void WriteLevel(const LevelSpec& spec) {
        WriteTemplate("Levels/" + spec.name, LevelJson(spec));
    }

    // The game scene's managers. `withEngineLoop` false leaves the engine-loop source out.
    void MakeScene(float transitionDuration = 1.f, bool withEngineLoop = true) {
        auto* sounds = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        const auto source = [&](const char* name, bool loop = false) {
            // A second: long enough to read as playing for the frames a test looks.
            engine::AudioSource* s = test::AddSilentSound(*sounds, name, 1.0);
            s->loop = loop;
            return engine::Ref<engine::AudioSource>(s);
        };
        sounds->btnClickSource = source("ButtonClick");
        sounds->gameFailSource = source("GameFail");
        sounds->gameWinSource = source("GameWin");
        sounds->brakeSource = source("Brake");
        if (withEngineLoop) sounds->carContinuousMoveSource = source("EngineLoop", true);
        sounds->checkPointHitSource = source("CheckPointHit");
        sounds->carHitBlastSound = source("CarHitBlast");
        sounds->cashPaymentWin = source("CashPayment");
        sounds->timeSoundSource = source("TimeTick");
        sounds->passengerSoundSource = source("Passenger");

        game_ = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        game_->AiCars = {engine::PrefabRef("Traffic/Van")};

        auto* screen = engine::GameObject::Create("UIManager")->AddComponent<game::UIManager>();
        winPanel_ = engine::GameObject::Create("WinPanel", &screen->transform());
        winPanel_->SetActive(false);
        failPanel_ = engine::GameObject::Create("FailPanel", &screen->transform());
        failPanel_->SetActive(false);
        screen->gameWinPanel = winPanel_;
        screen->gameFailPanel = failPanel_;

        camera_ = engine::GameObject::Create("Camera")->AddComponent<game::FollowLookAt>();

        loader_ = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        game::LevelSettings settings;
        settings.transitionDuration = transitionDuration;
        loader_->levelSettingsList = {settings};
    }

    // Builds the scene around `spec` and runs until the run controller has initialised.
    Level* StartLevel(const LevelSpec& spec = {}, float transitionDuration = 1.f,
                      bool withEngineLoop = true) {
        WriteLevel(spec);
        MakeScene(transitionDuration, withEngineLoop);
        Run(0.1);
        TakeSounds();
        return Level::Instance.get();
    }

    void Run(double seconds, double dt = kFrame) {
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i)
            world_->Tick(dt);
    }
    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i)
            world_->Tick(dt);
    }

    // Clip names played since the last take, in order.
    std::vector<std::string> TakeSounds() {
        std::vector<std::string> names;
        for (const auto& s : world_->GetSystem<engine::AudioSystem>().headless()->TakePlayed())
            names.push_back(s.clip);
        return names;
    }
    static int Count(const std::vector<std::string>& sounds, const std::string& clip) {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), clip));
    }

    static float RoadTime(const Level& level) { return level.roadAnimator->normalizedTime(); }
    static GameState State() { return GameManager::Instance->currentState; }
    engine::AudioSource* EngineLoop() {
        return SoundManager::Find(&SoundManager::carContinuousMoveSource);
    }

    test::TempFolder data_;
    test::TempFolder assets_;
    test::FreshRun run_{data_.path(), test::FreshRunOptions().OpenPrefs().Seed(7)};
    std::unique_ptr<engine::World> world_;
    GameManager* game_ = nullptr;
    LevelManager* loader_ = nullptr;
    game::FollowLookAt* camera_ = nullptr;
    engine::GameObject* winPanel_ = nullptr;
    engine::GameObject* failPanel_ = nullptr;
};

}  // namespace levelruntest
