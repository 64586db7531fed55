// The game scene headless: one frame of each shipped level in play (every system: updates,
// routines, tweens, spline animators, contacts, UI) beside a hand-written loop doing the same
// spline evaluations, box tests and tween steps; the frame with the lanes filled with thousands of
// traffic cars; and the reload to the next level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/prefab.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
#include "engine/tween/tween_system.h"
#include "engine/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/screens/ui_manager.h"
#include "support/game_scene.h"

namespace {

using game::GameManager;
using game::GameState;
using game::Level;
using game::LevelManager;
using game::UIManager;

using bench::Device;
using bench::kFrame;
using bench::LoadGame;

bool RunOver() {
    const UIManager* screen = UIManager::Instance.get();
    const auto shown = [](const engine::Ref<engine::GameObject>& panel) {
        return panel && panel->activeSelf();
    };
    return !screen || shown(screen->gameWinPanel) || shown(screen->gameFailPanel);
}

// A finger that holds whenever the car stands and input is free: after the start and after
// every checkpoint stop.
void Hold() {
    const Level* level = Level::Instance.get();
    const GameManager* game = GameManager::Instance.get();
    if (level && game && game->currentState == GameState::GameResume && !level->instantBrake &&
        level->currentSpeedMultiplier == 0.f) {
        UIManager::Instance->HoldDown();
    }
}

// ---- The same work written by hand ----

glm::quat Facing(const glm::vec3& forward) {
    return glm::quatLookAtLH(glm::normalize(forward), glm::vec3(0.f, 1.f, 0.f));
}

// What one frame of the level asks of the spline, contact and tween code, on plain arrays: the
// car's speed model with its two turn look-ups and its placement, every traffic car's placement
// along its lane, the car's box against every other box, and one eased step per running tween.
class HandLoop {
  public:
    explicit HandLoop(engine::World& world) {
        const Level& level = *Level::Instance;
        const engine::SplineContainer& road = *level.roadAnimator->container();
        road_ = road.spline();
        roadMatrix_ = road.transform().localToWorldMatrix();
        duration_ = level.roadAnimator->duration();
        transition_ = level.transitionDuration;
        for (const auto& ref : LevelManager::Instance->_instantiatedAiSpawnCars) {
            const engine::GameObject* car = ref.get();
            const auto* animator = car ? car->GetComponent<engine::SplineAnimator>() : nullptr;
            if (!animator || !animator->container()) continue;
            const auto* box = car->GetComponentInChildren<engine::Collider>();
            Traffic t;
            t.lane = LaneIndex(*animator->container());
            t.phase = animator->normalizedTime();
            t.duration = animator->duration();
            t.half = box ? box->size() * 0.5f : glm::vec3(1.f);
            traffic_.push_back(t);
        }
        world.ForEachRoot([this](engine::GameObject& root) { CollectMarkers(root); });
        tweens_.resize(static_cast<size_t>(world.GetSystem<engine::TweenSystem>().ActiveCount()));
        carHalf_ = glm::vec3(1.f, 0.5f, 2.f);
    }

    void Frame(float dt) {
        // The car: turn factor from two tangents, the ramp, the advance and the placement.
        glm::vec3 p, a, b, up;
        road_.Evaluate(t_, p, a, up);
        road_.Evaluate(t_ + 0.01f, p, b, up);
        const double lengths = std::sqrt(double(glm::dot(a, a)) * glm::dot(b, b));
        const double angle =
            lengths < 1e-15 ? 0.0
                            : std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0, 1.0)) * 57.29578;
        const float m =
            angle <= 15.0 ? 1.f : 0.7f + 0.3f * (1.f - std::min(1.f, float(angle - 15.0) / 75.f));
        s_ = std::min(1.f, s_ + m * dt / transition_);
        t_ += dt / duration_ * s_;
        if (t_ >= 1.f) t_ = 0.f;
        road_.Evaluate(t_, p, a, up);
        const glm::vec3 carPosition = glm::vec3(roadMatrix_ * glm::vec4(p, 1.f));
        carRotation_ = Facing(glm::mat3(roadMatrix_) * a);
        // The wheels and the camera.
        for (glm::quat& w : wheels_)
            w = w * glm::angleAxis(glm::radians(s_ * 360.f * dt), glm::vec3(1.f, 0.f, 0.f));
        camera_ = carPosition + glm::vec3(0.f, 18.f, -12.2f);
        cameraRotation_ = Facing(carPosition - camera_);

        // The traffic along the lanes, and the car's box against each.
        const engine::Bounds car{carPosition - carHalf_, carPosition + carHalf_};
        for (Traffic& c : traffic_) {
            c.phase += dt / c.duration;
            c.phase -= std::floor(c.phase);
            const Lane& lane = lanes_[c.lane];
            glm::vec3 lp, lt, lu;
            lane.spline.Evaluate(c.phase, lp, lt, lu);
            c.position = glm::vec3(lane.matrix * glm::vec4(lp, 1.f));
            c.rotation = Facing(glm::mat3(lane.matrix) * lt);
            const glm::mat3 axes = glm::mat3_cast(c.rotation);
            const engine::OrientedBox box{c.position, axes, c.half};
            contacts_ += box.bounds().Intersects(car);
        }
        for (const engine::Bounds& marker : markers_)
            contacts_ += marker.Intersects(car);

        // One eased step per running tween.
        for (TweenStep& tw : tweens_) {
            tw.elapsed += dt;
            const float u = std::fmod(tw.elapsed, 1.f);
            tw.value = glm::vec3(0.f, 1.f, 0.f) * (0.5f - 0.5f * std::cos(u * 3.14159265f));
        }
        benchmark::DoNotOptimize(cameraRotation_);
        benchmark::DoNotOptimize(contacts_);
    }

    size_t trafficCount() const { return traffic_.size(); }
    size_t tweenCount() const { return tweens_.size(); }

  private:
    struct Lane {
        const engine::SplineContainer* container;
        engine::Spline spline;
        glm::mat4 matrix;
    };
    struct Traffic {
        size_t lane = 0;
        float phase = 0.f, duration = 1.f;
        glm::vec3 half{1.f}, position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    };
    struct TweenStep {
        float elapsed = 0.f;
        glm::vec3 value{0.f};
    };

    size_t LaneIndex(const engine::SplineContainer& container) {
        for (size_t i = 0; i < lanes_.size(); ++i) {
            if (lanes_[i].container == &container) return i;
        }
        lanes_.push_back(
            {&container, container.spline(), container.transform().localToWorldMatrix()});
        return lanes_.size() - 1;
    }
    void CollectMarkers(const engine::GameObject& object) {
        if (object.CompareTag("CheckPointToPick")) {
            if (const auto* box = object.GetComponent<engine::Collider>())
                markers_.push_back(box->bounds());
        }
        for (const auto& child : object.children())
            CollectMarkers(*child);
    }

    engine::Spline road_;
    glm::mat4 roadMatrix_{1.f};
    float duration_ = 1.f, transition_ = 1.f, t_ = 0.f, s_ = 0.f;
    glm::vec3 carHalf_{1.f}, camera_{0.f};
    glm::quat carRotation_{1.f, 0.f, 0.f, 0.f}, cameraRotation_{1.f, 0.f, 0.f, 0.f};
    glm::quat wheels_[4] = {};
    std::vector<Lane> lanes_;
    std::vector<Traffic> traffic_;
    std::vector<engine::Bounds> markers_;
    std::vector<TweenStep> tweens_;
    int contacts_ = 0;
};

// ---- Benchmarks ----

// One frame of level template `range(0)` while the finger holds; a run that ends (win or fail
// panel) is replaced by a fresh scene outside the timing, so every frame measured is play.
void BM_LevelFrame(benchmark::State& state) {
    Device device;
    engine::World world;
    const int levelNum = static_cast<int>(state.range(0));
    if (!LoadGame(world, levelNum)) {
        state.SkipWithError("the game scene could not be loaded");
        return;
    }
    int runs = 1;
    for (auto _ : state) {
        Hold();
        world.Tick(kFrame);
        if (RunOver()) {
            state.PauseTiming();
            LoadGame(world, levelNum);
            ++runs;
            state.ResumeTiming();
        }
    }
    state.counters["runs"] = runs;
}
BENCHMARK(BM_LevelFrame)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// The hand-written loop over the same level, after the same start-up (all traffic spawned).
void BM_LevelFrameByHand(benchmark::State& state) {
    Device device;
    engine::World world;
    if (!LoadGame(world, static_cast<int>(state.range(0)))) {
        state.SkipWithError("the game scene could not be loaded");
        return;
    }
    for (int i = 0; i < 6 * 60; ++i)
        world.Tick(kFrame);
    HandLoop loop(world);
    for (auto _ : state)
        loop.Frame(static_cast<float>(kFrame));
    state.counters["traffic"] = static_cast<double>(loop.trafficCount());
    state.counters["tweens"] = static_cast<double>(loop.tweenCount());
}
BENCHMARK(BM_LevelFrameByHand)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// Adds `count` traffic cars spread evenly over the level's lanes, set up as the loader sets up
// its own (looping, time-based, 10 units per second).
void FillLanes(int count) {
    LevelManager& loader = *LevelManager::Instance;
    engine::GameObject* lanes = Level::Instance->aiCarsParent.get();
    const auto& templates = GameManager::Instance->AiCars;
    const int laneCount = static_cast<int>(lanes->children().size());
    for (int i = 0; i < count; ++i) {
        engine::GameObject& lane = *lanes->children()[static_cast<size_t>(i % laneCount)];
        auto* container = lane.GetComponent<engine::SplineContainer>();
        const auto prefab = templates[static_cast<size_t>(i) % templates.size()].get();
        engine::GameObject* car = prefab->Instantiate(&lane.transform());
        loader._instantiatedAiSpawnCars.emplace_back(car);
        auto* animator = car->GetComponent<engine::SplineAnimator>();
        animator->setContainer(container);
        animator->setMethod(engine::SplineAnimator::Method::Time);
        animator->setNormalizedTime(float(i / laneCount) * float(laneCount) / float(count));
        animator->setLoopMode(engine::SplineAnimator::LoopMode::Loop);
        animator->setDuration(container->CalculateLength() / 10.f);
        animator->Play();
    }
}

// One frame of the last level with its lanes filled by range(0) extra traffic cars; the player
// car stands at the start (a driving car would crash at once and freeze all traffic).
void BM_TrafficFrame(benchmark::State& state) {
    Device device;
    engine::World world;
    if (!LoadGame(world, 9)) {
        state.SkipWithError("the game scene could not be loaded");
        return;
    }
    FillLanes(static_cast<int>(state.range(0)));
    engine::Log::ClearCaptured();
    for (int i = 0; i < 60; ++i)
        world.Tick(kFrame);
    for (auto _ : state)
        world.Tick(kFrame);
    state.counters["traffic"] =
        static_cast<double>(LevelManager::Instance->_instantiatedAiSpawnCars.size());
    state.counters["crashed"] = engine::Log::Contains("Player hit ") ? 1 : 0;
}
BENCHMARK(BM_TrafficFrame)->Arg(0)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

// Next on the win panel up to the end of the new level's first frame, in which the loader builds
// the level, the car and the first traffic: the reload at the end of the frame, then that frame.
// range(0) = 1 empties the template cache first, as on the first visit of each level.
void BM_NextLevelReload(benchmark::State& state) {
    Device device;
    engine::World world;
    if (!LoadGame(world, 0)) {
        state.SkipWithError("the game scene could not be loaded");
        return;
    }
    const bool cold = state.range(0) == 1;
    for (auto _ : state) {
        if (cold) engine::Resources::ClearCache();
        UIManager::Instance->Next();
        world.Tick(kFrame);  // the load, at the end of the frame
        world.Tick(kFrame);  // the new scene's first frame
        if (!LevelManager::Instance || !LevelManager::Instance->instantiatedLevel) {
            state.SkipWithError("the next level did not load");
            return;
        }
    }
}
BENCHMARK(BM_NextLevelReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
